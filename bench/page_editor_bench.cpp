// SPDX-License-Identifier: MIT
// Typing in the page editor: CPU per keystroke, and the bytes that the
// terminal writer sends after each key, on the test machine with the real
// writer behind the screen.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <string_view>

#include "app/main_menu.h"
#include "document/page_editor.h"
#include "document/text_store.h"
#include "host/terminal/ansi_writer.h"
#include "support/test_machine.h"

namespace {

constexpr std::string_view TypedLine = "Bonjour \x85 tous, \x82t\x82 comme hiver";

// Each frame's bytes go to the key handed over last: what the terminal
// receives because of that key.
class WriterPlatform : public test::TestPlatform {
 public:
  void Wait(pc::Machine& machine, std::uint64_t deadlineMs) override {
    const pc::Keystroke next = Script.empty() ? pc::Keystroke{} : Script.front();
    const std::size_t before = Script.size();
    TestPlatform::Wait(machine, deadlineMs);
    if (Script.size() < before) LastHanded = next;
  }
  void Present(const pc::VideoMemory& video) override {
    const std::size_t bytes = Writer.Update(video).size();
    if (LastHanded.Char >= ' ') {
      CharacterBytes += bytes;
      ++Characters;
    } else if (LastHanded == test::keys::Enter) {
      EnterBytes += bytes;
      ++Enters;
    }
  }

  host::AnsiWriter Writer;
  pc::Keystroke LastHanded{};
  std::uint64_t CharacterBytes = 0, Characters = 0, EnterBytes = 0, Enters = 0;
};

// lines typed lines, each ended by Enter, then Ctrl-End.
std::deque<pc::Keystroke> TypingScript(int lines) {
  std::deque<pc::Keystroke> script;
  for (int n = 0; n < lines; ++n) {
    for (char c : TypedLine) script.push_back(test::Key(static_cast<std::uint8_t>(c)));
    script.push_back(test::keys::Enter);
  }
  script.push_back(test::keys::CtrlEnd);
  return script;
}

void BM_TypingInThePageEditor(benchmark::State& state) {
  WriterPlatform platform;
  pc::Machine machine(platform);
  pc::SetCurrent(&machine);
  app::StartModules();
  const std::deque<pc::Keystroke> script = TypingScript(static_cast<int>(state.range(0)));
  double keys = 0;
  for (auto _ : state) {
    document::ResetText();
    platform.Script = script;
    platform.Writer.Invalidate();
    document::EditText();
    keys += static_cast<double>(script.size());
  }
  state.counters["time/key"] = benchmark::Counter(keys, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["bytes/char"] = static_cast<double>(platform.CharacterBytes) / static_cast<double>(platform.Characters);
  state.counters["bytes/Enter"] = static_cast<double>(platform.EnterBytes) / static_cast<double>(platform.Enters);
  pc::SetCurrent(nullptr);
}

// 20 lines stay on the first page; 100 turn four pages.
BENCHMARK(BM_TypingInThePageEditor)->Arg(20)->Arg(100);

}  // namespace
