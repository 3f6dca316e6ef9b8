// SPDX-License-Identifier: MIT
#pragma once
// Reads the tab-separated reference tables of tests/data: one row per
// line, '#' lines and the header row left out.
#include <string>
#include <vector>

namespace test {

using TableRow = std::vector<std::string>;

// The rows of the named table; throws, failing the test, when the file
// cannot be read.
std::vector<TableRow> ReadReferenceTable(const std::string& name);

}  // namespace test
