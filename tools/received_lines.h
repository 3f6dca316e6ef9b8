// SPDX-License-Identifier: MIT
#pragma once
// What the stand-in server makes of the bytes that a transmission brings:
// lines ended by CR LF, each shown readable, the videotex sequences of the
// accented letters turned back into the letters (UTF-8), every other byte
// that is not printable ASCII shown as \xNN. Kept apart from the server's
// I/O so that tests can feed it bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/cp437.h"
#include "serial/accent_sequences.h"

namespace tools {

struct ReceivedLines {
  std::string Line;  // the line being received, readable
  std::string Held;  // the start of a sequence, or a CR, not yet complete
  int Count = 0;     // lines completed
};

// The code page 437 letter that SS2, mark, base stands for.
inline std::optional<std::uint8_t> AccentedLetter(char mark, char base) {
  for (const serial::AccentSequence& s : serial::AccentSequences)
    if (s.Bytes[1] == mark && s.Bytes[2] == base) return s.Letter;
  return std::nullopt;
}

inline std::string Readable(char byte) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  const auto b = static_cast<std::uint8_t>(byte);
  if (byte == '\\') return "\\\\";
  if (b >= 0x20 && b < 0x7F) return std::string(1, byte);
  return std::string{'\\', 'x', Hex[b >> 4], Hex[b & 15]};
}

inline std::string ReadableHeld(std::string_view held) {
  std::string text;
  for (char c : held) text += Readable(c);
  return text;
}

// Adds one byte; a line that it completes goes to done.
inline void TakeByte(ReceivedLines& lines, char byte, std::vector<std::string>& done) {
  const std::string held = std::exchange(lines.Held, {});
  if (held == "\r") {
    if (byte == '\n') {
      done.push_back(std::exchange(lines.Line, {}));
      ++lines.Count;
      return;
    }
    lines.Line += Readable('\r');
  } else if (held.size() == 1) {  // SS2: the mark comes next
    lines.Held = held + byte;
    return;
  } else if (held.size() == 2) {
    if (const auto letter = AccentedLetter(held[1], byte)) {
      lines.Line += pc::Cp437ToUtf8(std::string(1, static_cast<char>(*letter)));
      return;
    }
    // Not a sequence of ours: show SS2 as it came and read on from the mark.
    lines.Line += Readable(held[0]);
    TakeByte(lines, held[1], done);
    TakeByte(lines, byte, done);
    return;
  }
  if (byte == '\r' || byte == static_cast<char>(serial::Ss2)) {
    lines.Held = std::string(1, byte);
  } else {
    lines.Line += Readable(byte);
  }
}

// Adds bytes as they arrive; returns the lines that they complete.
inline std::vector<std::string> TakeBytes(ReceivedLines& lines, std::string_view bytes) {
  std::vector<std::string> done;
  for (char byte : bytes) TakeByte(lines, byte, done);
  return done;
}

// The line not ended by CR LF, readable; empty when there is none.
inline std::string Unfinished(const ReceivedLines& lines) { return lines.Line + ReadableHeld(lines.Held); }

}  // namespace tools
