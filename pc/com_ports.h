// SPDX-License-Identifier: MIT
#pragma once
// The four COM ports of a PC: the base port of each one's UART and its
// IRQ line, as DOS programs find them. The machine wires its UARTs there
// and the serial driver opens them there.
#include <array>
#include <cstdint>

namespace pc {

struct ComAddress {
  std::uint16_t Base;
  std::uint8_t Irq;
};

// COM1 to COM4.
inline constexpr std::array<ComAddress, 4> ComTable{{{0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}}};

}  // namespace pc
