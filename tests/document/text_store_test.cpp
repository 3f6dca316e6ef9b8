// SPDX-License-Identifier: MIT
#include "document/text_store.h"

#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace {

// The store is global, so values set here outlast the test. LinesUsed and FileName are the
// caller's to reset.
TEST(TextStore, ResetEmptiesTheTextButNotTheCountOrTheName) {
  document::TextLines[1] = "a";
  document::TextLines[600] = "z";
  document::LinesPerPage = 3;
  document::LineLengths[20] = 7;
  document::LinesUsed = 42;
  document::FileName = "KEEP";
  document::ResetText();
  for (int n = 1; n <= document::MaxLines; ++n) ASSERT_TRUE(document::TextLines[n].empty()) << n;
  EXPECT_EQ(document::LinesPerPage, 20);
  for (int p = 1; p <= 20; ++p) EXPECT_EQ(document::LineLengths[p], 25);
  EXPECT_EQ(document::LinesUsed, 42);
  EXPECT_EQ(document::FileName, "KEEP");
}

TEST(TextStore, PageArithmetic) {
  document::LinesPerPage = 7;
  EXPECT_EQ(document::LineAt(85, 7), 595);
  EXPECT_EQ(document::WholePages(600), 602);
  document::LinesPerPage = 20;
  EXPECT_EQ(document::WholePages(45), 60);
  EXPECT_EQ(document::WholePages(40), 40);
}

}  // namespace
