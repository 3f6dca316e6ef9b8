// SPDX-License-Identifier: MIT
#pragma once
// The terminal's character set, as the locale names it: what the terminal
// shows for each code-page byte and which character a byte it sends is.
// In UTF-8 every glyph of code page 437 can be shown; in Latin-1 (or
// Latin-9) and ASCII the frames and shades come from the DEC special
// graphics set (ESC ( 0), and what neither has is shown as a stand-in.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

enum class Charset { Utf8, Latin1, Latin9, Ascii };

// QUENDAR_CHARSET (utf-8, latin1 or ascii) when set, else the locale's
// character set (LC_CTYPE); one that is none of these is read as ASCII,
// which every one of them begins with.
Charset TerminalCharset();
// The character set of a name that nl_langinfo(CODESET) gives.
Charset CharsetNamed(std::string_view codeset);
// What to tell the user, once the terminal is given back, of a
// QUENDAR_CHARSET that names no character set known; empty when there is
// none.
std::string CharsetSettingNote(const char* value);

// A byte that a terminal in a one-byte character set shows: from the DEC
// special graphics set when Graphics, else from its own; in reverse video
// when Reverse (a full block is a space so).
struct TerminalByte {
  char Byte;
  bool Graphics;
  bool Reverse;
  friend bool operator==(const TerminalByte&, const TerminalByte&) = default;
};
// How such a terminal shows each byte of code page 437.
std::array<TerminalByte, 256> ScreenBytes(Charset charset);

// A character of a message (no graphics set there) in the terminal's bytes.
void AppendText(std::string& out, char32_t character, Charset charset);
// A UTF-8 message in the terminal's bytes.
std::string TerminalText(std::string_view utf8, Charset charset);

// The character of a byte of 128 or more that a terminal in a one-byte
// character set sends; none for C1 controls and in ASCII.
std::optional<char32_t> ByteCharacter(std::uint8_t byte, Charset charset);

}  // namespace host
