// SPDX-License-Identifier: MIT
// libFuzzer target: arbitrary bytes from the server, in any pieces at any
// times, through the UART, the driver and the transmission dialog's wait
// for the go-ahead.
#include <cstdio>
#include <cstdlib>

#include "fuzz/serial_receive_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (auto problem = fuzz::CheckSerialReceive(data, size)) {
    std::fprintf(stderr, "serial receive: %s\n", problem->c_str());
    std::abort();
  }
  return 0;
}
