// SPDX-License-Identifier: MIT
#include "fields/numeric_field.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "fields/field_settings.h"
#include "fields/line_field.h"
#include "screen/key_codes.h"
#include "screen/strings.h"
#include "screen/windows.h"

namespace fields {
namespace {

constexpr int MessageWidth = 80;

std::uint8_t ShowMessage(std::uint8_t row, std::string_view text) {
  ErrorBeep();
  const std::string line = screen::CenterText(text.substr(0, MessageWidth), MessageWidth, ' ');
  return screen::MessageLine(1, row, FieldSettings.MessageFg, FieldSettings.MessageBg, line);
}

// The entry as a decimal number; none when it is empty, holds anything but
// digits, or does not fit in a signed 32-bit integer.
std::optional<std::int32_t> ToNumber(const std::string& entry) {
  std::int32_t number = 0;
  const char* end = entry.data() + entry.size();
  const auto [stop, error] = std::from_chars(entry.data(), end, number);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return number;
}

// One field for both widths: Number is the caller's unsigned type.
template <typename Number>
void ReadNumberField(std::uint8_t column, std::uint8_t row, std::uint8_t width, std::string_view prompt,
                     std::uint8_t border, Number& value, Number min, Number max) {
  if (max == 0) max = std::numeric_limits<Number>::max();
  if (min >= max) min = 0;
  if (value < min || value > max) value = min;
  std::string entry = value == 0 && FieldSettings.BlankZero ? std::string() : screen::NumberToText(value);
  LayoutPrompt(column, row, border, prompt, width);
  const std::uint8_t messageRow = MessageRowFor(row);
  for (;;) {
    EditField(column, row, width, FieldSettings.FieldFg, FieldSettings.FieldBg, FieldKind::Digits, entry);
    if (LastKey == screen::KeyEsc && FieldSettings.EscapeEnds) return;
    if (entry.empty() && FieldSettings.AllowEmpty) return;
    const std::optional<std::int32_t> number = ToNumber(entry);
    std::uint8_t answer;
    if (!number) {
      answer = ShowInvalidNumber(messageRow);
    } else if (*number < min || *number > max) {
      answer = ShowRangeError(messageRow, screen::NumberToText(min), screen::NumberToText(max));
    } else {
      value = static_cast<Number>(*number);
      return;
    }
    // Esc at a message gives up the correction: the field shows the value again.
    if (answer == screen::KeyEsc) entry = screen::NumberToText(value);
  }
}

}  // namespace

void ReadByteField(std::uint8_t column, std::uint8_t row, std::uint8_t width, std::string_view prompt,
                   std::uint8_t border, std::uint8_t& value, std::uint8_t min, std::uint8_t max) {
  ReadNumberField(column, row, width, prompt, border, value, min, max);
}

void ReadWordField(std::uint8_t column, std::uint8_t row, std::uint8_t width, std::string_view prompt,
                   std::uint8_t border, std::uint16_t& value, std::uint16_t min, std::uint16_t max) {
  ReadNumberField(column, row, width, prompt, border, value, min, max);
}

std::uint8_t ShowInvalidNumber(std::uint8_t row) {
  return ShowMessage(row, "Invalid number - press any key to resume");
}

std::uint8_t ShowRangeError(std::uint8_t row, std::string_view minText, std::string_view maxText) {
  std::string text = "La valeur doit \x88tre comprise entre ";
  text.append(minText).append(" et ").append(maxText).append(" - pressez une touche");
  return ShowMessage(row, text);
}

}  // namespace fields
