// SPDX-License-Identifier: MIT
#pragma once
// The one interrupt handler of all open ports, and its entry points.
#include <array>
#include <cstdint>

#include "pc/cpu.h"

namespace serial {

// Serves every port chained on IRQ irq until none has anything pending,
// then acknowledges the interrupt or hands it on. Runs with interrupts
// disabled and never enables them.
void SerialInterrupt(std::uint8_t irq);

// The entry points of IRQ 1 to 15, in this order; IRQ 0 has none.
extern const std::array<pc::InterruptHandler, 15> IrqEntries;

}  // namespace serial
