// SPDX-License-Identifier: MIT
#include "document/reset_confirmation.h"

#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace {

// The table holds two keys easily mistaken for agreement: Enter and the digit 0 must both refuse,
// while a small o counts as O.
TEST(ResetConfirmation, ConfirmResetAgreesOnlyToO) {
  const std::pair<pc::Keystroke, bool> cases[] = {
      {test::Key('O'), true}, {test::Key('o'), true}, {test::Key('N'), false},
      {test::keys::Esc, false}, {test::keys::Enter, false}, {test::Key('0'), false},
  };
  for (auto [key, agreed] : cases) {
    test::TestMachine t;
    t.Script({key});
    EXPECT_EQ(document::ConfirmReset(), agreed) << int(key.Char);
    EXPECT_NE(t.Row(23).find("Tapez sur 'O' si vous acceptez de perdre le texte en mémoire."), std::string::npos);
  }
}

TEST(ResetConfirmation, ConfirmResetAsksInABoxAtColumn30Row10) {
  test::TestMachine t;
  // With no keys scripted, ConfirmReset is still waiting when the script runs out, so the box is
  // read while open.
  ASSERT_TRUE(test::RunUntilScriptEnds([] { document::ConfirmReset(); }));
  EXPECT_EQ(t.Text(31, 11, 19), "Remise à zéro ? O/N");
  EXPECT_EQ(t.Attr(31, 11), 0x4E);
}

}  // namespace
