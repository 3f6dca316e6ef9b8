#include "host/fd_line.h"

#include <unistd.h>

#include <cerrno>

namespace host {

FdLine::FdLine(int fd, EventLoop& loop) : Descriptor(fd), Loop(loop) {
  Loop.Watch(Descriptor, [this] { ReadAll(); });
  Loop.BeforeWait(Descriptor, [this] { Flush(); });
}

FdLine::~FdLine() {
  Flush();
  Loop.Forget(Descriptor);
  Loop.ForgetBeforeWait(Descriptor);
  ::close(Descriptor);
}

long FdLine::WriteSome(const char* data, std::size_t size) { return ::write(Descriptor, data, size); }

void FdLine::Send(std::uint8_t byte) { Unsent += static_cast<char>(byte); }

void FdLine::Flush() {
  if (Unsent.empty()) return;
  const long written = WriteSome(Unsent.data(), Unsent.size());
  if (written > 0) {
    Unsent.erase(0, static_cast<std::size_t>(written));
  } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
    Unsent.clear();  // nobody at the far end any more
    ReportLost();
  }
}

void FdLine::ReadAll() {
  char buffer[512];
  for (;;) {
    const long count = ::read(Descriptor, buffer, sizeof buffer);
    if (count > 0) {
      for (long i = 0; i < count; ++i) Deliver(static_cast<std::uint8_t>(buffer[i]));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      // The far end hung up: nothing more will come, so stop watching.
      if (count == 0 || errno != EAGAIN) {
        Loop.Forget(Descriptor);
        ReportLost();
      }
      return;
    }
  }
}

}  // namespace host
