// SPDX-License-Identifier: MIT
#include "pc/machine.h"

#include <algorithm>

namespace pc {
namespace {
Machine* CurrentMachine = nullptr;
}

Machine& Current() { return *CurrentMachine; }
void SetCurrent(Machine* machine) { CurrentMachine = machine; }
bool HasCurrent() { return CurrentMachine != nullptr; }
void Idle(std::uint64_t deadlineMs) { Current().Idle(deadlineMs); }
std::uint64_t Now() { return Current().Now(); }

Machine::Machine(Platform& host, bool mono)
    : Host(host), Uarts{{{host, Pics, 1}, {host, Pics, 2}, {host, Pics, 3}, {host, Pics, 4}}} {
  Ports.Map(MasterPic, 2, Pics.Master);
  Ports.Map(SlavePic, 2, Pics.Slave);
  for (Uart8250& uart : Uarts) Ports.Map(ComTable[uart.ComNumber - 1].Base, 8, uart);
  Video.Mono = mono;
  if (mono) {
    Video.Cursor.Top = 12;
    Video.Cursor.Bottom = 13;
  }
}

Machine::~Machine() {
  if (CurrentMachine == this) CurrentMachine = nullptr;
}

// The devices go from event to event, and what each event raised is taken
// before the next, as the program's handlers would have seen it in time.
void Machine::SafePoint() {
  if (InSafePoint) return;  // a handler's port access: the devices are at its moment
  InSafePoint = true;
  const std::uint64_t now = CyclesAt(Now());
  Processor.TakeInterrupts(Pics);
  if (now == SteppedTo && !Touched) {
    InSafePoint = false;
    return;
  }
  for (std::uint64_t next = NextUartEvent(); next <= now; next = NextUartEvent()) {
    for (Uart8250& uart : Uarts) uart.AdvanceTo(next);
    Processor.TakeInterrupts(Pics);
  }
  for (Uart8250& uart : Uarts) uart.AdvanceTo(now);
  SteppedTo = now;
  Touched = false;
  InSafePoint = false;
}

std::uint64_t Machine::NextUartEvent() const {
  std::uint64_t next = NoEvent;
  for (const Uart8250& uart : Uarts) next = std::min(next, uart.NextEvent());
  return next;
}

std::uint64_t Machine::DeviceDeadline() {
  const std::uint64_t next = NextUartEvent();
  return next == NoEvent ? NoDeadline : MsAt(next);
}

void Machine::Poll() {
  Host.Wait(*this, 0);
  DevicesTouched();
  SafePoint();
}

void Machine::WaitFor(std::uint64_t deadlineMs) {
  Host.Present(Video);
  const std::uint64_t device = DeviceDeadline();
  const std::uint64_t slack = Host.DeviceSlackMs();
  Host.Wait(*this, std::min(deadlineMs, device >= NoDeadline - slack ? NoDeadline : device + slack));
  DevicesTouched();
  SafePoint();
}

void Machine::Idle(std::uint64_t deadlineMs) { WaitFor(deadlineMs); }

void Machine::WaitUntil(std::uint64_t deadlineMs) {
  SafePoint();
  while (Now() < deadlineMs) WaitFor(deadlineMs);
}

}  // namespace pc
