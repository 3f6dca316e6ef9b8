#include "pc/machine.h"

#include <algorithm>

namespace pc {
namespace {
Machine* CurrentMachine = nullptr;
}

Machine& Current() { return *CurrentMachine; }
void SetCurrent(Machine* machine) { CurrentMachine = machine; }

Machine::Machine(Platform& host, bool mono) : Host(host) {
  Ports.Map(0x20, 2, Pics.Master);
  Ports.Map(0xA0, 2, Pics.Slave);
  Video.Mono = mono;
  if (mono) {
    Video.Cursor.Top = 12;
    Video.Cursor.Bottom = 13;
  }
}

void Machine::SafePoint() {
  if (InSafePoint) return;  // a handler's port access
  InSafePoint = true;
  Processor.TakeInterrupts(Pics);
  InSafePoint = false;
}

std::uint64_t Machine::DeviceDeadline() { return NoDeadline; }

void Machine::Poll() {
  Host.Wait(*this, 0);
  SafePoint();
}

void Machine::WaitFor(std::uint64_t deadlineMs) {
  Host.Present(Video);
  Host.Wait(*this, std::min(deadlineMs, DeviceDeadline()));
  SafePoint();
}

void Machine::Idle() { WaitFor(NoDeadline); }

void Machine::WaitUntil(std::uint64_t deadlineMs) {
  SafePoint();
  while (Now() < deadlineMs) WaitFor(deadlineMs);
}

}  // namespace pc
