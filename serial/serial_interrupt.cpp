// SPDX-License-Identifier: MIT
#include "serial/serial_interrupt.h"

#include <utility>

#include "pc/io_ports.h"
#include "pc/pic8259_registers.h"
#include "pc/uart8250_registers.h"
#include "serial/com_port.h"
#include "serial/irq_slot.h"

namespace serial {
namespace {

void ReceiveByte(ComPort& port) {
  const std::uint8_t byte = pc::In(port.Base + pc::UartRx);
  RingBuffer& rx = port.RxBuffer;
  if (rx.Count >= rx.Size) {
    port.RxOverflow = true;
    return;
  }
  StoreAtHead(rx, byte);
  IncreaseCount(rx);
}

void SendNextByte(ComPort& port) {
  RingBuffer& tx = port.TxBuffer;
  if (tx.Count == 0) {
    port.TxBusy = false;
    return;
  }
  pc::Out(port.Base + pc::UartTx, TakeAtTail(tx));
  DecreaseCount(tx);
}

// The 8250 and 16450 identify 4, 2, 6 and 0. A 16550 whose FIFOs an
// earlier program left on also sets bits 6 and 7, and reports a character
// time-out as 0x0C; such a value is read by its source's bits, the time-out
// as received data, so that the FIFO is emptied a byte an event as well.
void Serve(ComPort& port, std::uint8_t identification) {
  switch (identification & pc::UartIirId) {
    case pc::UartIirRdi:
    case pc::UartIirRxTimeout: ReceiveByte(port); break;
    case pc::UartIirThri: SendNextByte(port); break;
    case pc::UartIirRlsi:
      port.LineStatus = pc::In(port.Base + pc::UartLsr);
      port.LineStatusSeen = true;
      break;
    case pc::UartIirMsi:
      port.ModemStatus = pc::In(port.Base + pc::UartMsr);
      port.ModemStatusSeen = true;
      break;
    default: break;
  }
}

// Serves every port chained on IRQ irq until none has anything pending,
// then acknowledges the interrupt or hands it on. Runs with interrupts
// disabled and never enables them.
void SerialInterrupt(std::uint8_t irq) {
  bool claimed = false;
  IrqSlot& slot = IrqSlots[irq];
  for (ComPort* port = slot.First; port; port = port->Next) {
    // A port is left only when its IIR shows nothing pending.
    const std::uint16_t iir = port->Base + pc::UartIir;
    for (std::uint8_t id = pc::In(iir); !(id & pc::UartIirNoInt); id = pc::In(iir)) {
      claimed = true;
      Serve(*port, id);
    }
  }
  if (!claimed && !slot.WasMasked) {  // the line was live: the interrupt is its previous owner's
    pc::CallHandler(slot.SavedVector);
    return;
  }
  if (irq >= 8) pc::Out(pc::SlavePic + pc::PicCommand, pc::PicEoi);
  pc::Out(pc::MasterPic + pc::PicCommand, pc::PicEoi);
}

template <std::uint8_t Irq>
void IrqEntry() {
  SerialInterrupt(Irq);
}

template <std::size_t... Index>
constexpr std::array<pc::InterruptHandler, 15> MakeIrqEntries(std::index_sequence<Index...>) {
  return {&IrqEntry<static_cast<std::uint8_t>(Index + 1)>...};
}

}  // namespace

const std::array<pc::InterruptHandler, 15> IrqEntries = MakeIrqEntries(std::make_index_sequence<15>{});

}  // namespace serial
