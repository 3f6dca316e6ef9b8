#pragma once
// The BIOS keyboard queue: PC keystrokes as (character, scan code). An
// extended key has character 0 and its scan code.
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
  void Push(Keystroke key) { Queue.push_back(key); }
  bool Waiting() const { return PendingScan.has_value() || !Queue.empty(); }
  // The console's read: an extended key comes back as 0, then its scan code.
  // Call only when Waiting().
  std::uint8_t Read();

 private:
  std::deque<Keystroke> Queue;
  std::optional<std::uint8_t> PendingScan;
};

}  // namespace pc
