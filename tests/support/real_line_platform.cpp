// SPDX-License-Identifier: MIT
#include "support/real_line_platform.h"

#include <algorithm>

#include "host/lines/serial_lines.h"
#include "serial/serial_driver.h"

namespace test {

std::uint64_t RealLinePlatform::NowMs() { return host::MonotonicMs(); }

void RealLinePlatform::Wait(pc::Machine&, std::uint64_t deadlineMs) {
  const std::uint64_t now = NowMs();
  if (deadlineMs == pc::NoDeadline) {
    if (!Loop.RunOnce(MaxWaitMs)) throw NothingCame{};
    return;
  }
  Loop.RunOnce(deadlineMs > now ? static_cast<int>(std::min<std::uint64_t>(deadlineMs - now, MaxWaitMs)) : 0);
}

std::unique_ptr<pc::SerialLine> RealLinePlatform::OpenSerialLine(int comNumber) {
  return Lines.Open(comNumber);
}

RealLineMachine::RealLineMachine() {
  pc::SetCurrent(&Machine);
  serial::SerialInit();
}

RealLineMachine::~RealLineMachine() { pc::SetCurrent(nullptr); }

}  // namespace test
