// SPDX-License-Identifier: MIT
#include "host/terminal/terminfo.h"

#include <curses.h>
#include <term.h>

namespace host {
namespace {

bool HasString(const char* name) {
  const char* value = ::tigetstr(name);
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

// The database's entry for term, set up while body reads it.
template <typename Body>
auto WithEntry(const char* term, Body body) -> std::optional<decltype(body())> {
  int found = 0;
  // The size is not asked for: no terminal descriptor.
  if (term == nullptr || ::setupterm(term, -1, &found) != OK || found != 1) return std::nullopt;
  auto result = body();
  ::del_curterm(cur_term);
  cur_term = nullptr;
  return result;
}

}  // namespace

std::optional<bool> AddressesCursor(const char* term) {
  return WithEntry(term, [] { return HasString("cup"); });
}

std::optional<TerminfoFacts> DescribeTerminal(const char* term) {
  return WithEntry(term, [] {
    TerminfoFacts facts;
    facts.Colours = ::tigetnum("colors");
    // RGB may be a flag or a number of bits; Tc is tmux's flag for it.
    facts.Rgb = ::tigetflag("RGB") > 0 || ::tigetnum("RGB") > 0 || ::tigetflag("Tc") > 0;
    facts.Erase = ::tigetflag("bce") > 0 && HasString("ech") && HasString("el");
    facts.Repeat = HasString("rep");
    facts.EraseLine = HasString("el");
    return facts;
  });
}

}  // namespace host
