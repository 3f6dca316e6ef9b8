// SPDX-License-Identifier: MIT
#pragma once
// The text screen of the PC: 80 x 25 cells of (code page 437 character,
// attribute), the hardware cursor and the kind of adapter.
#include <array>
#include <cstdint>

namespace pc {

inline constexpr int ScreenColumns = 80;
inline constexpr int ScreenLines = 25;

// Attribute: background * 16 + foreground, bit 7 blink.
struct Cell {
  std::uint8_t Char = ' ';
  std::uint8_t Attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct CursorState {
  int Column = 1;  // 1 to 80
  int Row = 1;     // 1 to 25
  std::uint8_t Top = 6;     // scan lines 0 to 15
  std::uint8_t Bottom = 7;
  friend bool operator==(const CursorState&, const CursorState&) = default;
};

class VideoMemory {
 public:
  // Columns and rows count from 1; positions off the screen are ignored on
  // write and read back as a blank.
  void Put(int column, int row, Cell cell);
  Cell Get(int column, int row) const;
  static bool OnScreen(int column, int row);

  std::array<Cell, ScreenColumns * ScreenLines> Cells{};
  CursorState Cursor;
  bool Mono = false;  // monochrome adapter (text memory at B000)
};

// The current machine's text memory, which the screen toolkit reads and
// writes directly as a program does at B800 (B000).
VideoMemory& TextMemory();

}  // namespace pc
