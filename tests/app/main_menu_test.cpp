// SPDX-License-Identifier: MIT
#include "app/main_menu.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "document/text_store.h"
#include "pc/console.h"
#include "support/test_machine.h"

namespace {

using test::Key;
namespace k = test::keys;

class Program : public testing::Test {
 protected:
  // Runs the program on script; returns the exit status, -1 when the
  // script ran out first.
  int Run(std::initializer_list<pc::Keystroke> script) {
    t.Script(script);
    try {
      app::RunProgram();
    } catch (const test::ScriptEnded&) {
      return -1;
    } catch (const test::ProgramEnded& end) {
      Farewell = end.Lines;
      return end.Status;
    }
    return -2;
  }
  test::TestMachine t;
  std::vector<std::string> Farewell;
};

TEST_F(Program, StartsOnChargerWithTheMenuDrawn) {
  EXPECT_EQ(Run({}), -1);
  EXPECT_EQ(app::MenuChoice, app::MenuItem::Load);
  EXPECT_EQ(t.Text(32, 16, 7), "CHARGER");
  EXPECT_EQ(t.Attr(32, 16), 0x0F);
  EXPECT_EQ(t.Text(12, 16, 5), "MENU:");
  EXPECT_EQ(t.Attr(12, 16), 0x5E);
  EXPECT_NE(t.Row(23).find("Utilisez les flèches pour choisir et ◄┘ pour valider."), std::string::npos);
  EXPECT_EQ(document::LinesPerPage, 0);
  EXPECT_EQ(document::FileName, "SANSNOM");
  EXPECT_EQ(document::LinesUsed, 1);
}

TEST_F(Program, QuitAsksAndNoGoesBackToSauver) {
  for (std::uint8_t no : {'n', 'N'}) {
    EXPECT_EQ(Run({k::Left, k::Left, k::Left, k::Enter, Key(no)}), -1);
    EXPECT_EQ(app::MenuChoice, app::MenuItem::Save);
    EXPECT_EQ(t.Attr(53, 16), 0x0F);
  }
}

TEST_F(Program, QuitPromptIsYellowOnRedAtColumn30Row10) {
  EXPECT_EQ(Run({k::Right, k::Right, k::Right, k::Esc}), -1);
  EXPECT_EQ(t.Text(30, 10, 23), "┌─────────────────────┐");
  EXPECT_EQ(t.Text(31, 11, 21), "Quitter QUENDAR ? O/N");
  EXPECT_EQ(t.Attr(31, 11), 0x4E);
}

TEST_F(Program, EveryOtherAnswerEndsWithTheFarewell) {
  for (pc::Keystroke answer : {Key('o'), Key('O'), k::Esc, k::Enter, Key('x'), Key(133)}) {
    EXPECT_EQ(Run({k::Left, k::Left, k::Left, k::Enter, answer}), 0);
    EXPECT_EQ(t.Row(1), "Au revoir !  A bientôt !" + std::string(56, ' '));
    EXPECT_EQ(t.Attr(1, 1), 0x0F);
    for (int row = 2; row <= 25; ++row) ASSERT_EQ(t.Row(row), std::string(80, ' '));
    EXPECT_EQ(t.Machine.Video.Cursor.Row, 2);
    EXPECT_EQ(Farewell, std::vector<std::string>{"Au revoir !  A bient\x93t !"});
  }
}


// Each item run from the bar, and the item that its dialog steers to.
struct PassCase {
  const char* Name;
  app::MenuItem Chosen;
  const char* Keys;  // after the Enter that chooses it; "\r" Enter, "\x1b" Esc
  app::MenuItem Next;
};
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.Name; }

class MenuPass : public testing::TestWithParam<PassCase> {};

TEST_P(MenuPass, TheDialogChoosesTheItemHighlightedNext) {
  const PassCase& c = GetParam();
  test::TestMachine t;
  document::ResetText();
  document::LinesPerPage = 0;
  t.Platform.Disk().Put("TEXTE.ZRT", "1\r\n5\r\n1\r\na\r\n");
  app::MenuChoice = c.Chosen;
  t.Script({k::Enter});
  t.Script(c.Keys);
  ASSERT_FALSE(test::RunUntilScriptEnds(app::MainMenuPass));
  EXPECT_EQ(app::MenuChoice, c.Next);
}

INSTANTIATE_TEST_SUITE_P(
    Items, MenuPass,
    testing::Values(PassCase{"DefineDeclined", app::MenuItem::Define, "n", app::MenuItem::EditText},
                    PassCase{"DefineLeftByEsc", app::MenuItem::Define, "o\x1b", app::MenuItem::Define},
                    PassCase{"DefineCompleted", app::MenuItem::Define, "o1\r\r", app::MenuItem::EditText},
                    PassCase{"EditWithoutAText", app::MenuItem::EditText, "x", app::MenuItem::EditText},
                    PassCase{"LoadDeclined", app::MenuItem::Load, "n", app::MenuItem::Load},
                    PassCase{"LoadMissingFile", app::MenuItem::Load, "oABSENT\rx", app::MenuItem::Load},
                    PassCase{"LoadCompleted", app::MenuItem::Load, "oTEXTE\r", app::MenuItem::EditText},
                    PassCase{"TransmitLeftByEsc", app::MenuItem::Transmit, "\x1b", app::MenuItem::Transmit},
                    PassCase{"SaveWithoutAText", app::MenuItem::Save, "x", app::MenuItem::Save},
                    PassCase{"QuitRefused", app::MenuItem::Quit, "n", app::MenuItem::Save},
                    PassCase{"QuitAccepted", app::MenuItem::Quit, "o", app::MenuItem::Quit}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
