// SPDX-License-Identifier: MIT
#include "tools/videotex_view.h"

#include <gtest/gtest.h>

namespace {

TEST(VideotexView, NeedsATerminalOf42By27) {
  EXPECT_EQ(tools::ViewRefusal(true, 42, 27), "");
  EXPECT_EQ(tools::ViewRefusal(true, 41, 27), "le terminal fait 41 × 27, l'écran vidéotex demande 42 × 27");
  EXPECT_EQ(tools::ViewRefusal(true, 80, 26), "le terminal fait 80 × 26, l'écran vidéotex demande 42 × 27");
  EXPECT_EQ(tools::ViewRefusal(false, 80, 30), "la sortie standard n'est pas un terminal");
}

// The first update clears the terminal and draws every row; later ones
// only the rows that changed, and a new connection starts again clean.
TEST(VideotexView, UpdatesRedrawOnlyTheRowsThatChanged) {
  tools::VideotexView view;
  view.Listening = "127.0.0.1:3615";
  view.Width = 80;
  const std::string first = tools::ViewUpdate(view);
  EXPECT_TRUE(first.starts_with("\x1b[H\x1b[2J\x1b[1;1H┌")) << first;
  EXPECT_NE(first.find("\x1b[27;1H127.0.0.1:3615 | en attente | 0 octets | 0 lignes | dernier octet -\x1b[K"),
            std::string::npos);
  serial::TakeVideotex(view.Screen, "\x19\x42" "et\x19\x42");
  EXPECT_EQ(tools::ViewUpdate(view), "\x1b[2;1H│ét" + std::string(38, ' ') + "│\x1b[K\x1b[2;4H");
  serial::TakeVideotex(view.Screen, "e");
  EXPECT_EQ(tools::ViewUpdate(view), "\x1b[2;1H│été" + std::string(37, ' ') + "│\x1b[K\x1b[2;5H");
  tools::ViewConnected(view, "connexion de 127.0.0.1:40000");
  const std::string again = tools::ViewUpdate(view);
  EXPECT_TRUE(again.starts_with("\x1b[H\x1b[2J")) << again;
  EXPECT_EQ(tools::ViewLines(view)[1], "│" + std::string(40, ' ') + "│");
}

TEST(VideotexView, TheStatusLineKeepsToOneRowWithTheCountsFirstWhereNarrow) {
  tools::VideotexView view;
  view.Listening = "127.0.0.1:3615";
  view.Connection = "connexion de 127.0.0.1:49770";
  view.Width = tools::ViewColumns;
  EXPECT_EQ(tools::ViewLines(view).back(), "127.0.0.1:3615 | connexion de 127.0.0.1:49")
      << "where it listens and who came, until bytes arrive";
  view.Bytes = 1234;
  view.Lines = 60;
  view.LastByteAt = "18:12:03.456";
  EXPECT_EQ(tools::ViewLines(view).back(), "1234 octets, 60 lignes, 18:12:03 | connexi");
  view.Connection = "terminée";
  EXPECT_EQ(tools::ViewLines(view).back(), "1234 octets, 60 lignes, 18:12:03 | terminé") << "cut by characters, not bytes";
  view.Width = 120;
  EXPECT_EQ(tools::ViewLines(view).back(),
            "127.0.0.1:3615 | terminée | 1234 octets | 60 lignes | dernier octet 18:12:03.456");
}

}  // namespace
