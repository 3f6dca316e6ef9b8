#include "app/main_menu.h"

#include <gtest/gtest.h>

#include "app/frames.h"
#include "document/text_store.h"
#include "pc/console.h"
#include "support/test_machine.h"

namespace {

using test::Key;
namespace k = test::keys;

TEST(Frames, WriteCentredStartsAtFortyLessHalfTheLength) {
  test::TestMachine t;
  const std::pair<int, int> cases[] = {{52, 14}, {15, 32}, {5, 37}, {4, 38}, {0, 40}};
  for (auto [length, column] : cases) {
    pc::ClearScreen();
    app::WriteCentred(5, std::string(length, 'x'));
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
  app::ShowInfoLine("abc");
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
  app::DrawHeader("MENU PRINCIPAL");
  EXPECT_EQ(t.Text(1, 2, 3), " ║ ");
  EXPECT_NE(t.Row(2).find("QUENDAR : Rédaction de textes pour Tavrin en différé"), std::string::npos);
  EXPECT_EQ(t.Text(14, 2, 7), "QUENDAR");
  EXPECT_EQ(t.Text(33, 3, 14), "MENU PRINCIPAL");
  EXPECT_EQ(t.Attr(33, 3), 0x4F);
  EXPECT_EQ(t.Attr(10, 10) >> 4, 2);
  EXPECT_EQ(t.Machine.TextAttr, 0x4F);
}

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
