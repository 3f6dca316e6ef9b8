// SPDX-License-Identifier: MIT
#include "pc/video_memory.h"

#include "pc/machine.h"

namespace pc {

VideoMemory& TextMemory() { return Current().Video; }

bool VideoMemory::OnScreen(int column, int row) {
  return column >= 1 && column <= ScreenColumns && row >= 1 && row <= ScreenLines;
}

void VideoMemory::Put(int column, int row, Cell cell) {
  if (OnScreen(column, row)) Cells[(row - 1) * ScreenColumns + (column - 1)] = cell;
}

Cell VideoMemory::Get(int column, int row) const {
  if (!OnScreen(column, row)) return Cell{};
  return Cells[(row - 1) * ScreenColumns + (column - 1)];
}

}  // namespace pc
