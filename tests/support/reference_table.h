#pragma once
// Reads the tab-separated reference tables of ../shared/data: one row per
// line, '#' lines and the header row left out.
#include <optional>
#include <string>
#include <vector>

namespace test {

using TableRow = std::vector<std::string>;

// The rows of the named table, or none when the file is not there.
std::optional<std::vector<TableRow>> ReadReferenceTable(const std::string& name);

}  // namespace test
