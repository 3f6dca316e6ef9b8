// SPDX-License-Identifier: MIT
#include "pc/mouse_driver.h"

#include <algorithm>

#include "pc/machine.h"
#include "pc/video_memory.h"

namespace pc {

MouseDriver& Mouse() { return Current().Mouse; }

void MouseDriver::MoveBy(int columns, int rows) {
  Column = std::clamp(Column + columns, 1, ScreenColumns);
  Row = std::clamp(Row + rows, 1, ScreenLines);
}

void MouseDriver::SetButton(MouseButton button, bool down) {
  int i = Index(button);
  if (down && !Down[i]) ++Presses[i];
  Down[i] = down;
}

bool MouseDriver::Reset() {
  if (!Present) return false;
  Presses = {};
  Column = 40;
  Row = 13;
  return true;
}

void MouseDriver::SetPointer(int column, int row) {
  Column = std::clamp(column, 1, ScreenColumns);
  Row = std::clamp(row, 1, ScreenLines);
}

int MouseDriver::TakePresses(MouseButton button) {
  int count = Presses[Index(button)];
  Presses[Index(button)] = 0;
  return count;
}

}  // namespace pc
