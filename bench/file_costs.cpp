// CPU cost of saving and loading a full text of 600 lines through the
// dialogs, as the user runs them, on the test machine's disk.
#include <benchmark/benchmark.h>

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

BENCHMARK(SaveText600)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadText600)->Unit(benchmark::kMicrosecond);

}  // namespace
