// SPDX-License-Identifier: MIT
#include "screen/key_reader.h"

#include <gtest/gtest.h>

#include "screen/key_codes.h"
#include "support/test_machine.h"

namespace {

struct ScanCase {
  std::uint8_t Scan;
  std::uint8_t Code;  // 0: dropped
};

TEST(KeyReader, ExtendedKeysGiveTheirCodes) {
  const ScanCase cases[] = {
      {59, 187}, {68, 196},             // F1, F10
      {84, 212}, {94, 222}, {104, 232},  // Shift-, Ctrl-, Alt-F1
      {115, 243}, {116, 244}, {119, 247},  // Ctrl-Left, Ctrl-Right, Ctrl-Home
      {15, 143}, {137, 143},            // Shift-Tab and Ctrl-F11 alike
      {117, 245}, {32, 160},            // Ctrl-End, Alt-D
      {71, 199}, {72, 200}, {73, 201}, {75, 203}, {77, 205}, {79, 207}, {80, 208}, {81, 209}, {82, 210}, {83, 211},
      {128, 134}, {140, 146},           // the second range
      {1, 0}, {14, 0}, {26, 0}, {29, 0}, {39, 0}, {43, 0}, {51, 0}, {58, 0}, {69, 0}, {74, 0}, {76, 0}, {78, 0},
      {141, 0}, {255, 0},
  };
  for (const ScanCase& c : cases) EXPECT_EQ(screen::ExtendedKeyCode(c.Scan), c.Code) << "scan " << int(c.Scan);
}

TEST(KeyReader, CharactersComeBackAsThemselvesAndDroppedKeysAreSkipped) {
  test::TestMachine t;
  t.Script({test::Ext(1), test::Ext(141), test::Key(130), test::Ext(59)});
  EXPECT_EQ(screen::NextKey(), 130);  // é, the same code as the mouse moving left
  EXPECT_EQ(screen::NextKey(), screen::KeyF1);
}

class MouseReader : public testing::Test {
 protected:
  MouseReader() {
    t.Machine.Mouse.Install(true);
    screen::KeyReaderStart();
  }
  // Runs NextKey after the mouse did what act does once the reader waits.
  template <typename Act>
  std::uint8_t After(Act act) {
    // The reader centres the pointer first; the first wait is where the
    // device moves.
    t.Platform.OnWait = [this, act]() mutable {
      act(t.Machine.Mouse);
      t.Platform.OnWait = nullptr;
      return true;
    };
    return screen::NextKey();
  }
  test::TestMachine t;
};

TEST_F(MouseReader, MovementsBeyondTheThresholdGiveDirectionCodes) {
  ASSERT_TRUE(screen::MousePresent);
  EXPECT_EQ(After([](pc::MouseDriver& m) { m.MoveBy(0, 2); }), screen::KeyMouseDown);
  EXPECT_EQ(After([](pc::MouseDriver& m) { m.MoveBy(0, -2); }), screen::KeyMouseUp);
  EXPECT_EQ(After([](pc::MouseDriver& m) { m.MoveBy(2, 0); }), screen::KeyMouseRight);
  EXPECT_EQ(After([](pc::MouseDriver& m) { m.MoveBy(-2, 1); }), screen::KeyMouseLeft);
}

TEST_F(MouseReader, SmallMovementsAreNoKey) {
  t.Script({test::Key('k')});
  EXPECT_EQ(After([](pc::MouseDriver& m) { m.MoveBy(1, 1); }), 'k');
}

TEST_F(MouseReader, ClicksWaitForTheButtonToSettle) {
  std::uint64_t before = t.Platform.Clock;
  EXPECT_EQ(After([](pc::MouseDriver& m) {
              m.SetButton(pc::MouseButton::Left, true);
              m.SetButton(pc::MouseButton::Left, false);
            }),
            screen::KeyLeftClick);
  EXPECT_GE(t.Platform.Clock - before, 200u);
  EXPECT_EQ(After([](pc::MouseDriver& m) { m.SetButton(pc::MouseButton::Right, true); }), screen::KeyRightClick);
}

TEST_F(MouseReader, BothButtonsTogetherAreNothingAndAMoveReplacesAClick) {
  t.Script({test::Key('k')});
  EXPECT_EQ(After([](pc::MouseDriver& m) {
              m.SetButton(pc::MouseButton::Left, true);
              m.SetButton(pc::MouseButton::Right, true);
            }),
            'k');
  EXPECT_EQ(After([](pc::MouseDriver& m) {
              m.SetButton(pc::MouseButton::Left, false);
              m.SetButton(pc::MouseButton::Left, true);
              m.MoveBy(3, 0);
            }),
            screen::KeyMouseRight);
}

TEST_F(MouseReader, AClickMadeBeforeTheReaderIsSeen) {
  t.Machine.Mouse.SetButton(pc::MouseButton::Right, true);
  t.Machine.Mouse.SetButton(pc::MouseButton::Right, false);
  EXPECT_EQ(screen::NextKey(), screen::KeyRightClick);
}

TEST_F(MouseReader, AMoveReplacesAClickAfterTheClicksWait) {
  const std::uint64_t before = t.Platform.Clock;
  EXPECT_EQ(After([](pc::MouseDriver& m) {
              m.SetButton(pc::MouseButton::Left, true);
              m.MoveBy(0, 3);
            }),
            screen::KeyMouseDown);
  EXPECT_GE(t.Platform.Clock - before, 200u);
}

TEST(KeyReader, NoMouseWithoutADriver) {
  test::TestMachine t;
  EXPECT_FALSE(screen::MousePresent);
}

}  // namespace
