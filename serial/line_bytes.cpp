// SPDX-License-Identifier: MIT
#include "serial/line_bytes.h"

#include <array>

#include "document/text_store.h"
#include "serial/accent_sequences.h"

namespace serial {
namespace {

struct StandIn {
  std::uint8_t Letter;  // code page 437
  std::string_view Bytes;
};

// The letters of 128 and up that have no sequence, as their base letters.
constexpr StandIn StandIns[] = {
    {0x80, "C"},  // Ç
    {0x86, "a"},  // å
    {0x8D, "i"},  // ì
    {0x8E, "A"},  // Ä
    {0x8F, "A"},  // Å
    {0x90, "E"},  // É
    {0x91, "ae"}, // æ
    {0x92, "AE"}, // Æ
    {0x95, "o"},  // ò
    {0x98, "y"},  // ÿ
    {0x99, "O"},  // Ö
    {0x9A, "U"},  // Ü
    {0xA0, "a"},  // á
    {0xA1, "i"},  // í
    {0xA2, "o"},  // ó
    {0xA3, "u"},  // ú
    {0xA4, "n"},  // ñ
    {0xA5, "N"},  // Ñ
    {0xAE, "\""}, // «
    {0xAF, "\""}, // »
    {0xE1, "ss"}, // ß
};

constexpr std::string_view Unknown = "?";

// Storage for the bytes below 128, each sent as itself.
constexpr std::array<char, 128> Ascii = [] {
  std::array<char, 128> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
  return bytes;
}();

}  // namespace

std::string_view LineBytes(std::uint8_t ch) {
  if (ch < Ascii.size()) return {&Ascii[ch], 1};
  if (const AccentSequence* sequence = FindAccentSequence(ch)) return sequence->Bytes;
  for (const StandIn& s : StandIns)
    if (s.Letter == ch) return s.Bytes;
  return Unknown;
}

bool SentAsTyped(std::uint8_t ch) { return (ch >= 0x20 && ch < 0x7F) || FindAccentSequence(ch) != nullptr; }

std::string LineOnTheWire(int number, std::vector<bool>* standIns) {
  std::string bytes;
  if (number <= document::MaxLines)
    for (char c : document::TextLines[number]) {
      const auto ch = static_cast<std::uint8_t>(c);
      const std::string_view sent = LineBytes(ch);
      bytes += sent;
      if (standIns) standIns->insert(standIns->end(), sent.size(), !SentAsTyped(ch));
    }
  if (standIns) standIns->insert(standIns->end(), 2, false);
  return bytes + "\r\n";
}

}  // namespace serial
