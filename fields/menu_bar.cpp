// SPDX-License-Identifier: MIT
#include "fields/menu_bar.h"

#include <algorithm>
#include <string>

#include "fields/field_settings.h"
#include "screen/cursor.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"
#include "screen/screen_write.h"
#include "screen/strings.h"

namespace fields {
namespace {

struct MenuBarState {
  std::uint8_t Column;
  std::uint8_t Row;
  std::string Title;
  std::string Items;
  std::uint8_t ItemCount;
  bool Horizontal;
  std::uint8_t* Choice;
};

void DrawItem(const MenuBarState& bar, int item, bool highlighted) {
  // The word alone: the spaces after the last item are not drawn either.
  std::string text = screen::CopyWords(item, 1, bar.Items);
  if (const std::size_t space = text.find(' '); space != std::string::npos) text.resize(space);
  std::replace(text.begin(), text.end(), '_', ' ');
  const int column = bar.Horizontal ? bar.Column + screen::WordStart(item, bar.Items) - 1 : bar.Column;
  const int row = bar.Horizontal ? bar.Row : bar.Row + item - 1;
  const FieldSettingsRecord& s = FieldSettings;
  const std::uint8_t attr =
      highlighted ? screen::MakeAttr(s.MenuHiFg, s.MenuHiBg) : screen::MakeAttr(s.MenuFg, s.MenuBg);
  screen::ScreenWrite(column, row, attr, text);
  if (highlighted) screen::CursorTo(column, row);
}

void MoveTo(MenuBarState& bar, int item) {
  DrawItem(bar, *bar.Choice, false);
  *bar.Choice = static_cast<std::uint8_t>(item);
  DrawItem(bar, item, true);
}

int Next(const MenuBarState& bar) { return *bar.Choice == bar.ItemCount ? 1 : *bar.Choice + 1; }
int Previous(const MenuBarState& bar) { return *bar.Choice == 1 ? bar.ItemCount : *bar.Choice - 1; }

// Handles one key that is not an exit key; returns whether the bar ends.
bool HandleKey(MenuBarState& bar, std::uint8_t key) {
  const bool last = *bar.Choice == bar.ItemCount;
  const bool first = *bar.Choice == 1;
  switch (key) {
    case screen::KeyEsc: return FieldSettings.EscapeEnds;
    case screen::KeySpace: case screen::KeyTab: case screen::KeyRight: case screen::KeyDown:
      MoveTo(bar, Next(bar));
      break;
    case screen::KeyShiftTab: case screen::KeyLeft: case screen::KeyUp:
      MoveTo(bar, Previous(bar));
      break;
    case screen::KeyMouseRight: if (bar.Horizontal && !last) MoveTo(bar, Next(bar)); break;
    case screen::KeyMouseLeft: if (bar.Horizontal && !first) MoveTo(bar, Previous(bar)); break;
    case screen::KeyMouseDown: if (!bar.Horizontal && !last) MoveTo(bar, Next(bar)); break;
    case screen::KeyMouseUp: if (!bar.Horizontal && !first) MoveTo(bar, Previous(bar)); break;
    default: break;
  }
  return false;
}

}  // namespace

void RunMenuBar(std::uint8_t column, std::uint8_t row, std::string_view title, std::string_view items,
                std::uint8_t& choice) {
  MenuBarState bar{column, row, std::string(title.substr(0, 80)), std::string(items.substr(0, 80)), 0, true, &choice};
  if (!bar.Items.empty() && bar.Items.front() == '^') {
    bar.Items.erase(0, 1);
    bar.Horizontal = false;
  }
  bar.ItemCount = static_cast<std::uint8_t>(screen::CountWords(bar.Items));
  if (bar.ItemCount < 2) return;
  SavedCursor = screen::CursorRead();
  if (choice == 0 || choice > bar.ItemCount) choice = 1;
  if (!bar.Title.empty()) {
    screen::ScreenWrite(bar.Column, bar.Row, screen::MakeAttr(FieldSettings.PromptFg, FieldSettings.PromptBg),
                        bar.Title);
    bar.Column = static_cast<std::uint8_t>(bar.Column + bar.Title.size());
  }
  for (int item = 1; item <= bar.ItemCount; ++item) DrawItem(bar, item, false);
  screen::CursorNormalShape();
  DrawItem(bar, choice, true);
  std::uint8_t key;
  do {
    key = screen::NextKey();
  } while (!FieldSettings.ExitKeys.test(key) && !HandleKey(bar, key));
  LastKey = key;
  screen::CursorTo(SavedCursor.Column, SavedCursor.Row);
  screen::CursorShape(SavedCursor.Top, SavedCursor.Bottom);
}

}  // namespace fields
