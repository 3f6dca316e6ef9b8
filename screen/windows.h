// SPDX-License-Identifier: MIT
#pragma once
// Boxes that wait for one key and put back what they covered.
#include <cstdint>
#include <string_view>

namespace screen {

inline constexpr int MaxWindows = 10;

// Empties the stack of saved windows.
void WindowStart();
// A framed box at (column, row) holding text; waits for a key, puts back
// the screen and the cursor and returns the key. Styles 5 to 9 (when
// column > 1) are styles 0 to 4 with a shadow.
std::uint8_t PromptBox(int column, int row, std::uint8_t fg, std::uint8_t bg, std::uint8_t style,
                       std::string_view text);
void NoticeBox(int column, int row, std::uint8_t fg, std::uint8_t bg, std::uint8_t style, std::string_view text);
// text (cut to 80) written at (column, row); waits for a key, puts back
// what it covered and returns the key.
std::uint8_t MessageLine(int column, int row, std::uint8_t fg, std::uint8_t bg, std::string_view text);

}  // namespace screen
