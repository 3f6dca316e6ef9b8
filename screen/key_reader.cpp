// SPDX-License-Identifier: MIT
#include "screen/key_reader.h"

#include "pc/console.h"
#include "pc/machine.h"
#include "pc/mouse_driver.h"
#include "screen/key_codes.h"

namespace screen {

bool MousePresent = false;

namespace {

constexpr int PointerColumn = 40;
constexpr int PointerRow = 13;
// Columns the pointer must move past column 40 to count as a movement.
constexpr int MouseThreshold = 1;
constexpr unsigned ClickPause = 200;

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// A click, then the wait until the button has stopped counting presses.
std::uint8_t Click(pc::MouseButton button, std::uint8_t code) {
  pc::MouseDriver& mouse = pc::Mouse();
  do {
    pc::Delay(ClickPause);
  } while (mouse.TakePresses(button) > 0);
  return code;
}

// The code of what the mouse did since the pointer was centred, 0 for
// nothing. A click counts first, with its wait; a movement of the same
// poll then replaces it.
std::uint8_t MouseAction() {
  pc::MouseDriver& mouse = pc::Mouse();
  const bool left = mouse.TakePresses(pc::MouseButton::Left) > 0;
  const bool right = mouse.TakePresses(pc::MouseButton::Right) > 0;
  std::uint8_t code = 0;
  if (left && !right) code = Click(pc::MouseButton::Left, KeyLeftClick);
  if (right && !left) code = Click(pc::MouseButton::Right, KeyRightClick);
  const int row = mouse.PointerRow();
  const int column = mouse.PointerColumn();
  if (row > PointerRow + 1) return KeyMouseDown;
  if (row < PointerRow - 1) return KeyMouseUp;
  if (column > PointerColumn + MouseThreshold) return KeyMouseRight;
  if (column < PointerColumn - MouseThreshold) return KeyMouseLeft;
  return code;
}

}  // namespace

void KeyReaderStart() {
  MousePresent = pc::Mouse().Reset();
}

std::uint8_t ExtendedKeyCode(std::uint8_t scan) {
  if (scan == 15 || InRange(scan, 16, 25) || InRange(scan, 30, 38) || InRange(scan, 44, 50) ||
      InRange(scan, 59, 68) || InRange(scan, 71, 73) || scan == 75 || scan == 77 || InRange(scan, 79, 127))
    return static_cast<std::uint8_t>(128 + scan);
  if (InRange(scan, 128, 140)) return static_cast<std::uint8_t>(scan + 6);
  return 0;
}

std::uint8_t NextKey() {
  for (;;) {
    if (MousePresent) pc::Mouse().SetPointer(PointerColumn, PointerRow);
    while (!pc::KeyPressed()) {
      if (MousePresent) {
        if (std::uint8_t code = MouseAction()) return code;
      }
      pc::Idle();
    }
    std::uint8_t ch = pc::ReadKey();
    if (ch != 0) return ch;
    if (std::uint8_t code = ExtendedKeyCode(pc::ReadKey())) return code;
  }
}

}  // namespace screen
