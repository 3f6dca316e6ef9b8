// SPDX-License-Identifier: MIT
#include "screen/cursor.h"

#include "pc/console.h"
#include "pc/video_memory.h"
#include "screen/display.h"

namespace screen {

void CursorTo(int column, int row) { pc::GotoXY(column, row); }

CursorInfo CursorRead() {
  const pc::CursorState& c = pc::TextMemory().Cursor;
  return CursorInfo{static_cast<std::uint8_t>(c.Column), static_cast<std::uint8_t>(c.Row), c.Top, c.Bottom};
}

void CursorShape(std::uint8_t top, std::uint8_t bottom) {
  pc::CursorState& c = pc::TextMemory().Cursor;
  c.Top = top & 0x0F;
  c.Bottom = bottom & 0x0F;
}

void CursorInsertShape() {
  if (MonoDisplay) {
    CursorShape(8, 13);
  } else {
    CursorShape(4, 7);
  }
}

void CursorNormalShape() {
  if (MonoDisplay) {
    CursorShape(12, 13);
  } else {
    CursorShape(6, 7);
  }
}

}  // namespace screen
