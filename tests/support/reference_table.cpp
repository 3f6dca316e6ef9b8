// SPDX-License-Identifier: MIT
#include "support/reference_table.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test {

std::vector<TableRow> ReadReferenceTable(const std::string& name) {
  const std::string path = std::string(QUENDAR_TEST_DATA) + "/" + name;
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read the reference table " + path);
  std::vector<TableRow> rows;
  bool header = true;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.front() == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    TableRow row;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, '\t');) row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace test
