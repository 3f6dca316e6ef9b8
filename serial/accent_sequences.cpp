// SPDX-License-Identifier: MIT
#include "serial/accent_sequences.h"

#include <algorithm>

namespace serial {

// Marks: 0x41 grave, 0x42 acute, 0x43 circumflex, 0x48 diaeresis, 0x4B cedilla.
// No capitals: the server has no sequence for them.
const std::array<AccentSequence, 15> AccentSequences{{
    {0x83, "\x19\x43\x61"},  // â
    {0x88, "\x19\x43\x65"},  // ê
    {0x8C, "\x19\x43\x69"},  // î
    {0x93, "\x19\x43\x6F"},  // ô
    {0x96, "\x19\x43\x75"},  // û
    {0x84, "\x19\x48\x61"},  // ä
    {0x89, "\x19\x48\x65"},  // ë
    {0x8B, "\x19\x48\x69"},  // ï
    {0x94, "\x19\x48\x6F"},  // ö
    {0x81, "\x19\x48\x75"},  // ü
    {0x82, "\x19\x42\x65"},  // é
    {0x85, "\x19\x41\x61"},  // à
    {0x8A, "\x19\x41\x65"},  // è
    {0x97, "\x19\x41\x75"},  // ù
    {0x87, "\x19\x4B\x63"},  // ç
}};

const AccentSequence* FindAccentSequence(std::uint8_t letter) {
  const auto* found = std::find_if(AccentSequences.begin(), AccentSequences.end(),
                                   [letter](const AccentSequence& s) { return s.Letter == letter; });
  return found == AccentSequences.end() ? nullptr : found;
}

}  // namespace serial
