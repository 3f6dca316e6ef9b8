// SPDX-License-Identifier: MIT
#include "fields/numeric_field.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "fields/field_settings.h"
#include "fields/field_test.h"
#include "screen/key_codes.h"
#include "screen/strings.h"

namespace {

using fields::FieldSettings;
using test::Key;
using test::KeyList;
namespace k = test::keys;

constexpr std::uint8_t FieldColumn = 50;
constexpr std::uint8_t FieldRow = 13;
constexpr std::uint8_t MessageRow = FieldRow + 1;
constexpr char Pad = static_cast<char>(250);

const std::string InvalidText = "Invalid number - press any key to resume";

std::string RangeText(const std::string& min, const std::string& max) {
  return "La valeur doit \x88tre comprise entre " + min + " et " + max + " - pressez une touche";
}

KeyList Typed(const std::string& digits) {
  KeyList keys;
  for (char c : digits) keys.push_back(Key(static_cast<std::uint8_t>(c)));
  return keys;
}

// The same call for both widths, so that one test covers both.
void ReadField(std::uint8_t width, std::uint8_t& value, std::uint8_t min, std::uint8_t max) {
  fields::ReadByteField(FieldColumn, FieldRow, width, "", 0, value, min, max);
}
void ReadField(std::uint8_t width, std::uint16_t& value, std::uint16_t min, std::uint16_t max) {
  fields::ReadWordField(FieldColumn, FieldRow, width, "", 0, value, min, max);
}

class NumberHelpers : public test::FieldTest {
 protected:
  std::string FieldText(int width) const { return T.Text(FieldColumn, FieldRow, width); }
  std::string MessageLine() const { return T.Row(MessageRow); }
  static std::string Line(const std::string& text) { return test::Shown(screen::CenterText(text, 80, ' ')); }
  static std::string Picture(const std::string& text, int width) {
    std::string picture = text;
    picture.resize(static_cast<std::size_t>(width), Pad);
    return test::Shown(picture);
  }
};

template <typename Number>
class NumberField : public NumberHelpers {
 protected:
  static constexpr Number Top = std::numeric_limits<Number>::max();
  // Runs the field at (50, 13); true when it was still waiting for a key
  // (in the field or at a message) as the script ran out.
  bool Read(Number& value, Number min, Number max, std::uint8_t width = 5) {
    return test::RunUntilScriptEnds([&] { ReadField(width, value, min, max); });
  }
};

using Widths = ::testing::Types<std::uint8_t, std::uint16_t>;
TYPED_TEST_SUITE(NumberField, Widths);

TYPED_TEST(NumberField, AcceptsANumberInRangeWithEnter) {
  TypeParam value = 7;
  this->Type({k::AltD, Key('3'), Key('9'), k::Enter});
  ASSERT_FALSE(this->Read(value, 1, 40));
  EXPECT_EQ(value, 39);
  EXPECT_EQ(fields::LastKey, screen::KeyEnter);
  EXPECT_EQ(this->T.Beeps(), 0);
}

TYPED_TEST(NumberField, MaxZeroMeansTheGreatestValue) {
  TypeParam value = this->Top;
  this->Type({k::Enter});
  ASSERT_FALSE(this->Read(value, 1, 0));
  EXPECT_EQ(value, this->Top);
  EXPECT_EQ(this->T.Beeps(), 0);
}

TYPED_TEST(NumberField, OneAboveTheGreatestValueIsOutOfRange) {
  TypeParam value = 1;
  const std::string top = std::to_string(this->Top);
  this->Type({k::AltD});
  this->Type(Typed(std::to_string(this->Top + 1)));
  this->Type({k::Enter});
  ASSERT_TRUE(this->Read(value, 0, 0));
  EXPECT_EQ(this->MessageLine(), this->Line(RangeText("0", top)));
  EXPECT_EQ(value, 1);
}

TYPED_TEST(NumberField, EqualLimitsWidenTheRangeFromZero) {
  TypeParam value = 3;
  this->Type({k::Enter});
  ASSERT_FALSE(this->Read(value, 5, 5));
  EXPECT_EQ(value, 3);
  EXPECT_EQ(this->T.Beeps(), 0);

  this->Type({k::AltD, Key('6'), k::Enter});
  ASSERT_TRUE(this->Read(value, 5, 5));
  EXPECT_EQ(this->MessageLine(), this->Line(RangeText("0", "5")));
}

TYPED_TEST(NumberField, AValueOutsideTheLimitsBecomesMinAtOnce) {
  TypeParam value = 50;
  ASSERT_TRUE(this->Read(value, 1, 40));
  EXPECT_EQ(value, 1);
  EXPECT_EQ(this->FieldText(5), this->Picture("1", 5));

  this->Type({Key('2'), k::Esc});
  ASSERT_FALSE(this->Read(value, 1, 40));
  EXPECT_EQ(value, 1);
  EXPECT_EQ(fields::LastKey, screen::KeyEsc);
}

TYPED_TEST(NumberField, ZeroOpensBlankAndEnterKeepsIt) {
  TypeParam value = 0;
  ASSERT_TRUE(this->Read(value, 0, 10));
  EXPECT_EQ(this->FieldText(5), this->Picture("", 5));

  this->Type({k::Enter});
  ASSERT_FALSE(this->Read(value, 0, 10));
  EXPECT_EQ(value, 0);
  EXPECT_EQ(this->T.Beeps(), 0);
}

TYPED_TEST(NumberField, ZeroOpensAsADigitWithoutBlankZero) {
  FieldSettings.BlankZero = false;
  TypeParam value = 0;
  ASSERT_TRUE(this->Read(value, 0, 10));
  EXPECT_EQ(this->FieldText(5), this->Picture("0", 5));
}

TYPED_TEST(NumberField, AnEmptyEntryEndsTheFieldWhenAllowed) {
  TypeParam value = 7;
  this->Type({k::AltD, k::Enter});
  ASSERT_FALSE(this->Read(value, 1, 40));
  EXPECT_EQ(value, 7);
  EXPECT_EQ(this->T.Beeps(), 0);
}

TYPED_TEST(NumberField, AnEmptyEntryIsAnInvalidNumberWhenNotAllowed) {
  FieldSettings.AllowEmpty = false;
  TypeParam value = 7;
  this->Type({k::AltD, k::Enter});
  ASSERT_TRUE(this->Read(value, 1, 40));
  EXPECT_EQ(this->MessageLine(), this->Line(InvalidText));
  EXPECT_EQ(this->T.Text(21, MessageRow, 40), InvalidText);
  EXPECT_EQ(this->T.Beeps(), 1);
  EXPECT_EQ(value, 7);
}

// Digits past a signed 32-bit integer are not a number at all; below that
// they are only out of range.
TYPED_TEST(NumberField, ConvertsWithinSigned32Bits) {
  const struct {
    std::string Entry;
    bool Invalid;
  } cases[] = {{"2147483647", false}, {"2147483648", true}, {"99999999999", true}, {"00000000000065", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Entry);
    TypeParam value = 1;
    this->Type({k::AltD});
    this->Type(Typed(c.Entry));
    this->Type({k::Enter});
    ASSERT_TRUE(this->Read(value, 1, 40, 14));
    EXPECT_EQ(this->MessageLine(), this->Line(c.Invalid ? InvalidText : RangeText("1", "40")));
    EXPECT_EQ(value, 1);
  }
}

TYPED_TEST(NumberField, LeadingZerosStillMakeTheNumber) {
  TypeParam value = 1;
  this->Type({k::AltD, Key('0'), Key('0'), Key('4'), k::Enter});
  ASSERT_FALSE(this->Read(value, 1, 40));
  EXPECT_EQ(value, 4);
}

TYPED_TEST(NumberField, EscAtAMessagePutsThePresentValueBack) {
  TypeParam value = 7;
  this->Type({k::AltD, Key('0'), k::Enter, k::Esc});
  ASSERT_TRUE(this->Read(value, 1, 40));
  EXPECT_EQ(this->FieldText(5), this->Picture("7", 5));
  EXPECT_EQ(this->T.Row(MessageRow), std::string(80, ' ')) << "the message line was not put back";
}

TYPED_TEST(NumberField, AnotherKeyAtAMessageLeavesTheEntryForCorrection) {
  TypeParam value = 7;
  this->Type({k::AltD, Key('0'), k::Enter, Key('x'), Key('5'), k::Enter});
  ASSERT_FALSE(this->Read(value, 1, 40));
  EXPECT_EQ(value, 5);  // "0" became "05"
  EXPECT_EQ(this->T.Beeps(), 1);
}

TYPED_TEST(NumberField, ARefusedEntryKeepsTheUserInTheFieldWhateverEndedThePass) {
  FieldSettings.ExitKeys = fields::MakeKeySet({screen::KeyEnter, screen::KeyDown});
  TypeParam value = 7;
  this->Type({k::AltD, Key('0'), k::Down, k::Down, k::AltD, Key('9'), k::Down});
  ASSERT_FALSE(this->Read(value, 1, 40));
  EXPECT_EQ(value, 9);
  EXPECT_EQ(fields::LastKey, screen::KeyDown);
  EXPECT_EQ(this->T.Beeps(), 1);
}

TYPED_TEST(NumberField, EscInTheFieldLeavesTheVariable) {
  TypeParam value = 7;
  this->Type({k::AltD, Key('9'), k::Esc});
  ASSERT_FALSE(this->Read(value, 1, 40));
  EXPECT_EQ(value, 7);
  EXPECT_EQ(fields::LastKey, screen::KeyEsc);
  EXPECT_EQ(this->FieldText(5), this->Picture("7", 5));
}

TYPED_TEST(NumberField, EscWithoutEscapeEndsOnlyBeeps) {
  FieldSettings.EscapeEnds = false;
  TypeParam value = 7;
  this->Type({k::Esc, Key('2'), k::Enter});
  ASSERT_FALSE(this->Read(value, 1, 80));
  EXPECT_EQ(value, 72);
  EXPECT_EQ(this->T.Beeps(), 1);
}

// With Esc an exit key but EscapeEnds off, Esc ends the pass but not the
// field: the entry as it was before the pass is checked, here an empty one.
TYPED_TEST(NumberField, EscAsAnExitKeyWithoutEscapeEndsChecksTheEntry) {
  FieldSettings.EscapeEnds = false;
  FieldSettings.AllowEmpty = false;
  FieldSettings.ExitKeys.set(screen::KeyEsc);
  TypeParam value = 0;
  this->Type({Key('2'), k::Esc});
  ASSERT_TRUE(this->Read(value, 0, 10));
  EXPECT_EQ(this->MessageLine(), this->Line(InvalidText));
  EXPECT_EQ(fields::LastKey, screen::KeyEsc);
  EXPECT_EQ(value, 0);
}

TYPED_TEST(NumberField, JustifiedEntriesEndEachPassRightAligned) {
  FieldSettings.JustifyNumbers = true;
  TypeParam value = 7;
  this->Type({k::AltD, Key('0'), k::Enter});
  ASSERT_TRUE(this->Read(value, 1, 40));
  EXPECT_EQ(this->FieldText(5), this->Picture(std::string(4, Pad) + "0", 5));
}

// ---- The program's own calls.

class ProgramCalls : public NumberHelpers {};

TEST_F(ProgramCalls, PageFormatRefusesZeroLinesBelowTheField) {
  FillScreen();
  std::uint8_t lines = 0;
  Type({k::AltD, Key('0'), k::Enter});
  ASSERT_TRUE(test::RunUntilScriptEnds(
      [&] { fields::ReadByteField(4, 9, 2, "Nombre de lignes: ", 0, lines, 1, 20); }));
  EXPECT_EQ(T.Text(4, 9, 20), test::Shown("Nombre de lignes: 0\xFA"));
  const std::string text = RangeText("1", "20");
  EXPECT_EQ(text.size(), 63u);
  EXPECT_EQ(T.Row(10), Line(text));
  EXPECT_EQ(T.Text(1, 10, 9), "        L");
  EXPECT_EQ(T.Attr(1, 10), 0x0C);
  EXPECT_EQ(T.Attr(80, 10), 0x0C);
  EXPECT_EQ(lines, 1);
}

TEST_F(ProgramCalls, TheScreenAfterwardsHoldsOnlyPromptAndField) {
  FillScreen();
  std::uint8_t lines = 0;
  Type({k::AltD, Key('0'), k::Enter, Key(' '), k::AltD, Key('8'), k::Enter});
  ASSERT_FALSE(test::RunUntilScriptEnds(
      [&] { fields::ReadByteField(4, 9, 2, "Nombre de lignes: ", 0, lines, 1, 20); }));
  EXPECT_EQ(lines, 8);
  EXPECT_EQ(ChangedOutside({4, 9, 23, 9}), 0);
}

TEST_F(ProgramCalls, TheSpeedFieldChecksTheRangeOnly) {
  std::uint16_t speed = 1200;
  Type({k::AltD, Key('2'), Key('4'), Key('0'), Key('0'), k::Enter});
  ASSERT_FALSE(test::RunUntilScriptEnds([&] { fields::ReadWordField(50, 11, 4, "", 0, speed, 1200, 4800); }));
  EXPECT_EQ(speed, 2400);
  EXPECT_EQ(T.Beeps(), 0);
}

// ---- The message row.

struct RowCase {
  const char* Name;
  std::uint8_t FieldRow;
  std::uint8_t Setting;  // MessageRow
  int Shown;
};

class MessageRows : public test::FieldTestWithParam<RowCase> {};

TEST_P(MessageRows, FollowMessageRowFor) {
  FieldSettings.MessageRow = GetParam().Setting;
  FillScreen();
  std::uint8_t value = 1;
  Type({k::AltD, Key('0'), k::Enter});
  ASSERT_TRUE(test::RunUntilScriptEnds(
      [&] { fields::ReadByteField(10, GetParam().FieldRow, 2, "", 0, value, 1, 20); }));
  EXPECT_EQ(T.Text(9, GetParam().Shown, 9), "La valeur");
}

TEST_P(MessageRows, PutBackWhatTheyCovered) {
  FieldSettings.MessageRow = GetParam().Setting;
  FillScreen();
  std::uint8_t value = 1;
  Type({k::AltD, Key('0'), k::Enter, Key('x'), k::Esc});
  ASSERT_FALSE(test::RunUntilScriptEnds(
      [&] { fields::ReadByteField(10, GetParam().FieldRow, 2, "", 0, value, 1, 20); }));
  EXPECT_EQ(ChangedOutside({10, GetParam().FieldRow, 11, GetParam().FieldRow}), 0);
}

const RowCase RowCases[] = {
    {"BelowTheField", 9, 0, 10},          {"Row24ShowsOn25", 24, 0, 25}, {"Row25ShowsOn24", 25, 0, 24},
    {"SetRowIsUsed", 9, 3, 3},            {"SetRowOffTheScreenIsIgnored", 9, 30, 10},
};

INSTANTIATE_TEST_SUITE_P(NumericField, MessageRows, ::testing::ValuesIn(RowCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- The messages themselves.

class Messages : public NumberHelpers {};

TEST_F(Messages, InvalidNumberIsCentredInColumns21To60) {
  Type({Key('q')});
  EXPECT_EQ(fields::ShowInvalidNumber(7), 'q');
  ASSERT_TRUE(test::RunUntilScriptEnds([] { fields::ShowInvalidNumber(7); }));
  EXPECT_EQ(T.Row(7), Line(InvalidText));
  EXPECT_EQ(T.Text(21, 7, 40), InvalidText);
  EXPECT_EQ(T.Beeps(), 2);
}

TEST_F(Messages, RangeErrorsOfTheProgramsLimitsAreCentred) {
  const struct {
    const char* Min;
    const char* Max;
    std::size_t Length;
    int FirstColumn;
  } cases[] = {{"1", "20", 63, 9}, {"1", "4", 62, 10}, {"1", "600", 64, 9}, {"1200", "4800", 68, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Max);
    const std::string text = RangeText(c.Min, c.Max);
    EXPECT_EQ(text.size(), c.Length);
    ASSERT_TRUE(test::RunUntilScriptEnds([&] { fields::ShowRangeError(7, c.Min, c.Max); }));
    EXPECT_EQ(T.Text(c.FirstColumn, 7, static_cast<int>(text.size())), test::Shown(text));
    EXPECT_EQ(T.Row(7), Line(text));
  }
}

TEST_F(Messages, ALongRangeErrorIsCutTo80) {
  const std::string min(40, '1');
  const std::string max(40, '2');
  ASSERT_TRUE(test::RunUntilScriptEnds([&] { fields::ShowRangeError(7, min, max); }));
  EXPECT_EQ(T.Row(7), test::Shown(RangeText(min, max).substr(0, 80)));
}

TEST_F(Messages, AreSilentWithoutBeepOnError) {
  FieldSettings.BeepOnError = false;
  Type({Key('q'), Key('q')});
  fields::ShowInvalidNumber(7);
  fields::ShowRangeError(7, "1", "2");
  EXPECT_EQ(T.Beeps(), 0);
}

}  // namespace
