// SPDX-License-Identifier: MIT
#include "pc/keyboard.h"

namespace pc {

Keyboard::Typed Keyboard::Push(Keystroke key) {
  if (Overflowed && Queue.empty()) Overflowed = false;
  if (Overflowed) return Typed::Lost;
  if (Queue.size() < Capacity) {
    Queue.push_back(key);
    return Typed::Queued;
  }
  Overflowed = true;
  return Typed::Overflow;
}

std::uint8_t Keyboard::Read() {
  if (PendingScan) {
    std::uint8_t scan = *PendingScan;
    PendingScan.reset();
    return scan;
  }
  Keystroke key = Queue.front();
  Queue.pop_front();
  if (key.Char == 0) PendingScan = key.Scan;
  return key.Char;
}

}  // namespace pc
