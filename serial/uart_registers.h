#pragma once
// The ports that the driver programs: the 8250's registers (their offsets
// and bits are pc/'s names of them), and the two interrupt controllers.
#include <cstdint>

#include "pc/io_ports.h"
#include "pc/uart8250_registers.h"

namespace serial {

inline constexpr std::uint16_t MasterPic = 0x20, SlavePic = 0xA0;
inline constexpr std::uint8_t EndOfInterrupt = 0x20;  // non-specific EOI

// Bits of a register set or cleared, the others kept: read, change, write.
inline void SetBits(std::uint16_t port, std::uint8_t bits) {
  pc::Out(port, static_cast<std::uint8_t>(pc::In(port) | bits));
}
inline void ClearBits(std::uint16_t port, std::uint8_t bits) {
  pc::Out(port, static_cast<std::uint8_t>(pc::In(port) & ~bits));
}

}  // namespace serial
