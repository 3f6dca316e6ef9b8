// SPDX-License-Identifier: MIT
// The fuzz targets' seeds and the inputs that once broke the program, run
// through the same checks as the fuzz targets; and those checks themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "document/text_store.h"
#include "fuzz/input_parser_harness.h"
#include "fuzz/serial_receive_harness.h"
#include "fuzz/text_file_harness.h"
#include "support/reference_table.h"
#include "support/store_invariants.h"

namespace {

namespace fs = std::filesystem;

using Check = std::optional<std::string> (*)(const std::uint8_t*, std::size_t);

struct Target {
  const char* Name;
  Check Run;
};

const Target Targets[] = {
    {"input_parser", fuzz::CheckInputParser},
    {"text_file", fuzz::CheckTextFile},
    {"text_file", fuzz::CheckTextFileOnDisk},
    {"text_reader", fuzz::CheckTextReader},
    {"serial_receive", fuzz::CheckSerialReceive},
};

const fs::path FuzzDir = QUENDAR_FUZZ_DIR;

// The files of a folder, sorted; none when it is not there.
std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsTarget(const std::string& name) {
  return std::any_of(std::begin(Targets), std::end(Targets), [&](const Target& t) { return name == t.Name; });
}

TEST(FuzzReplay, EveryFolderNamesATarget) {
  for (const char* kind : {"corpus", "regressions"}) {
    ASSERT_TRUE(fs::is_directory(FuzzDir / kind)) << FuzzDir / kind;
    for (const auto& entry : fs::directory_iterator(FuzzDir / kind))
      if (entry.is_directory()) {
        EXPECT_TRUE(IsTarget(entry.path().filename().string())) << entry.path();
      }
  }
}

TEST(FuzzReplay, SeedsAndRegressionsPassTheChecks) {
  for (const Target& target : Targets) {
    const std::vector<fs::path> seeds = FilesIn(FuzzDir / "corpus" / target.Name);
    EXPECT_FALSE(seeds.empty()) << "no seeds for " << target.Name;
    std::vector<fs::path> files = seeds;
    const std::vector<fs::path> regressions = FilesIn(FuzzDir / "regressions" / target.Name);
    files.insert(files.end(), regressions.begin(), regressions.end());
    for (const fs::path& file : files) {
      const std::string bytes = Bytes(file);
      const auto problem = target.Run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      EXPECT_EQ(problem, std::nullopt) << file;
    }
  }
}

TEST(FuzzChecks, EventsThatNoTerminalKeyMakesAreCaught) {
  using host::MouseReport;
  struct Case {
    host::InputEvent Event;
    bool Plausible;
  };
  const Case cases[] = {
      {pc::Keystroke{0, 72}, true},    {pc::Keystroke{0, 3}, true},     {pc::Keystroke{'a', 30}, true},
      {pc::Keystroke{130, 0}, true},   {pc::Keystroke{13, 28}, true},   {pc::Keystroke{0, 0}, false},
      {pc::Keystroke{0, 2}, false},    {pc::Keystroke{0, 166}, false},  {pc::Keystroke{'a', 0}, false},
      {pc::Keystroke{'a', 72}, false}, {pc::Keystroke{10, 28}, false},  {pc::Keystroke{127, 14}, false},
      {pc::Keystroke{130, 30}, false},
      {MouseReport{MouseReport::Action::Press, pc::MouseButton::Left, 1, 1}, true},
      {MouseReport{MouseReport::Action::Move, pc::MouseButton::Left, -32, 65535}, true},
      {MouseReport{MouseReport::Action::Move, pc::MouseButton::Left, -33, 1}, false},
      {MouseReport{MouseReport::Action::Move, pc::MouseButton::Left, 1, 65536}, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(!fuzz::EventProblem(cases[i].Event).has_value(), cases[i].Plausible) << "case " << i;
}

TEST(FuzzChecks, ExtendedScanCodesAreThoseOfTheReferenceTable) {
  const auto rows = test::ReadReferenceTable("bios-scan-codes.tsv");
  fuzz::ScanSet expected;
  expected.set(3);  // Ctrl-2, which the table does not list
  for (const test::TableRow& row : rows)
    for (std::size_t column = 1; column < row.size(); ++column)
      if (row[column] != "-") expected.set(static_cast<std::size_t>(std::stoi(row[column])));
  EXPECT_EQ(fuzz::ExtendedScans(), expected);
}

TEST(FuzzChecks, AStoreOutsideItsRulesIsCaught) {
  using namespace document;
  struct Case {
    const char* Name;
    void (*Break)();
  };
  const Case cases[] = {
      {"21 lines a page", [] { LinesPerPage = 21; }},
      {"601 lines used", [] { LinesUsed = 601; }},
      {"a length of 0", [] { LineLengths[3] = 0; }},
      {"a length of 41", [] { LineLengths[20] = 41; }},
      {"a line of 81", [] { TextLines[600] = std::string(81, 'x'); }},
  };
  for (const Case& c : cases) {
    ResetText();
    LinesUsed = MaxLines;
    TextLines[1] = std::string(LineCapacity, 'x');
    ASSERT_EQ(test::StoreProblem(), std::nullopt) << "before " << c.Name;
    c.Break();
    EXPECT_NE(test::StoreProblem(), std::nullopt) << c.Name;
  }
  ResetText();
  LinesPerPage = 2;
  LineLengths[3] = 0;  // past the page: not a position in use
  EXPECT_EQ(test::StoreProblem(), std::nullopt);
}

}  // namespace
