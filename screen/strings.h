// SPDX-License-Identifier: MIT
#pragma once
// String routines. Words are runs of characters other than the space.
#include <string>
#include <string_view>

namespace screen {

// text centred in width characters of fill; a longer text gives its middle
// width characters.
std::string CenterText(std::string_view text, int width, char fill);
// a to z become A to Z; every other character stays.
std::string UpperText(std::string_view text);
int CountWords(std::string_view text);
// Position (from 1) of the first character of word k, 0 when there is none.
int WordStart(int k, std::string_view text);
// From word first to the last non-space before word first + count, or to
// the end when there is no such word; empty without word first.
std::string CopyWords(int first, int count, std::string_view text);
// Signed 32-bit decimal, unpadded.
std::string NumberToText(long value);

}  // namespace screen
