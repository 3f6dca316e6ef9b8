// SPDX-License-Identifier: MIT
#include "screen/frames.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/console.h"
#include "support/test_machine.h"

namespace {

TEST(Frames, WriteCentredStartsAtFortyLessHalfTheLength) {
  test::TestMachine t;
  const std::pair<int, int> cases[] = {{52, 14}, {15, 32}, {5, 37}, {4, 38}, {0, 40}};
  for (auto [length, column] : cases) {
    pc::ClearScreen();
    screen::WriteCentred(5, std::string(length, 'x'));
    EXPECT_EQ(pc::WhereX(), column + length) << length;
    if (length > 0) {
      EXPECT_EQ(t.Text(column, 5, 1), "x");
      EXPECT_EQ(t.Text(column - 1, 5, 1), " ");
    }
  }
}

TEST(Frames, InfoLineHasItsShadowAndLeavesColumn80Alone) {
  test::TestMachine t;
  pc::ClearScreen();
  screen::ShowInfoLine("abc");
  EXPECT_EQ(t.Text(2, 22, 3), "╔══");
  EXPECT_EQ(t.Text(78, 24, 1), "╝");
  EXPECT_EQ(t.Text(38, 23, 3), "abc");
  EXPECT_EQ(t.Attr(38, 23), 0x30);
  EXPECT_EQ(t.Machine.TextAttr, 0x30);
  for (int column = 3; column <= 79; ++column) EXPECT_EQ(t.Text(column, 25, 1), "█") << column;
  for (int row = 23; row <= 25; ++row) EXPECT_EQ(t.Text(79, row, 1), "█") << row;
  EXPECT_EQ(t.Text(2, 25, 1), " ");
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(t.Attr(80, row), 0x07) << row;
  EXPECT_EQ(t.Attr(79, 25) & 0x0F, 0);
}

TEST(Frames, HeaderIsGreenWithTheTitleBox) {
  test::TestMachine t;
  screen::DrawHeader("MENU PRINCIPAL");
  EXPECT_EQ(t.Text(1, 2, 3), " ║ ");
  EXPECT_NE(t.Row(2).find("QUENDAR : Rédaction de textes pour Tavrin en différé"), std::string::npos);
  EXPECT_EQ(t.Text(14, 2, 7), "QUENDAR");
  EXPECT_EQ(t.Text(33, 3, 14), "MENU PRINCIPAL");
  EXPECT_EQ(t.Attr(33, 3), 0x4F);
  EXPECT_EQ(t.Attr(10, 10) >> 4, 2);
  EXPECT_EQ(t.Machine.TextAttr, 0x4F);
}

}  // namespace
