// SPDX-License-Identifier: MIT
#pragma once
// What the terminfo database says about a terminal type.
#include <optional>

namespace host {

// Whether a terminal of type term can move its cursor anywhere (terminfo's
// cup); none when the database does not know the type.
std::optional<bool> AddressesCursor(const char* term);

}  // namespace host
