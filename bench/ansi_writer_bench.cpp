// SPDX-License-Identifier: MIT
// What the terminal writer sends: the whole main menu as a first frame, and
// one changed cell afterwards.
#include <benchmark/benchmark.h>

#include "app/main_menu.h"
#include "host/terminal/ansi_writer.h"
#include "support/test_machine.h"

namespace {

// The main menu's screen, as the program draws it.
pc::VideoMemory MainMenuScreen() {
  test::TestMachine t;
  test::RunUntilScriptEnds([] { app::MainMenuPass(); });
  return t.Machine.Video;
}

void BM_FullFrame(benchmark::State& state) {
  const pc::VideoMemory screen = MainMenuScreen();
  std::size_t bytes = 0;
  for (auto _ : state) {
    host::AnsiWriter writer;
    bytes = writer.Update(screen).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FullFrame);

void BM_OneCellChange(benchmark::State& state) {
  pc::VideoMemory screen = MainMenuScreen();
  host::AnsiWriter writer;
  writer.Update(screen);
  std::size_t bytes = 0;
  std::uint8_t ch = 'a';
  for (auto _ : state) {
    screen.Put(41, 12, pc::Cell{ch, 0x1E});
    ch = ch == 'z' ? 'a' : static_cast<std::uint8_t>(ch + 1);
    bytes = writer.Update(screen).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OneCellChange);

}  // namespace
