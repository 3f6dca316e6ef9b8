// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "fields/field_settings.h"
#include "fields/field_test.h"
#include "fields/line_field.h"

namespace {

// A Drawn whose Left exceeds its Right holds no cell and stands for nothing drawn at all.
struct LayoutCase {
  const char* Name;
  std::uint8_t Column, Row, Border;
  std::string Prompt;
  std::uint8_t Width;
  std::uint8_t FieldColumn, FieldRow;  // the field's first cell afterwards
  std::string Shown;                   // the prompt as drawn, and where
  int PromptColumn, PromptRow;
  test::Rect Drawn;  // all that was drawn: prompt and frame
};

class Layout : public test::FieldTestWithParam<LayoutCase> {};

TEST_P(Layout, PlacesPromptFrameAndField) {
  const LayoutCase& c = GetParam();
  FillScreen();
  // LayoutPrompt takes the place by reference and moves it to the field's first cell, so it needs
  // variables of its own here.
  std::uint8_t column = c.Column;
  std::uint8_t row = c.Row;
  fields::LayoutPrompt(column, row, c.Border, c.Prompt, c.Width);
  EXPECT_EQ(column, c.FieldColumn);
  EXPECT_EQ(row, c.FieldRow);
  // This shows that nothing was drawn beyond the area; the corner checks below show that the
  // drawing reaches its full extent. Either one alone would pass a wrong size.
  EXPECT_EQ(ChangedOutside(c.Drawn), 0);
  if (c.Drawn.Left <= c.Drawn.Right) {
    EXPECT_TRUE(Changed(c.Drawn.Left, c.Drawn.Top));
    EXPECT_TRUE(Changed(c.Drawn.Right, c.Drawn.Bottom));
  }
  if (!c.Shown.empty()) {
    EXPECT_EQ(T.Text(c.PromptColumn, c.PromptRow, static_cast<int>(c.Shown.size())), c.Shown);
    EXPECT_EQ(T.Attr(c.PromptColumn, c.PromptRow), 0x0F);
  }
  if (c.Border != 0) {
    EXPECT_EQ(T.Attr(c.Drawn.Left, c.Drawn.Top), 0x0F);
  }
}

const std::string LongPrompt(90, 'p');

// A frame's left edge takes the column asked for, so "Nom:" at 10 is drawn from 11, its field
// starts at 15 and the right edge is 15+5 = 20. Without a frame the field ends by column 79: 10
// characters and 5 cells asked for at 70 start at 65. A leading ^ or _ sets the prompt into the
// top or bottom line, where a prompt longer than the field widens the frame: "Titre" over 3 cells
// gives 5 inside, 11 to 15.
const LayoutCase LayoutCases[] = {
    {"PageFormatExample", 4, 9, 0, "Nombre de lignes: ", 2, 22, 9, "Nombre de lignes: ", 4, 9, {4, 9, 21, 9}},
    {"ColumnZero", 0, 9, 0, "Ab", 3, 4, 9, "Ab", 2, 9, {2, 9, 3, 9}},
    {"RowZero", 5, 0, 0, "Ab", 3, 7, 2, "Ab", 5, 2, {5, 2, 6, 2}},
    {"Row26", 5, 26, 0, "Ab", 3, 7, 2, "Ab", 5, 2, {5, 2, 6, 2}},
    {"Row25", 5, 25, 0, "Ab", 3, 7, 25, "Ab", 5, 25, {5, 25, 6, 25}},
    {"FramedOnRowOne", 5, 1, 1, "Ab", 3, 8, 2, "Ab", 6, 2, {5, 1, 11, 3}},
    {"FramedBeside", 10, 10, 1, "Nom:", 5, 15, 10, "Nom:", 11, 10, {10, 9, 20, 11}},
    {"FramedTopLine", 10, 10, 2, "^Titre", 3, 11, 10, "Titre", 11, 9, {10, 9, 16, 11}},
    {"FramedBottomLineEndsAtTheCorner", 10, 10, 1, "_Bas", 5, 11, 10, "Bas", 13, 11, {10, 9, 16, 11}},
    {"LoneMarkStaysBeside", 10, 10, 1, "^", 3, 12, 10, "^", 11, 10, {10, 9, 15, 11}},
    {"MarkWithoutFrameIsText", 10, 10, 0, "^Ab", 2, 13, 10, "^Ab", 10, 10, {10, 10, 12, 10}},
    {"PastColumn80MovesLeft", 70, 5, 0, "0123456789", 5, 75, 5, "0123456789", 65, 5, {65, 5, 74, 5}},
    // The frame's right edge would fall on column 81.
    {"FrameKeptOffColumn81", 70, 5, 1, "", 10, 70, 5, "", 0, 0, {69, 4, 80, 6}},
    // The frame's bottom line would fall on row 26.
    {"FrameKeptOffRow26", 10, 25, 1, "", 5, 11, 24, "", 0, 0, {10, 23, 16, 25}},
    {"FramedFieldOnRow26", 10, 26, 1, "", 5, 11, 24, "", 0, 0, {10, 23, 16, 25}},
    // Spans over 80: the prompt loses its end.
    {"SpanOver80", 10, 5, 0, LongPrompt, 10, 70, 5, std::string(69, 'p'), 1, 5, {1, 5, 69, 5}},
    {"FramedSpanOver80", 10, 5, 1, LongPrompt, 10, 70, 5, std::string(68, 'p'), 2, 5, {1, 4, 80, 6}},
    {"FramedTopLineOver80", 10, 5, 1, "^" + LongPrompt, 5, 2, 5, std::string(78, 'p'), 2, 4, {1, 4, 80, 6}},
    // A field too wide for the screen: no prompt; the frame is cut at column 80.
    {"FieldWiderThanTheScreen", 10, 5, 0, "Ab", 80, 1, 5, "", 0, 0, {1, 1, 0, 0}},
    {"FramedFieldWiderThanTheScreen", 10, 5, 1, "Ab", 79, 2, 5, "", 0, 0, {1, 4, 80, 6}},
};

INSTANTIATE_TEST_SUITE_P(LayoutPrompt, Layout, ::testing::ValuesIn(LayoutCases),
                         [](const auto& info) { return std::string(info.param.Name); });

class LayoutFrame : public test::FieldTest {};

TEST_F(LayoutFrame, UsesTheBorderStyleInTheBoxColoursAndClearsTheInside) {
  FillScreen();
  // SetFieldDefaults runs in the fixture's constructor, so these changes to the global settings do
  // not reach the next test.
  fields::FieldSettings.BoxFg = 3;
  fields::FieldSettings.BoxBg = 5;
  std::uint8_t column = 70;
  std::uint8_t row = 5;
  fields::LayoutPrompt(column, row, 1, "", 10);
  // These are the four single-line corners of code page 437. The field takes columns 70 to 79,
  // which puts the frame's edges on 69 and 80.
  EXPECT_EQ(T.Char(69, 4), 218);
  EXPECT_EQ(T.Char(80, 4), 191);
  EXPECT_EQ(T.Char(69, 6), 192);
  EXPECT_EQ(T.Char(80, 6), 217);
  // FillScreen had put % in these cells, so the spaces come from LayoutPrompt.
  EXPECT_EQ(T.Text(70, 5, 10), std::string(10, ' '));
  // Background 5 in the high half and foreground 3 in the low half.
  EXPECT_EQ(T.Attr(80, 6), 0x53);
}

}  // namespace
