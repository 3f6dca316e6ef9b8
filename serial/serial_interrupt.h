// SPDX-License-Identifier: MIT
#pragma once
// The entry points of IRQ 1 to 15 into the one interrupt handler of all
// open ports.
#include <array>
#include <cstdint>

#include "pc/cpu.h"

namespace serial {

// The entry points of IRQ 1 to 15, in this order; IRQ 0 has none.
extern const std::array<pc::InterruptHandler, 15> IrqEntries;

}  // namespace serial
