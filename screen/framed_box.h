// SPDX-License-Identifier: MIT
#pragma once
// Framed boxes: a frame on the edge cells in one of the border styles and
// the interior cleared to spaces.
#include <cstdint>

namespace screen {

// Style 0: spaces; 1 single; 2 double; 3 double sides; 4 double top and
// bottom; any other value v: the character v all round.
void FramedBox(int left, int top, int right, int bottom, std::uint8_t fg, std::uint8_t bg, std::uint8_t style);

}  // namespace screen
