#include "support/reference_table.h"

#include <fstream>
#include <sstream>

namespace test {

std::optional<std::vector<TableRow>> ReadReferenceTable(const std::string& name) {
  std::ifstream in(std::string(QUENDAR_SHARED_DATA) + "/" + name);
  if (!in) return std::nullopt;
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
