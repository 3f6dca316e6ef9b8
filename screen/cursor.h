// SPDX-License-Identifier: MIT
#pragma once
// The hardware cursor: place and shape (scan lines 0 to 15).
#include <cstdint>

namespace screen {

struct CursorInfo {
  std::uint8_t Column = 1;
  std::uint8_t Row = 1;
  std::uint8_t Top = 6;
  std::uint8_t Bottom = 7;
};

// Console output goes on from there; positions off the screen are ignored.
void CursorTo(int column, int row);
CursorInfo CursorRead();
void CursorShape(std::uint8_t top, std::uint8_t bottom);
void CursorInsertShape();  // the half-block cursor
void CursorNormalShape();  // the underline cursor

}  // namespace screen
