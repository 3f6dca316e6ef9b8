// SPDX-License-Identifier: MIT
#pragma once
// The driver's table of IRQ lines: for each, the vector and mask bit it
// found when it took the line, and the chain of open ports on it.
#include <array>
#include <cstdint>

#include "pc/cpu.h"

namespace serial {

struct ComPort;

struct IrqSlot {
  pc::InterruptHandler SavedVector = nullptr;  // none while the driver does not hold the IRQ
  bool WasMasked = false;
  ComPort* First = nullptr;
  ComPort* Last = nullptr;
};

// IRQ 0 to 15; slot 0 only ever holds a chain of ports without interrupt.
extern std::array<IrqSlot, 16> IrqSlots;

// Saves the IRQ's vector, puts its entry point there and unmasks the line,
// noting whether it had been masked.
void TakeIrq(std::uint8_t irq);
// Puts the saved vector back, masks the line again if it had been masked,
// and frees the slot.
void GiveBackIrq(std::uint8_t irq);

}  // namespace serial
