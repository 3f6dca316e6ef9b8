// SPDX-License-Identifier: MIT
#include "host/terminal/terminfo.h"

#include <curses.h>
#include <term.h>

namespace host {

std::optional<bool> AddressesCursor(const char* term) {
  int found = 0;
  // The size is not asked for: no terminal descriptor.
  if (::setupterm(term, -1, &found) != OK || found != 1) return std::nullopt;
  const char* cup = ::tigetstr("cup");
  const bool addresses = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  ::del_curterm(cur_term);
  cur_term = nullptr;
  return addresses;
}

}  // namespace host
