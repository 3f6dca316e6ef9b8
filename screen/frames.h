// SPDX-License-Identifier: MIT
#pragma once
// The frame routines with which every dialog draws its screen. Each leaves
// the colours it set, and callers rely on that.
#include <cstdint>
#include <string_view>

namespace screen {

// Fills the rectangle with background, a black double-line border on its
// edge and a black shadow one column right and one row below; leaves the
// colours at 0 on background.
void DrawFrame(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom, std::uint8_t background);
// text on row, centred on column 40, in the current colours.
void WriteCentred(std::uint8_t row, std::string_view text);
// Clears the screen in green and draws the title box; leaves 15 on 4.
void DrawHeader(std::string_view title);
// The cyan information line on rows 22 to 24; leaves 0 on 3.
void ShowInfoLine(std::string_view text);

}  // namespace screen
