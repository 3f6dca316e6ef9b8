// SPDX-License-Identifier: MIT
#include "tools/videotex_view.h"

#include <gtest/gtest.h>

namespace {

TEST(VideotexView, NeedsATerminalOf42By27) {
  EXPECT_EQ(tools::ViewRefusal(true, 42, 27), "");
  EXPECT_EQ(tools::ViewRefusal(true, 41, 27), "the terminal is 41 x 27, the videotex screen needs 42 x 27");
  EXPECT_EQ(tools::ViewRefusal(true, 80, 26), "the terminal is 80 x 26, the videotex screen needs 42 x 27");
  EXPECT_EQ(tools::ViewRefusal(false, 80, 30), "standard output is not a terminal");
}

// The first update clears the terminal and draws every row; later ones
// only the rows that changed, and a new connection starts again clean.
TEST(VideotexView, UpdatesRedrawOnlyTheRowsThatChanged) {
  tools::VideotexView view;
  view.Listening = "127.0.0.1:3615";
  view.Width = 80;
  const std::string first = tools::ViewUpdate(view);
  EXPECT_TRUE(first.starts_with("\x1b[H\x1b[2J\x1b[1;1H┌")) << first;
  EXPECT_NE(first.find("\x1b[27;1H127.0.0.1:3615 | waiting | 0 bytes | 0 lines | last byte -\x1b[K"),
            std::string::npos);
  serial::TakeVideotex(view.Screen, "\x19\x42" "et\x19\x42");
  EXPECT_EQ(tools::ViewUpdate(view), "\x1b[2;1H│ét" + std::string(38, ' ') + "│\x1b[K\x1b[2;4H");
  serial::TakeVideotex(view.Screen, "e");
  EXPECT_EQ(tools::ViewUpdate(view), "\x1b[2;1H│été" + std::string(37, ' ') + "│\x1b[K\x1b[2;5H");
  tools::ViewConnected(view, "from 127.0.0.1:40000");
  const std::string again = tools::ViewUpdate(view);
  EXPECT_TRUE(again.starts_with("\x1b[H\x1b[2J")) << again;
  EXPECT_EQ(tools::ViewLines(view)[1], "│" + std::string(40, ' ') + "│");
}

TEST(VideotexView, TheStatusLineKeepsToOneRow) {
  tools::VideotexView view;
  view.Listening = "127.0.0.1:3615";
  view.Connection = "from 127.0.0.1:40000";
  view.Width = 42;
  EXPECT_EQ(tools::ViewLines(view).back(), "127.0.0.1:3615 | from 127.0.0.1:40000 | 0 ");
}

}  // namespace
