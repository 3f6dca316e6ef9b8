// SPDX-License-Identifier: MIT
#pragma once
// Brings a terminal up to date with the PC's text screen. It keeps the last
// frame sent and sends only the cells that changed, moving the cursor and
// changing SGR attributes only when needed.
//
// The terminal must have autowrap off (DECAWM reset, CSI ?7l, as the
// terminal session leaves it): writing the last column then leaves the
// cursor there, so the bottom-right cell is written like any other and
// nothing ever scrolls.
//
// The glyphs go out in the terminal's character set; in a one-byte set
// the writer switches to the DEC graphics set and back only where the
// glyphs change from one set to the other.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "host/terminal/charset.h"
#include "pc/video_memory.h"

namespace host {

class AnsiWriter {
 public:
  explicit AnsiWriter(Charset charset = Charset::Utf8);
  // The bytes that turn what the terminal shows into video.
  std::string Update(const pc::VideoMemory& video);
  // What the terminal shows is unknown (first frame, after a resize or a
  // resume): the next Update redraws everything.
  void Invalidate() { Known = false; }

  // How a cell is drawn: SGR parameters, colours as their SGR numbers
  // (39 and 49 are the terminal's own colours).
  struct Rendition {
    std::uint8_t Foreground = 39;
    std::uint8_t Background = 49;
    bool Bold = false;
    bool Underline = false;
    bool Blink = false;
    bool Reverse = false;
    friend bool operator==(const Rendition&, const Rendition&) = default;
  };

 private:
  struct Position {
    int Column;
    int Row;
  };

  // How the terminal shows each byte; null in UTF-8.
  const std::array<TerminalByte, 256>* OneByte() const { return Chars == Charset::Utf8 ? nullptr : &Bytes; }
  void DrawCell(const pc::VideoMemory& video, int column, int row, std::string& out);
  // Takes the cursor to (column, row) the cheapest way, writing the cells
  // on the way again when that is shorter than a cursor movement.
  void MoveTo(const pc::VideoMemory& video, int column, int row, std::string& out);
  // The cells from At up to column, when they can be written again as they
  // are (same row, same rendition) in fewer than limit bytes.
  std::optional<std::string> Rewrite(const pc::VideoMemory& video, int column, int row,
                                     std::size_t limit);
  void SetRendition(const Rendition& wanted, std::string& out);
  // The glyph of a code-page byte; false, writing nothing, when it needs
  // the other graphics set and may not switch.
  bool AppendGlyph(std::uint8_t byte, bool maySwitch, std::string& out);
  void UpdateCursor(const pc::VideoMemory& video, std::string& out);

  std::array<pc::Cell, pc::ScreenColumns * pc::ScreenLines> Frame{};
  bool Known = false;
  bool Mono = false;
  // The terminal's state; none when unknown.
  std::optional<Position> At;
  Rendition Current;
  std::optional<bool> BlockCursor;
  std::optional<bool> CursorVisible;
  Charset Chars;
  std::array<TerminalByte, 256> Bytes{};
  // Whether the DEC graphics set is the one in use; none when unknown.
  std::optional<bool> InGraphics;
};

}  // namespace host
