// SPDX-License-Identifier: MIT
#pragma once
// Direct writes to the video memory: the cursor stays, nothing scrolls.
#include <cstdint>
#include <string>
#include <string_view>

namespace screen {

std::uint8_t MakeAttr(std::uint8_t fg, std::uint8_t bg);
// Writes text from (column, row) on in attr, running on into the next rows
// as the video memory does and stopping at its end.
void ScreenWrite(int column, int row, std::uint8_t attr, std::string_view text);
// n copies of ch: none for 0, one for more than 80.
std::string RepeatChar(int n, char ch);

}  // namespace screen
