// SPDX-License-Identifier: MIT
#pragma once
// The ports of the PC's two 8259A interrupt controllers, the command words
// written to them and the vectors the BIOS programs them with. The model
// of the controllers and the serial driver both use these.
#include <cstdint>

namespace pc {

// Each controller's command port; its mask register (IMR) is the next one.
inline constexpr std::uint16_t MasterPic = 0x20;
inline constexpr std::uint16_t SlavePic = 0xA0;
inline constexpr std::uint16_t PicCommand = 0;  // offsets from those ports
inline constexpr std::uint16_t PicImr = 1;

// OCW2: the non-specific end of interrupt, told apart by its top bits.
inline constexpr std::uint8_t PicOcw2Kind = 0xF8;
inline constexpr std::uint8_t PicEoi = 0x20;
// OCW3: which register the command port reads, IRR or ISR.
inline constexpr std::uint8_t PicOcw3Kind = 0x18;
inline constexpr std::uint8_t PicOcw3 = 0x08;
inline constexpr std::uint8_t PicOcw3ReadRegister = 0x02;
inline constexpr std::uint8_t PicOcw3ReadIsr = 0x01;

// IRQ 0-7 on the master, 8-15 on the slave, whose output is the master's IR2.
inline constexpr std::uint8_t MasterVectorBase = 0x08;
inline constexpr std::uint8_t SlaveVectorBase = 0x70;
inline constexpr int PicCascadeLine = 2;

}  // namespace pc
