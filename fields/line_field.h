// SPDX-License-Identifier: MIT
#pragma once
// The one-line field editor behind every typed answer, its two text entry
// points and the prompt layout that the numeric fields share.
#include <cstdint>
#include <string>
#include <string_view>

namespace fields {

// Which characters a field accepts.
enum class FieldKind : std::uint8_t {
  AnyText = 1,   // every code that is not an editing key
  CapsText = 2,  // the same, a to z taken as A to Z
  Digits = 8,    // 0 to 9 only
};

// One run of EditField; Cursor counts cells from 1 at the field's start.
struct FieldState {
  std::uint8_t Column;
  std::uint8_t Row;
  std::uint8_t Width;
  std::uint8_t Foreground, Background;
  FieldKind Kind;
  std::string& Target;
  std::string Work;
  std::uint8_t Cursor;
  bool Insert;
  bool Done;
  bool FirstKey;
  std::uint8_t Key;
};

// Draws the prompt (and the frame of a border style other than 0) and
// leaves in column and row the place of the field's first cell. With a
// border, a prompt starting "^" goes on the frame's top line and one
// starting "_" on its bottom line; otherwise it stands left of the field.
void LayoutPrompt(std::uint8_t& column, std::uint8_t& row, std::uint8_t border, std::string_view prompt,
                  std::uint8_t width);

// Edits text in width cells at (column, row). text changes only when the
// entry is accepted; LastKey holds the key that ended the run; the field
// shows text afterwards and the cursor is back as it was.
void EditField(std::uint8_t column, std::uint8_t row, std::uint8_t width, std::uint8_t foreground,
               std::uint8_t background, FieldKind kind, std::string& text);

// Stores what the field being edited holds into its variable, as Enter
// would: for a program that has to end in the middle of an entry.
void StoreRunningField();

// A free-text field with its prompt, in the field colours.
void ReadTextField(std::uint8_t column, std::uint8_t row, std::uint8_t width, std::string_view prompt,
                   std::uint8_t border, std::string& text);
// The same in capitals; text is put in capitals (at most 80 characters)
// before anything is drawn, and stays so even when the user leaves by Esc.
void ReadNameField(std::uint8_t column, std::uint8_t row, std::uint8_t width, std::string_view prompt,
                   std::uint8_t border, std::string& text);

}  // namespace fields
