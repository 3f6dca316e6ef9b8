// SPDX-License-Identifier: MIT
#pragma once
// The mouse driver as a program sees it through its interrupt: present or
// not, reset, pointer position in text cells, button press counters.
#include <array>
#include <cstdint>

namespace pc {

enum class MouseButton { Left = 0, Right = 1 };

class MouseDriver {
 public:
  // Host side: what the pointing device did.
  void Install(bool present) { Present = present; }
  // The pointer follows the device's movement, in text cells.
  void MoveBy(int columns, int rows);
  void SetButton(MouseButton button, bool down);

  // Program side.
  bool Reset();  // true when a mouse driver answers
  void SetPointer(int column, int row);
  int PointerColumn() const { return Column; }
  int PointerRow() const { return Row; }
  // Presses of the button since the last call for it; the counter restarts.
  int TakePresses(MouseButton button);

 private:
  static int Index(MouseButton button) { return static_cast<int>(button); }
  bool Present = false;
  int Column = 40;
  int Row = 13;
  std::array<bool, 2> Down{};
  std::array<int, 2> Presses{};
};

// The current machine's mouse driver, as its interrupt reaches it.
MouseDriver& Mouse();

}  // namespace pc
