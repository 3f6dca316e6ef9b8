// SPDX-License-Identifier: MIT
#include "host/lines/fd_line.h"

#include <unistd.h>

#include <cerrno>

namespace host {

FdLine::FdLine(int fd, EventLoop& loop) : Descriptor(fd), Loop(loop) {
  Loop.BeforeWait(Descriptor, [this] { BeforeWait(); });
}

FdLine::~FdLine() {
  WatchInput(false);
  Loop.ForgetBeforeWait(Descriptor);
  ::close(Descriptor);
}

long FdLine::WriteSome(const char* data, std::size_t size) { return ::write(Descriptor, data, size); }

void FdLine::Send(std::uint8_t byte) {
  if (IsLost()) return;
  if (Unsent.empty()) LastTakenMs = MonotonicMs();
  Unsent += static_cast<char>(byte);
}

void FdLine::SendRest() {
  Flush();
  Unsent.clear();
}

void FdLine::BeforeWait() {
  ApplyPending();
  Flush();
  WatchInput(!IsLost() && !HasIncoming());
}

void FdLine::ApplyPending() {
  if (!Pending) return;
  Apply(*Pending);
  Pending.reset();
}

void FdLine::Flush() {
  if (Unsent.empty() && !Holding()) return;
  ApplyPending();  // the bytes go in the format they were sent in
  const long written = WriteSome(Unsent.data(), Unsent.size());
  if (written > 0) {
    Unsent.erase(0, static_cast<std::size_t>(written));
    LastTakenMs = MonotonicMs();
  } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
    Lose();
  } else if (!Unsent.empty() && MonotonicMs() - LastTakenMs >= StallLimitMs) {
    Lose();  // nobody takes anything at the far end
  }
}

long FdLine::ReadAndDeliver() {
  char buffer[ReadBudget];
  const long count = ::read(Descriptor, buffer, sizeof buffer);
  for (long i = 0; i < count; ++i) Deliver(static_cast<std::uint8_t>(buffer[i]));
  return count;
}

void FdLine::ReadSome() {
  const long count = ReadAndDeliver();
  if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) Lose();
}

void FdLine::WatchInput(bool watch) {
  if (watch == Watching) return;
  Watching = watch;
  if (watch) {
    Loop.Watch(Descriptor, [this] { ReadSome(); });
  } else {
    Loop.Forget(Descriptor);
  }
}

void FdLine::Lose() {
  ReportLost();
  Unsent.clear();
  WatchInput(false);
}

}  // namespace host
