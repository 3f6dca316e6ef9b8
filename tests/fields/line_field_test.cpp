// SPDX-License-Identifier: MIT
#include "fields/line_field.h"

#include <gtest/gtest.h>

#include "fields/field_settings.h"
#include "fields/field_test.h"
#include "screen/cursor.h"
#include "screen/key_codes.h"

namespace {

using fields::FieldKind;
using fields::FieldSettings;
using test::Key;
using test::KeyList;
namespace k = test::keys;

constexpr std::uint8_t FieldColumn = 10;
constexpr std::uint8_t FieldRow = 5;
// Must match the default PadChar, which the tests using Picture leave as it is.
constexpr char Pad = static_cast<char>(250);

// A field's picture: its text, then the pad character to its width.
std::string Picture(const std::string& text, int width) {
  // The resize cuts as well as pads. It comes before the conversion because one byte is one cell
  // here, while in UTF-8 the pad character takes more than one byte.
  std::string picture = text;
  picture.resize(static_cast<std::size_t>(width), Pad);
  return test::Shown(picture);
}

class EditHelpers {
 protected:
  // Runs EditField at (10, 5) in 0 on 7; true when it was still waiting
  // for a key as the script ran out.
  static bool Edit(std::string& text, std::uint8_t width, FieldKind kind = FieldKind::AnyText) {
    // Keys come from the script filled by Type; a call with nothing queued shows the field as
    // first drawn. A false result means that the field ended by itself.
    return test::RunUntilScriptEnds(
        [&] { fields::EditField(FieldColumn, FieldRow, width, 0, 7, kind, text); });
  }
};

class LineField : public test::FieldTest, protected EditHelpers {
 protected:
  std::string FieldText(int width) const { return T.Text(FieldColumn, FieldRow, width); }
  // Cells count from 1, so a cursor in FieldColumn is on cell 1.
  int CursorCell() const { return Cursor().Column - FieldColumn + 1; }
};

// ---- Editing keys: the picture and the cursor while the field runs, the
// text stored on Enter.

struct EditCase {
  const char* Name;
  std::string Text;
  std::uint8_t Width;
  bool Insert;
  KeyList Keys;
  std::string Work;  // the text after the keys
  int Cell;          // the cursor's cell after the keys
};

class EditKeys : public test::FieldTestWithParam<EditCase>, protected EditHelpers {};

// The keys are played twice. The first run stops without Enter, to look at the live picture and
// cursor; the second adds Enter to see what is stored. Both start alike because the first leaves
// the variable as it was, and because Ins does not change FieldSettings.InsertMode.
TEST_P(EditKeys, ChangeTextAndCursorAsTheTableSays) {
  const EditCase& c = GetParam();
  FieldSettings.InsertMode = c.Insert;
  std::string text = c.Text;
  Type(c.Keys);
  ASSERT_TRUE(Edit(text, c.Width));
  EXPECT_EQ(T.Text(FieldColumn, FieldRow, c.Width), Picture(c.Work, c.Width));
  EXPECT_EQ(Cursor().Column, FieldColumn + c.Cell - 1);
  EXPECT_EQ(Cursor().Row, FieldRow);
  EXPECT_EQ(text, c.Text) << "the variable changed before the field ended";
  EXPECT_EQ(T.Beeps(), 0);

  Type(c.Keys);
  Type({k::Enter});
  ASSERT_FALSE(Edit(text, c.Width));
  EXPECT_EQ(text, c.Work);
  EXPECT_EQ(fields::LastKey, screen::KeyEnter);
}

// The cursor may stand one cell past the text, but not past the field: "ab" in 5 cells allows cell
// 3, "abcde" stops at 5. Home and two Rights reach cell 3, where Backspace removes the b of "abcd"
// and steps to 2. In a full field the cursor stays on the last cell when overwriting, so x and
// then y leave "abcy", while an insert that finds no room is dropped without a beep. With width 0
// the text is cut to nothing, and Enter stores that.
const EditCase EditCases[] = {
    {"StartAfterTheText", "ab", 5, false, {}, "ab", 3},
    {"StartOnTheLastCharacterOfAFullText", "abcde", 5, false, {}, "abcde", 5},
    {"LongTextIsCut", "abcdefg", 5, false, {}, "abcde", 5},
    {"EmptyTextStartsOnCellOne", "", 5, false, {}, "", 1},
    {"RightStopsOnePastTheEnd", "ab", 5, false, {k::Right}, "ab", 3},
    {"RightWalksToOnePastTheEnd", "ab", 5, false, {k::Home, k::Right, k::Right, k::Right}, "ab", 3},
    {"RightStopsOnTheLastCell", "abcde", 5, false, {k::Right}, "abcde", 5},
    {"LeftStopsOnCellOne", "ab", 5, false, {k::Home, k::Left}, "ab", 1},
    {"LeftFromAFullText", "abcde", 5, false, {k::Left, k::Left}, "abcde", 3},
    {"EndFromCellOne", "ab", 5, false, {k::Home, k::End}, "ab", 3},
    {"EndOnAFullTextStaysOnTheLastCell", "abcde", 5, false, {k::End}, "abcde", 5},
    {"EndOnAFullTextFromCellOne", "abcde", 5, false, {k::Home, k::End}, "abcde", 5},
    {"BackspaceOnTheThirdOfFourRemovesTheSecond", "abcd", 5, false, {k::Home, k::Right, k::Right, k::Backspace},
     "acd", 2},
    {"BackspaceOnCellOneDoesNothing", "abcd", 5, false, {k::Home, k::Backspace}, "abcd", 1},
    {"BackspaceAfterTheEnd", "ab", 5, false, {k::Backspace}, "a", 2},
    {"DelUnderTheCursor", "abcd", 5, false, {k::Home, k::Del}, "bcd", 1},
    {"DelAfterTheEndDoesNothing", "ab", 5, false, {k::Del}, "ab", 3},
    {"DelOnTheLastCellOfAFullText", "abcd", 4, false, {k::Del}, "abc", 4},
    {"AltDEmpties", "abcd", 5, false, {k::Left, k::AltD}, "", 1},
    {"OverwriteInTheMiddle", "abc", 5, false, {k::Home, Key('x')}, "xbc", 2},
    {"OverwriteAppendsAtTheEnd", "ab", 5, false, {Key('c')}, "abc", 4},
    {"OverwriteOnTheLastCellOfAFullText", "abcd", 4, false, {Key('x'), Key('y')}, "abcy", 4},
    {"InsertInTheMiddle", "abc", 5, true, {k::Home, Key('x')}, "xabc", 2},
    {"InsertIntoTheLastCell", "abc", 4, true, {Key('d'), Key('e')}, "abcd", 4},
    {"InsertIntoAFullTextIsDroppedSilently", "abcd", 4, true, {k::Home, Key('x'), Key('y')}, "abcd", 1},
    {"InsSwitchesToInsert", "abc", 5, false, {k::Home, k::Ins, Key('x')}, "xabc", 2},
    {"InsSwitchesBackToOverwrite", "abc", 5, true, {k::Home, k::Ins, Key('x')}, "xbc", 2},
    {"AFieldWithoutCellsTakesNothing", "ab", 0, false, {Key('x'), k::Home, k::Del}, "", 1},
};

INSTANTIATE_TEST_SUITE_P(LineField, EditKeys, ::testing::ValuesIn(EditCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(LineField, CursorAtStartPutsTheCursorOnCellOne) {
  FieldSettings.CursorAtStart = true;
  std::string text = "abc";
  ASSERT_TRUE(Edit(text, 5));
  EXPECT_EQ(CursorCell(), 1);
}

// The x lands on the last cell of a working copy cut to "abcde". Esc drops that copy, so the
// variable keeps its two hidden characters and the field is drawn again from it.
TEST_F(LineField, EscLeavesALongVariableWholeAndShowsItCut) {
  std::string text = "abcdefg";
  Type({Key('x'), k::Esc});
  ASSERT_FALSE(Edit(text, 5));
  EXPECT_EQ(text, "abcdefg");
  EXPECT_EQ(fields::LastKey, screen::KeyEsc);
  EXPECT_EQ(FieldText(5), "abcde");
  EXPECT_EQ(T.Beeps(), 0);
}

// Esc is then refused like a wrong character: one beep, nothing typed in, and the cursor stays
// after the text for the x.
TEST_F(LineField, EscWithoutEscapeEndsBeepsAndEditingGoesOn) {
  FieldSettings.EscapeEnds = false;
  std::string text = "abc";
  Type({k::Esc, Key('x'), k::Enter});
  ASSERT_FALSE(Edit(text, 5));
  EXPECT_EQ(T.Beeps(), 1);
  EXPECT_EQ(text, "abcx");
  EXPECT_EQ(fields::LastKey, screen::KeyEnter);
}

TEST_F(LineField, EscAsAnExitKeyEndsWithoutStoringEvenWithoutEscapeEnds) {
  FieldSettings.EscapeEnds = false;
  // This adds Esc to the default set, so Enter still ends the field. Unlike other exit keys, Esc
  // does not store the text.
  FieldSettings.ExitKeys.set(screen::KeyEsc);
  std::string text = "abc";
  Type({Key('x'), k::Esc});
  ASSERT_FALSE(Edit(text, 5));
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(fields::LastKey, screen::KeyEsc);
  EXPECT_EQ(T.Beeps(), 0);
}

// ---- Keys that are typed in, and keys that end the field instead.

struct KeyCase {
  const char* Name;
  pc::Keystroke Key;
  std::uint8_t Code;
};

// Keys with no editing job go into an AnyText field as their one-byte code, even F1 or Up. A
// caller that wants such a key to leave the field has to put it in ExitKeys. Code is both the byte
// stored and the value that LastKey takes when the key ends a field.
const KeyCase TypedKeys[] = {
    {"F1", k::F1, screen::KeyF1},         {"Tab", k::Tab, screen::KeyTab},
    {"Up", k::Up, screen::KeyUp},         {"PgUp", k::PgUp, screen::KeyPgUp},
    {"Down", k::Down, screen::KeyDown},   {"PgDn", k::PgDn, screen::KeyPgDn},
    {"CtrlEnd", k::CtrlEnd, screen::KeyCtrlEnd}, {"ShiftTab", k::ShiftTab, screen::KeyShiftTab},
    {"EAcute", Key(130), 130},            {"Space", Key(' '), ' '},
};

class TypedKey : public test::FieldTestWithParam<KeyCase>, protected EditHelpers {};

TEST_P(TypedKey, GoesIntoAnAnyTextField) {
  std::string text = "a";
  Type({GetParam().Key, k::Enter});
  ASSERT_FALSE(Edit(text, 5));
  EXPECT_EQ(text, std::string("a") + static_cast<char>(GetParam().Code));
  EXPECT_EQ(T.Beeps(), 0);
}

// Enter afterwards shows that the refusal did not end the field, and the single beep belongs to
// the refused key.
TEST_P(TypedKey, IsRefusedByADigitsField) {
  std::string text = "12";
  Type({GetParam().Key, k::Enter});
  ASSERT_FALSE(Edit(text, 5, FieldKind::Digits));
  EXPECT_EQ(text, "12");
  EXPECT_EQ(T.Beeps(), 1);
}

INSTANTIATE_TEST_SUITE_P(LineField, TypedKey, ::testing::ValuesIn(TypedKeys),
                         [](const auto& info) { return std::string(info.param.Name); });

// Home, End and Backspace normally edit, while the others would be typed in. As exit keys they
// must do neither.
const KeyCase ExitKeyCases[] = {
    {"Home", k::Home, screen::KeyHome}, {"End", k::End, screen::KeyEnd},
    {"Up", k::Up, screen::KeyUp},       {"Down", k::Down, screen::KeyDown},
    {"PgUp", k::PgUp, screen::KeyPgUp}, {"PgDn", k::PgDn, screen::KeyPgDn},
    {"CtrlEnd", k::CtrlEnd, screen::KeyCtrlEnd}, {"Backspace", k::Backspace, screen::KeyBackspace},
};

class ExitKey : public test::FieldTestWithParam<KeyCase>, protected EditHelpers {};

// The cursor starts on cell 4 after "abc"; Left takes it to 3 and X replaces the c. If Backspace
// were handled before the exit test, "ab" would be stored, and Up would add its code to the text.
TEST_P(ExitKey, EndsTheFieldAndStoresTheTextBeforeAnyOtherHandling) {
  // MakeKeySet replaces the default set, so Enter has to be named again to stay an exit key.
  FieldSettings.ExitKeys = fields::MakeKeySet({screen::KeyEnter, GetParam().Code});
  std::string text = "abc";
  Type({k::Left, Key('X'), GetParam().Key});
  ASSERT_FALSE(Edit(text, 5));
  EXPECT_EQ(text, "abX");
  EXPECT_EQ(fields::LastKey, GetParam().Code);
  EXPECT_EQ(T.Text(FieldColumn, FieldRow, 5), Picture("abX", 5));
}

INSTANTIATE_TEST_SUITE_P(LineField, ExitKey, ::testing::ValuesIn(ExitKeyCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Tab and Down are typed in, Home and End move the cursor, and x is text. The field still waiting
// at the end of the script shows that none of them ended it.
TEST_F(LineField, DefaultExitKeysAreEnterAlone) {
  std::string text;
  Type({k::Tab, k::Down, k::Home, k::End, Key('x')});
  EXPECT_TRUE(Edit(text, 5)) << "the field ended before Enter";
}

// ---- Kinds.

TEST_F(LineField, DigitsTakeDigitsAndAltDStillEmpties) {
  // Alt-D is handled as an editing key, so the digit test does not refuse it. The field holds
  // text, not a value, and the leading 0 stays.
  std::string text = "12";
  Type({k::AltD, Key('0'), Key('9'), k::Enter});
  ASSERT_FALSE(Edit(text, 5, FieldKind::Digits));
  EXPECT_EQ(text, "09");
  EXPECT_EQ(T.Beeps(), 0);
}

TEST_F(LineField, DigitsRefuseLettersSignsAndPoints) {
  std::string text = "12";
  Type({Key('a'), Key('-'), Key('+'), Key('.'), Key('Z'), k::Enter});
  ASSERT_FALSE(Edit(text, 5, FieldKind::Digits));
  EXPECT_EQ(text, "12");
  // One beep for each of the five refused keys.
  EXPECT_EQ(T.Beeps(), 5);
}

// The setting silences the beep only; the letter is still kept out.
TEST_F(LineField, BeepOnErrorOffSilencesRefusals) {
  FieldSettings.BeepOnError = false;
  std::string text = "12";
  Type({Key('a'), k::Enter});
  ASSERT_FALSE(Edit(text, 5, FieldKind::Digits));
  EXPECT_EQ(text, "12");
  EXPECT_EQ(T.Beeps(), 0);
}

TEST_F(LineField, CapsTextTakesLettersAsCapitalsAndLeavesOthers) {
  std::string text = "x";
  Type({Key('a'), Key('z'), Key(130), Key('A'), Key('1'), k::Enter});
  ASSERT_FALSE(Edit(text, 8, FieldKind::CapsText));
  // Only a to z are changed, so byte 130 (é) goes in as typed. The literal is split because the A
  // and 1 would otherwise be read as part of the hex escape.
  EXPECT_EQ(text, "xAZ\x82" "A1");
}

// The typed q becomes Q before it is compared with ExitKeys, so it ends the field and is not added
// to the text. Exit letters for a CapsText field must therefore be given as capitals.
TEST_F(LineField, CapsTextTestsExitKeysAfterTheChange) {
  FieldSettings.ExitKeys = fields::MakeKeySet({screen::KeyEnter, 'Q'});
  std::string text;
  Type({Key('a'), Key('q')});
  ASSERT_FALSE(Edit(text, 8, FieldKind::CapsText));
  EXPECT_EQ(text, "A");
  EXPECT_EQ(fields::LastKey, 'Q');
}

// ---- The first-key erase rule, on a full four-digit field.

struct EraseCase {
  const char* Name;
  bool EraseDefault;
  KeyList Keys;
  std::string Stored;
};

class EraseDefault : public test::FieldTestWithParam<EraseCase>, protected EditHelpers {};

TEST_P(EraseDefault, EmptiesOnlyForAnAcceptedFirstKey) {
  FieldSettings.EraseDefault = GetParam().EraseDefault;
  // Four digits fill the field, so without the erase a digit replaces the last one and gives 1237.
  // That tells the two outcomes apart.
  std::string text = "1234";
  Type(GetParam().Keys);
  Type({k::Enter});
  ASSERT_FALSE(Edit(text, 4, FieldKind::Digits));
  EXPECT_EQ(text, GetParam().Stored);
}

// The rule applies to the first key alone. Right, Home and even the refused letter use up the
// chance, and the 7 after them overwrites: on the last cell for 1237, on the first for 7234.
const EraseCase EraseCases[] = {
    {"DigitFirst", true, {Key('7')}, "7"},
    {"DigitsFirst", true, {Key('7'), Key('8')}, "78"},
    {"RightFirst", true, {k::Right, Key('7')}, "1237"},
    {"HomeFirst", true, {k::Home, Key('7')}, "7234"},
    {"RefusedKeyFirst", true, {Key('a'), Key('7')}, "1237"},
    {"Off", false, {Key('7')}, "1237"},
};

INSTANTIATE_TEST_SUITE_P(LineField, EraseDefault, ::testing::ValuesIn(EraseCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- The end: the picture drawn again from the variable.

struct EndCase {
  const char* Name;
  bool Justify;
  FieldKind Kind;
  KeyList Keys;
  std::string Picture;
};

class FieldEnd : public test::FieldTestWithParam<EndCase>, protected EditHelpers {};

TEST_P(FieldEnd, RedrawsTheVariable) {
  FieldSettings.JustifyNumbers = GetParam().Justify;
  // Two characters longer than the field, so that a redraw from the variable can be told from one
  // of the working text.
  std::string text = "123456";
  Type(GetParam().Keys);
  ASSERT_FALSE(Edit(text, 4, GetParam().Kind));
  EXPECT_EQ(T.Text(FieldColumn, FieldRow, 4), test::Shown(GetParam().Picture));
}

// Justified digits go to the right end with the pads in front: 12 in 4 cells follows two pads.
// After Esc the emptied working text is gone and the variable is drawn, cut to its first four
// characters.
const EndCase EndCases[] = {
    {"DigitsJustified", true, FieldKind::Digits, {k::AltD, Key('1'), Key('2'), k::Enter}, "\xFA\xFA" "12"},
    {"DigitsJustifiedAfterEscShowTheVariableCut", true, FieldKind::Digits, {k::AltD, k::Esc}, "1234"},
    {"TextIsNeverJustified", true, FieldKind::AnyText, {k::AltD, Key('1'), Key('2'), k::Enter}, "12\xFA\xFA"},
    {"DigitsUnjustified", false, FieldKind::Digits, {k::AltD, Key('1'), Key('2'), k::Enter}, "12\xFA\xFA"},
};

INSTANTIATE_TEST_SUITE_P(LineField, FieldEnd, ::testing::ValuesIn(EndCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(LineField, UsesItsColoursAndTouchesNothingElse) {
  FillScreen();
  FieldSettings.PadChar = '_';
  std::string text = "ab";
  Type({Key('c'), k::Enter});
  ASSERT_FALSE(test::RunUntilScriptEnds(
      [&] { fields::EditField(FieldColumn, FieldRow, 6, 4, 2, FieldKind::AnyText, text); }));
  EXPECT_EQ(ChangedOutside({FieldColumn, FieldRow, FieldColumn + 5, FieldRow}), 0);
  EXPECT_EQ(FieldText(6), "abc___");
  // Foreground 4 on background 2 is 0x24, and the pad cells carry it as well as the text.
  for (int column = FieldColumn; column < FieldColumn + 6; ++column) EXPECT_EQ(T.Attr(column, FieldRow), 0x24);
}

// ---- Places off the screen.

struct PlaceCase {
  const char* Name;
  std::uint8_t Column, Row, Width;
  test::Rect Cells;
};

class FieldPlace : public test::FieldTestWithParam<PlaceCase> {};

// The text is empty, so the cells that change are pads drawn over the pattern. Nothing changed
// outside the area and both its ends changed, which fixes the place and the width.
TEST_P(FieldPlace, IsCorrectedOntoTheScreen) {
  const PlaceCase& c = GetParam();
  FillScreen();
  std::string text;
  Type({k::Enter});
  ASSERT_FALSE(test::RunUntilScriptEnds(
      [&] { fields::EditField(c.Column, c.Row, c.Width, 0, 7, FieldKind::AnyText, text); }));
  EXPECT_EQ(ChangedOutside(c.Cells), 0);
  EXPECT_TRUE(Changed(c.Cells.Left, c.Cells.Top));
  EXPECT_TRUE(Changed(c.Cells.Right, c.Cells.Bottom));
}

// A column or row off the screen becomes 1, unlike LayoutPrompt, which moves an unframed prompt to
// column or row 2. A field that starts on the screen but runs over its edge is moved left: 10
// cells at 75 would end on 84, so it starts at 71. Widths above 80 are cut to 80.
const PlaceCase PlaceCases[] = {
    {"ColumnZero", 0, 5, 10, {1, 5, 10, 5}},
    {"Column81", 81, 5, 10, {1, 5, 10, 5}},
    {"PastTheRightEdge", 75, 5, 10, {71, 5, 80, 5}},
    {"EndingOnColumn80", 71, 5, 10, {71, 5, 80, 5}},
    {"RowZero", 10, 0, 5, {10, 1, 14, 1}},
    {"Row26", 10, 26, 5, {10, 1, 14, 1}},
    {"Row25", 10, 25, 5, {10, 25, 14, 25}},
    {"WiderThanTheScreen", 5, 5, 100, {1, 5, 80, 5}},
};

INSTANTIATE_TEST_SUITE_P(LineField, FieldPlace, ::testing::ValuesIn(PlaceCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- The cursor's shape while the field runs, and afterwards.

struct ShapeCase {
  const char* Name;
  bool Mono;
  bool Insert;
  std::uint8_t Top, Bottom;      // while the field runs
  std::uint8_t OtherTop, OtherBottom;  // after Ins
};

class CursorShapes : public test::FieldTest,
                     public ::testing::WithParamInterface<ShapeCase>,
                     protected EditHelpers {
 protected:
  // The display type goes to the base because the machine is built there. InsertMode is set
  // afterwards, since the base constructor puts the default settings back. The position and shape
  // chosen here differ from those a running field uses, so a failure to restore them would show.
  CursorShapes() : FieldTest(GetParam().Mono) {
    FieldSettings.InsertMode = GetParam().Insert;
    screen::CursorTo(3, 20);
    screen::CursorShape(0, 13);
  }
};

TEST_P(CursorShapes, FollowTheModeWhileRunning) {
  std::string text;
  ASSERT_TRUE(Edit(text, 5));
  EXPECT_EQ(Cursor().Top, GetParam().Top);
  EXPECT_EQ(Cursor().Bottom, GetParam().Bottom);
}

// Ins switches a mode that belongs to the running field. The next field starts again from
// FieldSettings.InsertMode.
TEST_P(CursorShapes, InsSwitchesTheShapeButNotTheSetting) {
  std::string text;
  Type({k::Ins});
  ASSERT_TRUE(Edit(text, 5));
  EXPECT_EQ(Cursor().Top, GetParam().OtherTop);
  EXPECT_EQ(Cursor().Bottom, GetParam().OtherBottom);
  EXPECT_EQ(FieldSettings.InsertMode, GetParam().Insert);
}

TEST_P(CursorShapes, ArePutBackWithThePositionAtTheEnd) {
  std::string text;
  // Ins changes the shape and the letter moves the cursor, so both have something to put back.
  Type({k::Ins, Key('a'), k::Enter});
  ASSERT_FALSE(Edit(text, 5));
  EXPECT_EQ(Cursor(), (pc::CursorState{3, 20, 0, 13}));
}

const ShapeCase ShapeCases[] = {
    {"ColourOverwrite", false, false, 6, 7, 4, 7},
    {"ColourInsert", false, true, 4, 7, 6, 7},
    {"MonoOverwrite", true, false, 12, 13, 8, 13},
    {"MonoInsert", true, true, 8, 13, 12, 13},
};

INSTANTIATE_TEST_SUITE_P(LineField, CursorShapes, ::testing::ValuesIn(ShapeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- Entry points.

TEST_F(LineField, ReadTextFieldDrawsThePromptAndEditsBesideIt) {
  FillScreen();
  std::string text = "ab";
  Type({Key('c'), k::Enter});
  ASSERT_FALSE(test::RunUntilScriptEnds([&] { fields::ReadTextField(10, 5, 4, "Nom: ", 0, text); }));
  EXPECT_EQ(text, "abc");
  // The prompt takes columns 10 to 14 and the field 15 to 18, with one pad after "abc".
  EXPECT_EQ(T.Text(10, 5, 9), test::Shown("Nom: abc\xFA"));
  EXPECT_EQ(T.Attr(10, 5), 0x0F);
  EXPECT_EQ(T.Attr(15, 5), 0x70);
  EXPECT_EQ(ChangedOutside({10, 5, 18, 5}), 0);
}

// No key is scripted, so the field is still waiting when the variable is checked. EditField leaves
// its variable alone until the end, but ReadNameField writes the capitals back first.
TEST_F(LineField, ReadNameFieldPutsTheVariableInCapitalsBeforeDrawing) {
  std::string text = "fichier\x82";
  ASSERT_TRUE(test::RunUntilScriptEnds([&] { fields::ReadNameField(50, 11, 8, "", 0, text); }));
  EXPECT_EQ(text, "FICHIER\x82");
  EXPECT_EQ(T.Text(50, 11, 8), test::Shown("FICHIER\x82"));
}

// Esc drops the typed D, but not the capitals, which were in the variable before editing began.
TEST_F(LineField, ReadNameFieldKeepsTheCapitalsAfterEsc) {
  std::string text = "abc";
  Type({Key('d'), k::Esc});
  ASSERT_FALSE(test::RunUntilScriptEnds([&] { fields::ReadNameField(50, 11, 8, "", 0, text); }));
  EXPECT_EQ(text, "ABC");
  EXPECT_EQ(fields::LastKey, screen::KeyEsc);
}

// Like the capitals, the cut to 80 is made before editing and stays after Esc. The field's width
// of 8 does not shorten the variable here, because Esc stores nothing.
TEST_F(LineField, ReadNameFieldCutsTheVariableTo80Characters) {
  std::string text(100, 'n');
  Type({k::Esc});
  ASSERT_FALSE(test::RunUntilScriptEnds([&] { fields::ReadNameField(50, 11, 8, "", 0, text); }));
  EXPECT_EQ(text, std::string(80, 'N'));
}

}  // namespace
