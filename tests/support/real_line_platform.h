// SPDX-License-Identifier: MIT
#pragma once
// A PC on the host's clock whose COM ports are the host's serial lines, as
// QUENDAR_COMn names them: for the tests and benchmarks of real lines. A
// wait that nothing ends within MaxWaitMs throws NothingCame, so that a
// test whose far end stays silent fails instead of hanging. With a
// VirtualClock in place, the line's bounds and the UART's pace pass at
// once: the far end must then act within the machine's waits (a handler of
// the loop, a planned event), not in a thread of its own.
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
