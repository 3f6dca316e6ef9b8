// SPDX-License-Identifier: MIT
#include "pc/console.h"

#include <gtest/gtest.h>

#include "pc/exit_chain.h"
#include "support/test_machine.h"

namespace {

TEST(Console, ColoursFollowTheBlinkAndModuloRules) {
  test::TestMachine t;
  pc::SetForeground(142);
  pc::SetBackground(12);
  EXPECT_EQ(t.Machine.TextAttr, 0x80 | (4 << 4) | 14);
  pc::SetForeground(15);
  EXPECT_EQ(t.Machine.TextAttr, (4 << 4) | 15);
}

TEST(Console, WritingWrapsAtColumn80AndScrollsAtRow25) {
  test::TestMachine t;
  pc::ClearScreen();
  pc::GotoXY(1, 1);
  pc::WriteText("top");
  pc::GotoXY(79, 25);
  pc::WriteText("abc");
  // "ab" filled row 25, the wrap scrolled everything up one row.
  EXPECT_EQ(t.Text(1, 24, 3), std::string(" ") + "  ");
  EXPECT_EQ(t.Text(79, 24, 2), "ab");
  EXPECT_EQ(t.Text(1, 25, 1), "c");
  EXPECT_EQ(pc::WhereX(), 2);
  EXPECT_EQ(t.Machine.Video.Cursor.Row, 25);
  pc::GotoXY(1, 1);
  EXPECT_EQ(t.Text(1, 1, 3), "   ");  // "top" scrolled off the screen
}

TEST(Console, NumbersAreRightAligned) {
  test::TestMachine t;
  pc::ClearScreen();
  pc::WriteNumber(7, 3);
  pc::WriteNumber(12345, 2);
  EXPECT_EQ(t.Text(1, 1, 8), "  712345");
}

TEST(Console, ExtendedKeysReadAsZeroThenScanCode) {
  test::TestMachine t;
  t.Press(test::keys::F1);
  t.Press(test::Key('a'));
  EXPECT_TRUE(pc::KeyPressed());
  EXPECT_EQ(pc::ReadKey(), 0);
  EXPECT_EQ(pc::ReadKey(), 59);
  EXPECT_EQ(pc::ReadKey(), 'a');
  EXPECT_FALSE(pc::KeyPressed());
}

TEST(Console, DelayMovesTheVirtualClock) {
  test::TestMachine t;
  pc::Delay(1000);
  EXPECT_EQ(t.Platform.Clock, 1000u);
}

// The chain runs last-registered first, each handler handing on to the one
// it saved.
pc::ExitHandler SavedA = nullptr;
pc::ExitHandler SavedB = nullptr;
std::string Order;
void HandlerA() { Order += 'A'; pc::SetExitHandler(SavedA); }
void HandlerB() { Order += 'B'; pc::SetExitHandler(SavedB); }

TEST(ExitChain, LastRegisteredRunsFirstAndHandsOn) {
  test::TestMachine t;
  Order.clear();
  SavedA = pc::GetExitHandler();
  pc::SetExitHandler(HandlerA);
  SavedB = pc::GetExitHandler();
  pc::SetExitHandler(HandlerB);
  try {
    pc::Halt(3);
    FAIL() << "Halt returned";
  } catch (const test::ProgramEnded& end) {
    EXPECT_EQ(end.Status, 3);
  }
  EXPECT_EQ(Order, "BA");
}

// What runs after a machine is gone (a fatal end, an exception's way out)
// finds no machine rather than its remains.
TEST(ExitChain, AMachineThatIsGoneIsNoLongerCurrent) {
  test::TestPlatform platform;
  Order.clear();
  {
    pc::Machine machine(platform);
    pc::SetCurrent(&machine);
    pc::SetExitHandler(HandlerA);
  }
  EXPECT_FALSE(pc::HasCurrent());
  pc::RunExitChain();
  EXPECT_EQ(Order, "");
}

}  // namespace
