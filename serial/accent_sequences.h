// SPDX-License-Identifier: MIT
#pragma once
// The accented letters of code page 437 that the videotex server receives
// as three bytes: SS2, the diacritical mark of the G2 set, the base letter.
#include <array>
#include <cstdint>
#include <string_view>

namespace serial {

inline constexpr std::uint8_t Ss2 = 0x19;

struct AccentSequence {
  std::uint8_t Letter;       // code page 437
  std::string_view Bytes;    // what is sent instead
};

extern const std::array<AccentSequence, 15> AccentSequences;

// The sequence sent for letter; none when letter goes out as itself.
const AccentSequence* FindAccentSequence(std::uint8_t letter);

}  // namespace serial
