// SPDX-License-Identifier: MIT
#pragma once
// The look and the rules shared by every field and the menu bar, the key
// that ended the last of them, and the audible refusal.
#include <bitset>
#include <cstdint>

#include "screen/cursor.h"

namespace fields {

using KeySet = std::bitset<256>;

struct FieldSettingsRecord {
  std::uint8_t PadChar;
  bool EscapeEnds;
  bool BeepOnError;
  bool InsertMode;
  bool CursorAtStart;
  bool AllowEmpty;
  bool JustifyNumbers;
  bool EraseDefault;
  bool BlankZero;
  std::uint8_t FieldFg, FieldBg;
  std::uint8_t MenuHiFg, MenuHiBg;
  std::uint8_t MenuFg, MenuBg;
  std::uint8_t PromptFg, PromptBg;
  std::uint8_t BoxFg, BoxBg;
  std::uint8_t MessageFg, MessageBg;
  std::uint8_t MessageRow;
  KeySet ExitKeys;
};

extern FieldSettingsRecord FieldSettings;
extern std::uint8_t LastKey;
// The cursor as a field or the menu bar found it, put back when it ends.
extern screen::CursorInfo SavedCursor;

KeySet MakeKeySet(std::initializer_list<std::uint8_t> keys);
void SetFieldDefaults();
// The look of the fields to come: prompts in fg on bg, empty cells shown
// as pad, and whether a first character typed replaces what a field
// proposes.
void SetFieldLook(std::uint8_t fg, std::uint8_t bg, std::uint8_t pad, bool eraseDefault);
// The fields of a dialog's box: yellow prompts on the box's colour, dots in
// the empty cells, a first character typed replacing the proposal.
void SetDialogFields(std::uint8_t boxColour);
// 500 Hz for 50 ms, unless BeepOnError is off.
void ErrorBeep();
// The row of the message line of a numeric field on fieldRow.
std::uint8_t MessageRowFor(std::uint8_t fieldRow);

}  // namespace fields
