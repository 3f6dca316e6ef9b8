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
//
// Colours are the VGA palette's at the depth the terminal shows. Where
// the terminal erases in the colour set (bce), runs of blanks are erased
// (ECH, EL) and a full redraw starts from a screen cleared in its most
// common background; where it repeats characters (REP), runs of one glyph
// are repeated. Where it has EL but not bce, blanks to a row's end in the
// terminal's own background are erased all the same. A full block has the background of its colour, so that it
// is solid whatever gaps the font leaves around the glyph. The changes go
// out row after row, or colour after colour when that is shorter.
#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/terminal/charset.h"
#include "host/terminal/colours.h"
#include "pc/video_memory.h"

namespace host {

// What the writer may use of the terminal.
struct TerminalAbilities {
  ColourDepth Depth = ColourDepth::Ansi16;
  bool Erase = false;   // ECH and EL, erasing in the colour set; a clear in it too
  bool Repeat = false;  // REP
  bool EraseLine = false;  // EL, erasing in the terminal's own background
};

class AnsiWriter {
 public:
  explicit AnsiWriter(Charset charset = Charset::Utf8, TerminalAbilities abilities = {});
  // The bytes that turn what the terminal shows into video.
  std::string Update(const pc::VideoMemory& video);
  // What the terminal shows is unknown (first frame, after a resize or a
  // resume): the next Update redraws everything.
  void Invalidate() { Known = false; }
  // Colours at depth from the next Update on, which redraws everything.
  void SetDepth(ColourDepth depth);
  ColourDepth Depth() const { return Abilities.Depth; }

  // How a cell is drawn: SGR attributes, colours as DOS colour numbers.
  struct Rendition {
    static constexpr std::int8_t TerminalColour = -1;  // the terminal's own
    static constexpr std::int8_t AnyColour = -2;       // a blank's foreground: unseen
    std::int8_t Foreground = TerminalColour;
    std::int8_t Background = TerminalColour;
    bool Bold = false;
    bool Underline = false;
    bool Blink = false;
    bool Reverse = false;
    friend bool operator==(const Rendition&, const Rendition&) = default;
  };
  // A cell as the terminal shows it; a blank one has AnyColour in front.
  struct Look {
    std::uint8_t Char;  // of code page 437
    Rendition Style;
    friend bool operator==(const Look&, const Look&) = default;
  };

 private:
  struct Position {
    int Column;
    int Row;
  };
  static constexpr std::size_t Cells = pc::ScreenColumns * pc::ScreenLines;
  using Screen = std::array<Look, Cells>;

  Look LookOf(pc::Cell cell) const;
  bool Blank(std::uint8_t byte) const;
  // A run of cells to draw that look the same.
  struct Run {
    int Column, Row, Count;
    bool ToRowEnd;  // all cells from Column to the row's end look the same
  };
  // The runs that bring the terminal up to date, row after row, on the
  // rows whose cells changed.
  std::vector<Run> Runs(const Screen& wanted, const std::bitset<pc::ScreenLines + 1>& rows) const;
  // Draws the runs in their order, or colour after colour (each colour's
  // runs in their order) when byColour.
  void Paint(const Screen& wanted, std::vector<Run> runs, bool byColour, std::string& out);
  // Draws count cells of look from column on, repeated or erased when
  // that is shorter.
  void DrawRun(const Screen& wanted, int column, int row, int count, bool toRowEnd, std::string& out);
  // Takes the cursor to (column, row) the cheapest way, writing the cells
  // on the way again when that is shorter than a cursor movement.
  void MoveTo(const Screen& wanted, int column, int row, std::string& out);
  // The cells from At up to column, when they can be written again as they
  // are (same row, same rendition) in fewer than limit bytes.
  std::optional<std::string> Rewrite(const Screen& wanted, int column, int row, std::size_t limit);
  void SetRendition(const Rendition& wanted, std::string& out);
  std::string SgrChange(const Rendition& from, const Rendition& to) const;
  std::string ColourParam(std::int8_t colour, bool background) const;
  // The glyph of a code-page byte; false, writing nothing, when it needs
  // the other graphics set and may not switch.
  bool AppendGlyph(std::uint8_t byte, bool maySwitch, std::string& out);
  void UpdateCursor(const Screen& wanted, const pc::VideoMemory& video, std::string& out);

  Screen Frame{};
  std::array<pc::Cell, Cells> LastCells{};  // the video whose looks Frame holds
  bool Known = false;
  bool Mono = false;
  // The terminal's state; none when unknown.
  std::optional<Position> At;
  Rendition Current;
  std::optional<bool> BlockCursor;
  std::optional<bool> CursorVisible;
  Charset Chars;
  TerminalAbilities Abilities;
  std::array<TerminalByte, 256> Bytes{};
  // Whether the DEC graphics set is the one in use; none when unknown.
  std::optional<bool> InGraphics;
};

}  // namespace host
