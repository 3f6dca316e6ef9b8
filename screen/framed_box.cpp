// SPDX-License-Identifier: MIT
#include "screen/framed_box.h"

#include <array>
#include <string>

#include "screen/screen_write.h"

namespace screen {
namespace {

struct BorderStyle {
  std::uint8_t TopLeft, TopRight, BottomLeft, BottomRight, Horizontal, Vertical;
};

constexpr std::array<BorderStyle, 5> BorderStyles = {{
    {' ', ' ', ' ', ' ', ' ', ' '},
    {218, 191, 192, 217, 196, 179},
    {201, 187, 200, 188, 205, 186},
    {214, 183, 211, 189, 196, 186},
    {213, 184, 212, 190, 205, 179},
}};

BorderStyle StyleFor(std::uint8_t style) {
  if (style < BorderStyles.size()) return BorderStyles[style];
  return BorderStyle{style, style, style, style, style, style};
}

void Put(int column, int row, std::uint8_t attr, std::uint8_t ch) {
  if (column <= 80) ScreenWrite(column, row, attr, std::string(1, static_cast<char>(ch)));
}

}  // namespace

void FramedBox(int left, int top, int right, int bottom, std::uint8_t fg, std::uint8_t bg, std::uint8_t style) {
  const BorderStyle b = StyleFor(style);
  const std::uint8_t attr = MakeAttr(fg, bg);
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right && column <= 80; ++column) {
      bool topEdge = row == top, bottomEdge = row == bottom;
      bool leftEdge = column == left, rightEdge = column == right;
      std::uint8_t ch = ' ';
      if (topEdge && leftEdge) ch = b.TopLeft;
      else if (topEdge && rightEdge) ch = b.TopRight;
      else if (bottomEdge && leftEdge) ch = b.BottomLeft;
      else if (bottomEdge && rightEdge) ch = b.BottomRight;
      else if (topEdge || bottomEdge) ch = b.Horizontal;
      else if (leftEdge || rightEdge) ch = b.Vertical;
      Put(column, row, attr, ch);
    }
  }
}

}  // namespace screen
