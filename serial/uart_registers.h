#pragma once
// The ports that the driver programs: the 8250's registers by their offset
// from the UART's base, and the two interrupt controllers.
#include <cstdint>

#include "pc/io_ports.h"

namespace serial {

inline constexpr std::uint16_t Rbr = 0, Thr = 0, Dll = 0;  // DLL while LCR bit 7 is set
inline constexpr std::uint16_t Ier = 1, Dlm = 1;           // DLM while LCR bit 7 is set
inline constexpr std::uint16_t Iir = 2, Lcr = 3, Mcr = 4, Lsr = 5, Msr = 6;

// MSR: data set ready and data carrier detect, on while the modem is connected.
inline constexpr std::uint8_t MsrDsr = 0x20, MsrDcd = 0x80;

inline constexpr std::uint16_t MasterPic = 0x20, SlavePic = 0xA0;
inline constexpr std::uint8_t EndOfInterrupt = 0x20;  // non-specific EOI

// A register written as a function of its own value: read, change, write.
inline void ChangeRegister(std::uint16_t port, std::uint8_t keep, std::uint8_t set = 0) {
  pc::Out(port, static_cast<std::uint8_t>((pc::In(port) & keep) | set));
}

}  // namespace serial
