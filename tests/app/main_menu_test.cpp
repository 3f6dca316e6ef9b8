#include "app/main_menu.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(app::MenuChoice, 3);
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
    EXPECT_EQ(app::MenuChoice, 5);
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

}  // namespace
