// SPDX-License-Identifier: MIT
#include "screen/screen_write.h"

#include "pc/video_memory.h"

namespace screen {

std::uint8_t MakeAttr(std::uint8_t fg, std::uint8_t bg) { return static_cast<std::uint8_t>(bg * 16 | fg); }

void ScreenWrite(int column, int row, std::uint8_t attr, std::string_view text) {
  pc::VideoMemory& video = pc::TextMemory();
  if (!pc::VideoMemory::OnScreen(column, row)) return;
  std::size_t offset = static_cast<std::size_t>((row - 1) * pc::ScreenColumns + (column - 1));
  for (char c : text) {
    if (offset >= video.Cells.size()) break;
    video.Cells[offset++] = pc::Cell{static_cast<std::uint8_t>(c), attr};
  }
}

std::string RepeatChar(int n, char ch) {
  if (n <= 0) return {};
  if (n > 80) return std::string(1, ch);
  return std::string(static_cast<std::size_t>(n), ch);
}

}  // namespace screen
