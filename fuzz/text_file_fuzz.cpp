// SPDX-License-Identifier: MIT
// libFuzzer target: arbitrary bytes as a .ZRT file through the load dialog.
#include <cstdio>
#include <cstdlib>

#include "fuzz/text_file_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (auto problem = fuzz::CheckTextFile(data, size)) {
    std::fprintf(stderr, "text file: %s\n", problem->c_str());
    std::abort();
  }
  return 0;
}
