#include "pc/keyboard.h"

namespace pc {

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
