// SPDX-License-Identifier: MIT
#pragma once
// A PC on the real clock whose COM ports are the host's serial lines, as
// QUENDAR_COMn names them: for the tests and benchmarks of real lines. A
// wait that nothing ends within MaxWaitMs throws NothingCame, so that a
// test whose far end stays silent fails instead of hanging.
#include <cstdint>

#include "host/system/event_loop.h"
#include "host/lines/serial_lines.h"
#include "support/test_machine.h"

namespace test {

struct NothingCame {};

class RealLinePlatform : public TestPlatform {
 public:
  static constexpr int MaxWaitMs = 5000;

  std::uint64_t NowMs() override;
  void Wait(pc::Machine& machine, std::uint64_t deadlineMs) override;
  std::unique_ptr<pc::SerialLine> OpenSerialLine(int comNumber) override;

  host::EventLoop Loop;
  host::SerialLines Lines{Loop};
};

// A machine on that platform, current, with the serial driver started.
class RealLineMachine {
 public:
  RealLineMachine();
  ~RealLineMachine();

  RealLinePlatform Platform;
  pc::Machine Machine{Platform};
};

}  // namespace test
