// SPDX-License-Identifier: MIT
#pragma once
// The key and mouse reader: the one keyboard input of the fields, the menu
// bar and the boxes.
#include <cstdint>

namespace screen {

extern bool MousePresent;

// Looks for a mouse driver.
void KeyReaderStart();
// Waits for a key or a mouse action and returns its key code.
std::uint8_t NextKey();
// The code of an extended key with scan code scan, or 0 when the reader
// drops that key.
std::uint8_t ExtendedKeyCode(std::uint8_t scan);

}  // namespace screen
