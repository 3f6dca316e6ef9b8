#include "fields/field_settings.h"

#include "pc/console.h"
#include "screen/display.h"
#include "screen/key_codes.h"

namespace fields {

FieldSettingsRecord FieldSettings{};
std::uint8_t LastKey = 0;
screen::CursorInfo SavedCursor{};

KeySet MakeKeySet(std::initializer_list<std::uint8_t> keys) {
  KeySet set;
  for (std::uint8_t key : keys) set.set(key);
  return set;
}

void SetFieldDefaults() {
  const bool mono = screen::MonoDisplay;
  FieldSettingsRecord& s = FieldSettings;
  s.PadChar = 250;
  s.EscapeEnds = true;
  s.BeepOnError = true;
  s.InsertMode = false;
  s.CursorAtStart = false;
  s.AllowEmpty = true;
  s.JustifyNumbers = false;
  s.EraseDefault = false;
  s.BlankZero = true;
  s.FieldFg = 0;
  s.FieldBg = 7;
  s.MenuHiFg = mono ? 15 : 0;
  s.MenuHiBg = mono ? 0 : 7;
  s.MenuFg = 7;
  s.MenuBg = 0;
  s.PromptFg = 15;
  s.PromptBg = 0;
  s.BoxFg = 15;
  s.BoxBg = 0;
  s.MessageFg = mono ? 15 : 12;
  s.MessageBg = 0;
  s.MessageRow = 0;
  s.ExitKeys = MakeKeySet({screen::KeyEnter});
}

void ErrorBeep() {
  if (!FieldSettings.BeepOnError) return;
  pc::Sound(500);
  pc::Delay(50);
  pc::NoSound();
}

std::uint8_t MessageRowFor(std::uint8_t fieldRow) {
  const int rows = screen::ScreenRows;
  const std::uint8_t messageRow = FieldSettings.MessageRow;
  if (messageRow != 0 && messageRow <= rows) return messageRow;
  if (fieldRow < rows) return static_cast<std::uint8_t>(fieldRow + 1);
  return static_cast<std::uint8_t>(fieldRow - 1);
}

}  // namespace fields
