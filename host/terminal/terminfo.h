// SPDX-License-Identifier: MIT
#pragma once
// What the terminfo database says about a terminal type.
#include <optional>

namespace host {

// Whether a terminal of type term can move its cursor anywhere (terminfo's
// cup); none when the database does not know the type.
std::optional<bool> AddressesCursor(const char* term);

// What the writer may use of a terminal of a type.
struct TerminfoFacts {
  int Colours = 8;      // colors
  bool Rgb = false;     // RGB or Tc: direct colour
  bool Erase = false;   // ech and el, with bce: blanks erased in the colour set
  bool Repeat = false;  // rep
  bool EraseLine = false;  // el, erasing in the colour set only with bce
};
// None when the database does not know the type.
std::optional<TerminfoFacts> DescribeTerminal(const char* term);

}  // namespace host
