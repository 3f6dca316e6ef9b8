// SPDX-License-Identifier: MIT
#include "screen/strings.h"

#include <cstdint>

namespace screen {

std::string CenterText(std::string_view text, int width, char fill) {
  if (width <= 0) return {};
  int n = static_cast<int>(text.size());
  if (n > width) return std::string(text.substr(static_cast<std::size_t>((n - width) / 2), width));
  std::string line(static_cast<std::size_t>(width), fill);
  line.replace(static_cast<std::size_t>((width - n) / 2), text.size(), text);
  return line;
}

std::string UpperText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

int CountWords(std::string_view text) {
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != ' ' && (i == 0 || text[i - 1] == ' ')) ++count;
  return count;
}

int WordStart(int k, std::string_view text) {
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != ' ' && (i == 0 || text[i - 1] == ' ') && ++count == k) return static_cast<int>(i) + 1;
  return 0;
}

std::string CopyWords(int first, int count, std::string_view text) {
  int start = WordStart(first, text);
  if (start == 0) return {};
  const int next = WordStart(first + count, text);
  if (next == 0) return std::string(text.substr(static_cast<std::size_t>(start - 1)));
  std::size_t end = static_cast<std::size_t>(next - 1);
  while (end > static_cast<std::size_t>(start - 1) && text[end - 1] == ' ') --end;
  return std::string(text.substr(static_cast<std::size_t>(start - 1), end - (start - 1)));
}

std::string NumberToText(long value) { return std::to_string(static_cast<std::int32_t>(value)); }

}  // namespace screen
