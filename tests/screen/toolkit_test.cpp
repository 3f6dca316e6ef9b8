// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "screen/cursor.h"
#include "screen/display.h"
#include "screen/framed_box.h"
#include "screen/screen_write.h"
#include "screen/strings.h"
#include "screen/windows.h"
#include "support/test_machine.h"

namespace {

struct StyleCase {
  std::uint8_t Style;
  std::string TopLeft, Top, TopRight, Side, BottomLeft, BottomRight;
};

class FramedBoxStyles : public testing::TestWithParam<StyleCase> {};

TEST_P(FramedBoxStyles, DrawsEdgesAndClearsTheInside) {
  test::TestMachine t;
  const StyleCase& c = GetParam();
  screen::ScreenWrite(1, 3, 0x07, std::string(80, 'x'));
  screen::FramedBox(5, 2, 9, 4, 14, 4, c.Style);
  EXPECT_EQ(t.Text(5, 2, 5), c.TopLeft + c.Top + c.Top + c.Top + c.TopRight);
  EXPECT_EQ(t.Text(5, 3, 5), c.Side + "   " + c.Side);
  EXPECT_EQ(t.Text(5, 4, 5), c.BottomLeft + c.Top + c.Top + c.Top + c.BottomRight);
  EXPECT_EQ(t.Attr(7, 3), 0x4E);
  EXPECT_EQ(t.Text(4, 3, 1), "x");
  EXPECT_EQ(t.Text(10, 3, 1), "x");
}

INSTANTIATE_TEST_SUITE_P(Styles, FramedBoxStyles,
                         testing::Values(StyleCase{0, " ", " ", " ", " ", " ", " "},
                                         StyleCase{1, "┌", "─", "┐", "│", "└", "┘"},
                                         StyleCase{2, "╔", "═", "╗", "║", "╚", "╝"},
                                         StyleCase{3, "╓", "─", "╖", "║", "╙", "╜"},
                                         StyleCase{4, "╒", "═", "╕", "│", "╘", "╛"},
                                         StyleCase{'*', "*", "*", "*", "*", "*", "*"}));

TEST(FramedBox, StopsAtColumn80) {
  test::TestMachine t;
  screen::FramedBox(78, 1, 82, 3, 15, 0, 1);
  EXPECT_EQ(t.Text(78, 1, 3), "┌──");
  EXPECT_EQ(t.Text(1, 2, 1), " ");  // nothing ran on into the next row
}

TEST(PromptBox, ShowsTextReturnsKeyAndPutsEverythingBack) {
  test::TestMachine t;
  screen::ScreenWrite(1, 10, 0x1E, std::string(80, '.'));
  screen::CursorTo(5, 5);
  screen::CursorShape(4, 7);
  t.Script({test::Key('o')});
  std::uint8_t key = screen::PromptBox(30, 10, 14, 4, 1, "Quitter ? O/N");
  EXPECT_EQ(key, 'o');
  EXPECT_EQ(t.Row(10), std::string(80, '.'));
  EXPECT_EQ(t.Machine.Video.Cursor, (pc::CursorState{5, 5, 4, 7}));
}

TEST(PromptBox, DrawsFramedTextWhileWaiting) {
  test::TestMachine t;
  bool ended = test::RunUntilScriptEnds([] { screen::PromptBox(30, 10, 14, 4, 1, "Remise ? O/N"); });
  ASSERT_TRUE(ended);
  EXPECT_EQ(t.Text(30, 10, 14), "┌────────────┐");
  EXPECT_EQ(t.Text(30, 11, 14), "│Remise ? O/N│");
  EXPECT_EQ(t.Text(30, 12, 14), "└────────────┘");
  EXPECT_EQ(t.Attr(31, 11), 0x4E);
}

TEST(PromptBox, ShadowStylesAddAShadowAndSaveItToo) {
  test::TestMachine t;
  screen::ScreenWrite(1, 13, 0x07, std::string(80, '-'));
  ASSERT_TRUE(test::RunUntilScriptEnds([] { screen::PromptBox(10, 10, 15, 1, 7, "abc"); }));
  EXPECT_EQ(t.Text(10, 10, 5), "╔═══╗");  // style 7 is style 2 with a shadow
  for (int row = 11; row <= 13; ++row) {
    EXPECT_EQ(t.Text(9, row, 1), "█");
    EXPECT_EQ(t.Attr(9, row), 0x08);
  }
  EXPECT_EQ(t.Text(10, 13, 4), "███-");
}

TEST(PromptBox, ShadowIsPutBackWithTheBox) {
  test::TestMachine t;
  screen::ScreenWrite(1, 13, 0x07, std::string(80, '-'));
  t.Script({test::Key(' ')});
  screen::PromptBox(10, 10, 15, 1, 7, "abc");
  EXPECT_EQ(t.Row(13), std::string(80, '-'));
}

TEST(MessageLine, ShowsItsTextUntilAKeyThenReturnsItAndPutsBackWhatItCovered) {
  test::TestMachine t;
  screen::WindowStart();
  screen::ScreenWrite(1, 25, 0x20, std::string(80, '#'));
  std::string shown;
  std::uint8_t colour = 0;
  t.Platform.OnWait = [&] {
    shown = t.Text(1, 25, 6);
    colour = t.Attr(1, 25);
    return false;
  };
  t.Script({test::Key('x')});
  EXPECT_EQ(screen::MessageLine(1, 25, 12, 0, "hello"), 'x');
  EXPECT_EQ(shown, "hello#");
  EXPECT_EQ(colour, 0x0C);
  EXPECT_EQ(t.Row(25), std::string(80, '#'));
}

TEST(Cursor, ShapesDependOnTheAdapter) {
  for (bool mono : {false, true}) {
    test::TestMachine t(mono);
    screen::ScreenStart();
    screen::CursorInsertShape();
    EXPECT_EQ(screen::CursorRead().Top, mono ? 8 : 4);
    EXPECT_EQ(screen::CursorRead().Bottom, mono ? 13 : 7);
    screen::CursorNormalShape();
    EXPECT_EQ(screen::CursorRead().Top, mono ? 12 : 6);
    EXPECT_EQ(screen::CursorRead().Bottom, mono ? 13 : 7);
  }
}

TEST(Strings, CenterText) {
  EXPECT_EQ(screen::CenterText("abc", 8, '.'), "..abc...");
  EXPECT_EQ(screen::CenterText("abcdef", 4, '.'), "bcde");
  EXPECT_EQ(screen::CenterText("", 3, '-'), "---");
}

TEST(Strings, Words) {
  const std::string items = "  ONE TWO   THREE ";
  EXPECT_EQ(screen::CountWords(items), 3);
  EXPECT_EQ(screen::WordStart(1, items), 3);
  EXPECT_EQ(screen::WordStart(3, items), 13);
  EXPECT_EQ(screen::WordStart(4, items), 0);
  EXPECT_EQ(screen::CopyWords(2, 1, items), "TWO");
  EXPECT_EQ(screen::CopyWords(1, 2, items), "ONE TWO");
  EXPECT_EQ(screen::CopyWords(3, 1, items), "THREE ");  // to the end when no word follows
  EXPECT_EQ(screen::CopyWords(4, 1, items), "");
  EXPECT_EQ(screen::CountWords(""), 0);
}

TEST(Strings, RepeatUpperAndNumbers) {
  EXPECT_EQ(screen::RepeatChar(0, 'x'), "");
  EXPECT_EQ(screen::RepeatChar(3, 'x'), "xxx");
  EXPECT_EQ(screen::RepeatChar(81, 'x'), "x");
  EXPECT_EQ(screen::UpperText("abz\x82{"), "ABZ\x82{");
  EXPECT_EQ(screen::NumberToText(-42), "-42");
  EXPECT_EQ(screen::NumberToText(0), "0");
}

}  // namespace
