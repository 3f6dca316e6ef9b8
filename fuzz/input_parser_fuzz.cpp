// SPDX-License-Identifier: MIT
// libFuzzer target: arbitrary terminal bytes into the input parser.
#include <cstdio>
#include <cstdlib>

#include "fuzz/input_parser_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (auto problem = fuzz::CheckInputParser(data, size)) {
    std::fprintf(stderr, "input parser: %s\n", problem->c_str());
    std::abort();
  }
  return 0;
}
