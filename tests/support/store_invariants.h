// SPDX-License-Identifier: MIT
#pragma once
// What must hold of the text store whatever the user typed or a file held.
#include <optional>
#include <string>

namespace test {

// The first rule of the store that does not hold, or none: lines per page 0
// to 20, every line at most 80 characters, LinesUsed 0 to 600, a length of
// 1 to 40 at each position of a page.
std::optional<std::string> StoreProblem();

}  // namespace test
