// SPDX-License-Identifier: MIT
#include "fuzz/input_parser_harness.h"

#include <algorithm>
#include <sstream>
#include <string_view>
#include <vector>

#include "fuzz/splitter.h"
#include "pc/platform.h"

namespace fuzz {
namespace {

using host::InputEvent;
using host::InputParser;
using host::MouseReport;

std::string Describe(const InputEvent& event) {
  std::ostringstream out;
  if (const auto* key = std::get_if<pc::Keystroke>(&event)) {
    out << "key {" << int(key->Char) << "," << int(key->Scan) << "}";
  } else if (std::holds_alternative<host::Untypable>(event)) {
    out << "untypable character";
  } else if (const auto* answer = std::get_if<host::TerminalAnswer>(&event)) {
    out << "terminal answer " << int(answer->What) << (answer->DirectColour ? " direct colour" : "");
  } else {
    const auto& m = std::get<MouseReport>(event);
    out << "mouse " << int(m.What) << " button " << int(m.Button) << " at " << m.Column << "," << m.Row;
  }
  return out.str();
}

// The longest mouse position a report can give: SGR numbers stop at 0xFFFF,
// X10 bytes are 32 more than their value.
constexpr int LeastPosition = -32, GreatestPosition = 0xFFFF;

}  // namespace

const ScanSet& ExtendedScans() {
  // Runs of the BIOS table, written here so that the fuzz target needs no
  // file; a unit test holds them to the reference table.
  struct Run {
    int First, Last;
  };
  static constexpr Run Runs[] = {{1, 1},     {3, 3},     {14, 28},   {30, 41},   {43, 53},   {59, 68},
                                 {71, 73},   {75, 75},   {77, 77},   {79, 113},  {115, 141}, {145, 148},
                                 {151, 153}, {155, 155}, {157, 157}, {159, 163}, {165, 165}};
  static const ScanSet scans = [] {
    ScanSet set;
    for (const Run& run : Runs)
      for (int scan = run.First; scan <= run.Last; ++scan) set.set(static_cast<std::size_t>(scan));
    return set;
  }();
  return scans;
}

std::optional<std::string> EventProblem(const InputEvent& event) {
  if (const auto* key = std::get_if<pc::Keystroke>(&event)) {
    if (key->Char == 0) {
      if (!ExtendedScans()[key->Scan]) return Describe(event) + ": no extended key has this scan code";
    } else if (key->Char < 0x80) {
      // Keys of a US keyboard: scan codes 1 to 57; LF and DEL arrive as
      // Enter and Backspace.
      if (key->Scan == 0 || key->Scan > 57) return Describe(event) + ": a character key with no such scan code";
      if (key->Char == '\n' || key->Char == 0x7F) return Describe(event) + ": a terminal byte passed through";
    } else if (key->Scan != 0) {
      return Describe(event) + ": a typed code page 437 character with a key's scan code";
    }
    return std::nullopt;
  }
  if (std::holds_alternative<host::Untypable>(event) || std::holds_alternative<host::TerminalAnswer>(event))
    return std::nullopt;
  const auto& m = std::get<MouseReport>(event);
  if (m.Column < LeastPosition || m.Column > GreatestPosition || m.Row < LeastPosition || m.Row > GreatestPosition)
    return Describe(event) + ": position out of any report's range";
  if (m.Button != pc::MouseButton::Left && m.Button != pc::MouseButton::Right)
    return Describe(event) + ": the PC's mouse has two buttons";
  return std::nullopt;
}

std::optional<std::string> CheckInputParser(const std::uint8_t* data, std::size_t size) {
  InputParser parser;
  std::vector<InputEvent> events;
  std::uint64_t now = 1000;
  std::uint64_t lastInput = 0;
  bool waitRanOut = false;
  std::size_t fed = 0;

  auto take = [&](const std::vector<InputEvent>& more) { events.insert(events.end(), more.begin(), more.end()); };
  auto deadlineProblem = [&]() -> std::optional<std::string> {
    const std::uint64_t deadline = parser.Deadline();
    if (deadline != pc::NoDeadline && deadline != lastInput + InputParser::EscWaitMs)
      return "deadline " + std::to_string(deadline) + " is not the wait after the last bytes at " +
             std::to_string(lastInput);
    return std::nullopt;
  };

  Splitter splitter(data, size);
  while (!splitter.Done()) {
    const std::uint8_t shape = splitter.Control();
    // Half the reads come close together, the others after any wait.
    const std::uint8_t gap = splitter.Control();
    now += (gap & 0x80) ? gap & 0x3F : gap & 0x07;
    // The host wakes at the deadline and hands over what is held back.
    if (const std::uint64_t deadline = parser.Deadline(); deadline <= now) {
      take(parser.Expire(deadline));
      waitRanOut = true;
      if (parser.Deadline() != pc::NoDeadline) return std::string("a key held back after its deadline ran out");
    }
    const std::string_view chunk = splitter.Chunk(shape & 0x3F);
    take(parser.Feed(chunk, now));
    fed += chunk.size();
    if (!chunk.empty()) lastInput = now;
    if (auto problem = deadlineProblem()) return problem;
  }
  take(parser.Expire(now + 1000));
  if (parser.Deadline() != pc::NoDeadline) return std::string("a key held back after the input ended");

  if (events.size() > fed) return std::to_string(events.size()) + " events from " + std::to_string(fed) + " bytes";
  for (const InputEvent& event : events)
    if (auto problem = EventProblem(event)) return problem;

  if (!waitRanOut) {
    // The same bytes in one read make the same events.
    Splitter again(data, size);
    std::string all;
    while (!again.Done()) {
      const std::uint8_t shape = again.Control();
      again.Control();
      all += again.Chunk(shape & 0x3F);
    }
    InputParser whole;
    std::vector<InputEvent> expected = whole.Feed(all, 1000);
    const std::vector<InputEvent> rest = whole.Expire(1000 + 1000);
    expected.insert(expected.end(), rest.begin(), rest.end());
    if (expected != events) {
      std::size_t i = 0;
      while (i < expected.size() && i < events.size() && expected[i] == events[i]) ++i;
      return "in chunks event " + std::to_string(i) + " is " + (i < events.size() ? Describe(events[i]) : "missing") +
             ", at once " + (i < expected.size() ? Describe(expected[i]) : "missing");
    }
  }
  return std::nullopt;
}

}  // namespace fuzz
