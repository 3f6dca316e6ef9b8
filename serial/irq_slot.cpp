// SPDX-License-Identifier: MIT
#include "serial/irq_slot.h"

#include "pc/io_ports.h"
#include "pc/pic8259_registers.h"
#include "serial/serial_interrupt.h"

namespace serial {
namespace {

std::uint8_t IrqVector(std::uint8_t irq) { return static_cast<std::uint8_t>(irq < 8 ? pc::MasterVectorBase + irq : pc::SlaveVectorBase + irq - 8); }
std::uint16_t MaskPort(std::uint8_t irq) { return (irq < 8 ? pc::MasterPic : pc::SlavePic) + pc::PicImr; }
std::uint8_t MaskBit(std::uint8_t irq) { return static_cast<std::uint8_t>(1u << (irq & 7)); }

}  // namespace

std::array<IrqSlot, 16> IrqSlots;

void TakeIrq(std::uint8_t irq) {
  IrqSlot& slot = IrqSlots[irq];
  slot.SavedVector = pc::GetVector(IrqVector(irq));
  pc::SetVector(IrqVector(irq), IrqEntries[irq - 1]);
  const std::uint8_t mask = pc::In(MaskPort(irq));
  slot.WasMasked = mask & MaskBit(irq);
  if (slot.WasMasked) pc::Out(MaskPort(irq), mask & static_cast<std::uint8_t>(~MaskBit(irq)));
}

void GiveBackIrq(std::uint8_t irq) {
  IrqSlot& slot = IrqSlots[irq];
  pc::SetVector(IrqVector(irq), slot.SavedVector);
  if (slot.WasMasked) pc::Out(MaskPort(irq), pc::In(MaskPort(irq)) | MaskBit(irq));
  slot.SavedVector = nullptr;
}

}  // namespace serial
