// SPDX-License-Identifier: MIT
#include "serial/serial_driver.h"

#include "pc/cpu.h"
#include "pc/io_ports.h"
#include "pc/uart8250_registers.h"
#include "serial/com_port.h"
#include "serial/irq_slot.h"
#include "serial/port_bits.h"

namespace serial {

pc::ExitHandler SavedExitHandler = nullptr;

void SerialInit() {
  IrqSlots.fill(IrqSlot{});
  SavedExitHandler = pc::GetExitHandler();
  pc::SetExitHandler(&SerialExit);
}

void SerialExit() {
  pc::SetExitHandler(SavedExitHandler);
  for (std::uint8_t irq = 0; irq < IrqSlots.size(); ++irq) {
    pc::DisableInterrupts();
    for (const ComPort* port = IrqSlots[irq].First; port; port = port->Next) {
      pc::Out(port->Base + pc::UartMcr, 0x00);
      ClearBits(port->Base + pc::UartLcr, pc::UartLcrDlab);
      pc::Out(port->Base + pc::UartIer, 0x00);
    }
    if (IrqSlots[irq].SavedVector) GiveBackIrq(irq);
    pc::EnableInterrupts();
  }
}

}  // namespace serial
