// SPDX-License-Identifier: MIT
#include "host/terminal/ansi_writer.h"

#include <algorithm>

#include "pc/cp437.h"

namespace host {
namespace {

using Rendition = AnsiWriter::Rendition;

// DOS numbers its colours blue before red, ANSI red before blue.
constexpr std::array<std::uint8_t, 8> AnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

struct Look {
  std::uint8_t Char;  // of code page 437
  Rendition Style;
};

Look ColourLook(pc::Cell cell) {
  int foreground = cell.Attr & 0x0F;
  Rendition style;
  style.Foreground = foreground < 8 ? 30 + AnsiColour[foreground] : 90 + AnsiColour[foreground - 8];
  style.Background = 40 + AnsiColour[(cell.Attr >> 4) & 0x07];
  style.Blink = (cell.Attr & 0x80) != 0;
  return {cell.Char, style};
}

// A monochrome adapter has no colours. Foreground and background both 0
// show nothing (whatever the bright and blink bits say); foreground 0 on
// background 7 is reverse video; foreground 1 is underlined; the bright bit
// is bold and bit 7 blinks. Any other attribute is plain text.
Look MonoLook(pc::Cell cell) {
  Rendition style;
  int colours = cell.Attr & 0x77;
  if (colours == 0x00) return {' ', style};
  style.Reverse = colours == 0x70;
  style.Underline = (cell.Attr & 0x07) == 1;
  style.Bold = (cell.Attr & 0x08) != 0;
  style.Blink = (cell.Attr & 0x80) != 0;
  return {cell.Char, style};
}

// In a one-byte character set (bytes, else null) a full block is a space
// in reverse video.
Look LookOf(pc::Cell cell, bool mono, const std::array<TerminalByte, 256>* bytes) {
  Look look = mono ? MonoLook(cell) : ColourLook(cell);
  if (bytes && (*bytes)[look.Char].Reverse) look.Style.Reverse = !look.Style.Reverse;
  return look;
}

// A control sequence whose one parameter defaults to 1.
std::string CsiCount(int count, char final) {
  std::string s = "\x1b[";
  if (count != 1) s += std::to_string(count);
  return s + final;
}

std::string CursorPosition(int column, int row) {
  if (column == 1 && row == 1) return "\x1b[H";
  std::string s = "\x1b[" + std::to_string(row);
  if (column != 1) s += ";" + std::to_string(column);
  return s + "H";
}

std::string Horizontal(int from, int to) {
  if (to == from) return "";
  if (to == 1) return "\r";
  return to > from ? CsiCount(to - from, 'C') : CsiCount(from - to, 'D');
}

std::string Vertical(int from, int to) {
  if (to == from) return "";
  return to > from ? CsiCount(to - from, 'B') : CsiCount(from - to, 'A');
}

// The shortest movement from a known place; a line feed is safe because
// nothing moves down from the last row.
std::string Movement(int fromColumn, int fromRow, int column, int row) {
  std::string absolute = CursorPosition(column, row);
  std::string relative = column == 1 && row == fromRow + 1
                             ? "\r\n"
                             : Horizontal(fromColumn, column) + Vertical(fromRow, row);
  return relative.size() < absolute.size() ? relative : absolute;
}

void AddParam(std::string& params, int value) {
  if (!params.empty()) params += ';';
  params += std::to_string(value);
}

// SGR parameters that change from into to.
std::string SgrChange(const Rendition& from, const Rendition& to) {
  std::string params;
  auto flag = [&params](bool was, bool is, int on, int off) {
    if (was != is) AddParam(params, is ? on : off);
  };
  flag(from.Bold, to.Bold, 1, 22);
  flag(from.Underline, to.Underline, 4, 24);
  flag(from.Blink, to.Blink, 5, 25);
  flag(from.Reverse, to.Reverse, 7, 27);
  if (from.Foreground != to.Foreground) AddParam(params, to.Foreground);
  if (from.Background != to.Background) AddParam(params, to.Background);
  return params;
}

}  // namespace

AnsiWriter::AnsiWriter(Charset charset) : Chars(charset) {
  if (charset != Charset::Utf8) Bytes = ScreenBytes(charset);
}

std::string AnsiWriter::Update(const pc::VideoMemory& video) {
  std::string out;
  if (video.Mono != Mono) Known = false;
  bool everything = !Known;
  if (everything) {
    // The clear covers what lies beyond 80 x 25 on a larger terminal.
    out += "\x1b[m\x1b[2J";
    Current = Rendition{};
    At.reset();
    BlockCursor.reset();
    CursorVisible.reset();
    InGraphics.reset();
    Mono = video.Mono;
  }
  for (int row = 1; row <= pc::ScreenLines; ++row)
    for (int column = 1; column <= pc::ScreenColumns; ++column) {
      std::size_t index = (row - 1) * pc::ScreenColumns + (column - 1);
      if (everything || Frame[index] != video.Cells[index]) DrawCell(video, column, row, out);
    }
  UpdateCursor(video, out);
  Frame = video.Cells;
  Known = true;
  return out;
}

void AnsiWriter::DrawCell(const pc::VideoMemory& video, int column, int row, std::string& out) {
  Look look = LookOf(video.Get(column, row), Mono, OneByte());
  MoveTo(video, column, row, out);
  SetRendition(look.Style, out);
  AppendGlyph(look.Char, true, out);
  // With autowrap off the cursor stays on the last column.
  At->Column = std::min(column + 1, pc::ScreenColumns);
}

void AnsiWriter::MoveTo(const pc::VideoMemory& video, int column, int row, std::string& out) {
  if (At && At->Column == column && At->Row == row) return;
  std::string move = At ? Movement(At->Column, At->Row, column, row) : CursorPosition(column, row);
  if (auto again = Rewrite(video, column, row, move.size())) move = *again;
  out += move;
  At = Position{column, row};
}

std::optional<std::string> AnsiWriter::Rewrite(const pc::VideoMemory& video, int column, int row,
                                               std::size_t limit) {
  if (!At || At->Row != row || At->Column >= column) return std::nullopt;
  // Every cell before the one being drawn is already what video holds, so
  // writing it again changes nothing on the screen.
  std::string bytes;
  for (int c = At->Column; c < column; ++c) {
    Look look = LookOf(video.Get(c, row), Mono, OneByte());
    if (look.Style != Current || !AppendGlyph(look.Char, false, bytes) || bytes.size() >= limit) return std::nullopt;
  }
  return bytes;
}

bool AnsiWriter::AppendGlyph(std::uint8_t byte, bool maySwitch, std::string& out) {
  if (Chars == Charset::Utf8) {
    pc::AppendUtf8(out, pc::Cp437ToUnicode(byte));
    return true;
  }
  const TerminalByte shown = Bytes[byte];
  if (InGraphics != shown.Graphics) {
    if (!maySwitch) return false;
    out += shown.Graphics ? "\x1b(0" : "\x1b(B";
    InGraphics = shown.Graphics;
  }
  out += shown.Byte;
  return true;
}

void AnsiWriter::SetRendition(const Rendition& wanted, std::string& out) {
  if (wanted == Current) return;
  std::string change = SgrChange(Current, wanted);
  std::string fresh = SgrChange(Rendition{}, wanted);
  std::string reset = fresh.empty() ? "" : "0;" + fresh;
  out += "\x1b[" + (reset.size() < change.size() ? reset : change) + "m";
  Current = wanted;
}

void AnsiWriter::UpdateCursor(const pc::VideoMemory& video, std::string& out) {
  const pc::CursorState& cursor = video.Cursor;
  // As on a VGA, a start line below the end line shows no cursor.
  if (cursor.Top > cursor.Bottom) {
    if (CursorVisible != false) out += "\x1b[?25l";
    CursorVisible = false;
    return;
  }
  MoveTo(video, cursor.Column, cursor.Row, out);
  // The normal cursor is two scan lines high (6-7, or 12-13 on a mono
  // adapter), the insert cursor four or more (4-7, 8-13).
  bool block = cursor.Bottom - cursor.Top >= 3;
  if (BlockCursor != block) out += block ? "\x1b[2 q" : "\x1b[4 q";
  BlockCursor = block;
  if (CursorVisible != true) out += "\x1b[?25h";
  CursorVisible = true;
}

}  // namespace host
