// SPDX-License-Identifier: MIT
#include "support/store_invariants.h"

#include "document/text_store.h"

namespace test {

std::optional<std::string> StoreProblem() {
  using namespace document;
  if (LinesPerPage > MaxLinesPerPage) return "LinesPerPage is " + std::to_string(LinesPerPage);
  if (LinesUsed > MaxLines) return "LinesUsed is " + std::to_string(LinesUsed);
  for (int p = 1; p <= LinesPerPage; ++p)
    if (LineLengths[p] < 1 || LineLengths[p] > MaxLineLength)
      return "LineLengths[" + std::to_string(p) + "] is " + std::to_string(LineLengths[p]);
  for (int n = 1; n <= MaxLines; ++n)
    if (TextLines[n].size() > LineCapacity)
      return "TextLines[" + std::to_string(n) + "] has " + std::to_string(TextLines[n].size()) + " characters";
  return std::nullopt;
}

}  // namespace test
