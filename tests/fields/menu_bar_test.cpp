// SPDX-License-Identifier: MIT
#include "fields/menu_bar.h"

#include <gtest/gtest.h>

#include "fields/field_settings.h"
#include "screen/key_codes.h"
#include "screen/screen_write.h"
#include "support/test_machine.h"

namespace {

using test::Ext;
using test::Key;
namespace k = test::keys;

const char* const MainItems = "DEFINIR SAISIE CHARGER TRANSMISSION SAUVER QUITTER";

class MenuBar : public testing::Test {
 protected:
  MenuBar() {
    fields::FieldSettings.MenuHiFg = 15;
    fields::FieldSettings.MenuHiBg = 0;
    fields::FieldSettings.MenuFg = 0;
    fields::FieldSettings.MenuBg = 5;
  }
  // Runs the bar with script and returns the choice it left.
  std::uint8_t Run(std::uint8_t choice, std::initializer_list<pc::Keystroke> script, const char* items = MainItems) {
    t.Script(script);
    fields::RunMenuBar(12, 16, "MENU:", items, choice);
    return choice;
  }
  test::TestMachine t;
};

struct MoveCase {
  std::uint8_t Start;
  pc::Keystroke Move;
  std::uint8_t Expected;
};

TEST_F(MenuBar, MovesAndWrapsAround) {
  const MoveCase cases[] = {
      {6, Key(' '), 1}, {6, k::Right, 1}, {6, k::Tab, 1}, {6, k::Down, 1}, {3, Key(' '), 4},
      {1, k::Left, 6},  {1, k::ShiftTab, 6}, {1, k::Up, 6}, {4, k::Left, 3},
      {6, Key(screen::KeyMouseRight), 6}, {5, Key(screen::KeyMouseRight), 6},  // Ç..â act as the mouse
      {1, Key(screen::KeyMouseLeft), 1},  {2, Key(screen::KeyMouseLeft), 1},
      {3, Key(screen::KeyMouseUp), 3},    {3, Key(screen::KeyMouseDown), 3},   // not on a horizontal bar
      {3, k::Home, 3}, {3, k::End, 3}, {3, Key('Q'), 3}, {3, k::F1, 3},
      {0, Key('x'), 1}, {7, Key('x'), 1},
  };
  for (const MoveCase& c : cases) {
    EXPECT_EQ(Run(c.Start, {c.Move, k::Enter}), c.Expected) << "from " << int(c.Start);
    EXPECT_EQ(fields::LastKey, screen::KeyEnter);
  }
}

TEST_F(MenuBar, DrawsTitleItemsAndHighlightAtTheirColumns) {
  ASSERT_TRUE(test::RunUntilScriptEnds([&] { Run(3, {}); }));
  EXPECT_EQ(t.Text(12, 16, 5), "MENU:");
  const int starts[] = {17, 25, 32, 40, 53, 60};
  for (int start : starts) EXPECT_NE(t.Text(start, 16, 1), " ");
  EXPECT_EQ(t.Text(32, 16, 7), "CHARGER");
  EXPECT_EQ(t.Attr(32, 16), 0x0F);
  EXPECT_EQ(t.Attr(17, 16), 0x50);
  EXPECT_EQ(t.Machine.Video.Cursor.Column, 32);
}

TEST_F(MenuBar, ChoiceFollowsEveryMove) {
  std::uint8_t choice = 1;
  t.Script({k::Right, k::Right});
  ASSERT_TRUE(test::RunUntilScriptEnds([&] { fields::RunMenuBar(12, 16, "MENU:", MainItems, choice); }));
  EXPECT_EQ(choice, 3);
  EXPECT_EQ(t.Attr(25, 16), 0x50);  // the item left is drawn plain again
}

TEST_F(MenuBar, EscapeEndsOnlyWhenAllowed) {
  EXPECT_EQ(Run(4, {k::Right, k::Esc}), 5);
  EXPECT_EQ(fields::LastKey, 27);
  fields::FieldSettings.EscapeEnds = false;
  EXPECT_EQ(Run(4, {k::Esc, k::Enter}), 4);
  EXPECT_EQ(fields::LastKey, 13);
}

TEST_F(MenuBar, EnterEndsOnlyAsAnExitKey) {
  fields::FieldSettings.ExitKeys.reset();
  fields::FieldSettings.ExitKeys.set(screen::KeyF1);
  EXPECT_EQ(Run(2, {k::Enter, k::Right, k::F1}), 3);
  EXPECT_EQ(fields::LastKey, screen::KeyF1);
}

TEST_F(MenuBar, ASingleItemReturnsAtOnceAndDrawsNothing) {
  fields::LastKey = 99;
  std::uint8_t choice = 5;
  fields::RunMenuBar(12, 16, "MENU:", "ALONE", choice);
  EXPECT_EQ(choice, 5);
  EXPECT_EQ(fields::LastKey, 99);
  EXPECT_EQ(t.Text(12, 16, 10), std::string(10, ' '));
}

TEST_F(MenuBar, UnderscoreShowsAsASpaceInOneItem) {
  ASSERT_TRUE(test::RunUntilScriptEnds([&] { Run(1, {}, "MISE_EN_PAGE FIN"); }));
  EXPECT_EQ(t.Text(17, 16, 16), "MISE EN PAGE FIN");
  EXPECT_EQ(Run(1, {k::Right, k::Enter}, "MISE_EN_PAGE FIN"), 2);
}

TEST_F(MenuBar, OnlyTheItemsOwnCharactersAreDrawn) {
  screen::ScreenWrite(1, 16, 0x07, std::string(80, '#'));
  ASSERT_TRUE(test::RunUntilScriptEnds([&] { Run(1, {}, "UN  DEUX   "); }));
  EXPECT_EQ(t.Text(12, 16, 16), "MENU:UN##DEUX###");
}

TEST_F(MenuBar, VerticalLayoutStandsItemsOnePerRow) {
  ASSERT_TRUE(test::RunUntilScriptEnds([&] { Run(1, {}, "^UN DEUX TROIS"); }));
  EXPECT_EQ(t.Text(12, 16, 7), "MENU:UN");
  EXPECT_EQ(t.Text(17, 17, 4), "DEUX");
  EXPECT_EQ(t.Text(17, 18, 5), "TROIS");
  EXPECT_EQ(Run(1, {Key(screen::KeyMouseDown), Key(screen::KeyMouseDown), Key(screen::KeyMouseDown), k::Enter},
                "^UN DEUX TROIS"),
            3);
  EXPECT_EQ(Run(2, {Key(screen::KeyMouseRight), k::Enter}, "^UN DEUX TROIS"), 2);
  EXPECT_EQ(Run(2, {Key(screen::KeyMouseUp), Key(screen::KeyMouseUp), k::Enter}, "^UN DEUX TROIS"), 1);
}

TEST_F(MenuBar, CursorIsPutBack) {
  t.Machine.Video.Cursor = pc::CursorState{7, 3, 4, 7};
  Run(1, {k::Enter});
  EXPECT_EQ(t.Machine.Video.Cursor, (pc::CursorState{7, 3, 4, 7}));
}

}  // namespace
