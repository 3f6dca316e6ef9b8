// SPDX-License-Identifier: MIT
#pragma once
// Bits of a register set or cleared, the others kept: read, change, write.
#include <cstdint>

#include "pc/io_ports.h"

namespace serial {

inline void SetBits(std::uint16_t port, std::uint8_t bits) {
  pc::Out(port, static_cast<std::uint8_t>(pc::In(port) | bits));
}
inline void ClearBits(std::uint16_t port, std::uint8_t bits) {
  pc::Out(port, static_cast<std::uint8_t>(pc::In(port) & ~bits));
}

}  // namespace serial
