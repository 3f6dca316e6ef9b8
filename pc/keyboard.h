// SPDX-License-Identifier: MIT
#pragma once
// The BIOS keyboard queue: PC keystrokes as (character, scan code). An
// extended key has character 0 and its scan code.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace pc {

struct Keystroke {
  std::uint8_t Char = 0;
  std::uint8_t Scan = 0;
  friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

class Keyboard {
 public:
  // Room for a paste of 600 lines of 40 characters (24 600 keys) and more;
  // whatever the terminal sends, the queue stays this small.
  static constexpr std::size_t Capacity = 32 * 1024;

  enum class Typed { Queued, Overflow, Lost };
  // A key typed. The first one that finds the queue full is the Overflow,
  // where the caller beeps; from then on every key is Lost until the
  // program has read the queue empty, so that the rest of a paste is lost
  // whole rather than typed with holes in it.
  Typed Push(Keystroke key);
  bool Waiting() const { return PendingScan.has_value() || !Queue.empty(); }
  // The console's read: an extended key comes back as 0, then its scan code.
  // Call only when Waiting().
  std::uint8_t Read();

 private:
  std::deque<Keystroke> Queue;
  std::optional<std::uint8_t> PendingScan;
  bool Overflowed = false;
};

}  // namespace pc
