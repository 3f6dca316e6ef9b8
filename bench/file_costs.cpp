// SPDX-License-Identifier: MIT
// CPU cost of saving and loading a full text of 600 lines through the
// dialogs, as the user runs them, on the test machine's disk; and how long
// CHARGER takes to refuse what never ends.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/main_menu.h"
#include "document/file_dialogs.h"
#include "document/text_store.h"
#include "support/test_machine.h"

namespace {

void FillStore() {
  document::ResetText();
  for (int p = 1; p <= document::MaxLinesPerPage; ++p) document::LineLengths[p] = document::MaxLineLength;
  for (int n = 1; n <= document::MaxLines; ++n)
    document::TextLines[n] = "Ligne " + std::to_string(n) + " : \x82t\x82, \x85 bient\x93t, o\x97 ?" +
                             std::string(12, '.');
  document::LinesUsed = document::MaxLines;
}

void Save(test::TestMachine& t) {
  t.Script("BENCH");
  t.Script({test::keys::Enter, test::keys::Enter});
  document::SaveText();
}

void SaveText600(benchmark::State& state) {
  test::TestMachine t;
  FillStore();
  for (auto _ : state) Save(t);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(t.Platform.Disk().Get("BENCH.ZRT").size()));
}

void LoadText600(benchmark::State& state) {
  test::TestMachine t;
  FillStore();
  Save(t);
  for (auto _ : state) {
    t.Script("OBENCH");
    t.Script({test::keys::Enter});
    document::LoadText();
    if (document::LinesUsed != document::MaxLines) state.SkipWithError("the file did not load");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(t.Platform.Disk().Get("BENCH.ZRT").size()));
}

// A 2 GB file of nothing (sparse) and /dev/zero behind a link: the one is
// read up to the bound, the other refused at the open.
void RefuseEndlessFile(benchmark::State& state) {
  test::TestMachine t;
  const std::string directory = t.Platform.Disk().Directory.Path;
  t.Platform.Disk().Put("SPARSE.ZRT", "");
  std::filesystem::resize_file(directory + "/SPARSE.ZRT", std::uintmax_t{2} << 30);
  std::filesystem::create_symlink("/dev/zero", directory + "/ZERO.ZRT");
  const std::string name = state.range(0) == 0 ? "SPARSE" : "ZERO";
  for (auto _ : state) {
    t.Script("O" + name);
    t.Script({test::keys::Enter, test::keys::Esc});
    if (document::LoadText()) state.SkipWithError("the file was taken");
  }
  state.SetLabel(name == "SPARSE" ? "2 GB sparse file" : "link to /dev/zero");
}

BENCHMARK(SaveText600)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadText600)->Unit(benchmark::kMicrosecond);
BENCHMARK(RefuseEndlessFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
