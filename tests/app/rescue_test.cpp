#include "app/rescue.h"

#include <gtest/gtest.h>

#include "app/main_menu.h"
#include "document/text_store.h"
#include "fields/line_field.h"
#include "pc/exit_chain.h"
#include "support/test_disk.h"
#include "support/test_machine.h"

namespace {

class Rescue : public testing::Test {
 protected:
  Rescue() {
    document::ResetText();
    document::LinesPerPage = 2;
    document::LinesUsed = 3;
    document::MarkTextKept();
  }
  // Ends the program the way given and returns the lines left to show.
  std::vector<std::string> End(bool fromOutside) {
    try {
      if (fromOutside) pc::Stop(129);
      pc::Halt(0);
    } catch (const test::ProgramEnded& end) {
      return end.Lines;
    }
    return {"did not end"};
  }
  test::TestDisk& Disk() { return t.Platform.Disk(); }
  test::TestMachine t;
};

TEST_F(Rescue, AChangedTextIsWrittenWhenStoppedFromOutside) {
  document::TextLines[1] = "\x82t\x82";
  EXPECT_EQ(End(true), std::vector<std::string>{"QUENDAR : le texte non sauvegard\x82 a \x82t\x82 \x82" "crit dans SECOURS.ZRT."});
  // Whole pages of the lines used, as the save would write them.
  EXPECT_EQ(Disk().Get("SECOURS.ZRT"), "2\r\n25\r\n25\r\n4\r\n\x82t\x82\r\n\r\n\r\n\r\n");
}

TEST_F(Rescue, TheFirstFreeNameIsTakenAndNoFileIsOverwritten) {
  document::TextLines[2] = "b";
  Disk().Put("SECOURS.ZRT", "old");
  Disk().Put("secours1.zrt", "old too");
  End(true);
  EXPECT_EQ(Disk().Get("SECOURS.ZRT"), "old");
  EXPECT_EQ(Disk().Get("secours1.zrt"), "old too");
  EXPECT_TRUE(Disk().Has("SECOURS2.ZRT"));
}

TEST_F(Rescue, WhenEveryNameIsTakenItSaysSo) {
  document::TextLines[2] = "b";
  for (const char* name : {"SECOURS.ZRT", "SECOURS1.ZRT", "SECOURS2.ZRT", "SECOURS3.ZRT", "SECOURS4.ZRT",
                           "SECOURS5.ZRT", "SECOURS6.ZRT", "SECOURS7.ZRT", "SECOURS8.ZRT", "SECOURS9.ZRT"})
    Disk().Put(name, "x");
  const std::vector<std::string> lines = End(true);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("est perdu"), std::string::npos);
}

TEST_F(Rescue, NothingIsWrittenForAnUnchangedTextOrAnOrdinaryEnd) {
  EXPECT_TRUE(End(true).empty());
  document::TextLines[1] = "typed";
  EXPECT_TRUE(End(false).empty());
  EXPECT_TRUE(Disk().Names().empty());
}

TEST_F(Rescue, AFailedWriteIsReportedAndLeavesNoFile) {
  document::TextLines[1] = "typed";
  t.Platform.Disk().Faults.WriteFault = {1, 101};
  const std::vector<std::string> lines = End(true);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("(Erreur E/S #101)"), std::string::npos);
  EXPECT_TRUE(Disk().Names().empty());
}

TEST_F(Rescue, TheLineBeingTypedIsKeptToo) {
  // The terminal hangs up while "ab" is typed into line 2.
  t.Platform.OnWait = [this] {
    if (t.Platform.Script.empty()) {
      t.Platform.OnWait = nullptr;
      pc::Stop(129);
    }
    t.Machine.Keys.Push(t.Platform.Script.front());
    t.Platform.Script.pop_front();
    return true;
  };
  t.Script("ab");
  try {
    fields::ReadTextField(16, 4, 25, "", 0, document::TextLines[2]);
  } catch (const test::ProgramEnded&) {
  }
  EXPECT_EQ(Disk().Get("SECOURS.ZRT"), "2\r\n25\r\n25\r\n4\r\n\r\nab\r\n\r\n\r\n");
}

}  // namespace
