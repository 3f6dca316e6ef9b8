// SPDX-License-Identifier: MIT
#include "pc/serial_line.h"

namespace pc {

std::uint8_t SerialLine::TakeIncoming() {
  std::uint8_t byte = Incoming.front();
  Incoming.pop_front();
  return byte;
}

}  // namespace pc
