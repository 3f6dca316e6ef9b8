// SPDX-License-Identifier: MIT
#include "host/system/event_loop.h"

#include <algorithm>
#include <cerrno>

namespace host {

void EventLoop::Watch(int fd, Handler onReady, short events) {
  Forget(fd);
  Sources.push_back(Source{fd, std::move(onReady), events});
}

void EventLoop::Forget(int fd) {
  std::erase_if(Sources, [fd](const Source& s) { return s.Fd == fd; });
}

void EventLoop::BeforeWait(int fd, Handler beforeWait) {
  ForgetBeforeWait(fd);
  Flushes.push_back(Source{fd, std::move(beforeWait)});
}

void EventLoop::ForgetBeforeWait(int fd) {
  std::erase_if(Flushes, [fd](const Source& s) { return s.Fd == fd; });
}

bool EventLoop::RunOnce(int timeoutMs) {
  for (const Source& flush : Flushes) flush.OnReady();
  std::vector<pollfd> fds;
  fds.reserve(Sources.size());
  for (const Source& s : Sources) fds.push_back(pollfd{s.Fd, s.Events, 0});
  int ready = PollOnClock(fds.data(), fds.size(), timeoutMs);
  if (ready <= 0) return false;
  // A handler may forget its own source (a line that hung up), so collect
  // first and look each one up again before calling it.
  std::vector<int> readyFds;
  for (const pollfd& p : fds)
    if (p.revents & (p.events | POLLHUP | POLLERR)) readyFds.push_back(p.fd);
  for (int fd : readyFds) {
    auto it = std::find_if(Sources.begin(), Sources.end(), [fd](const Source& s) { return s.Fd == fd; });
    if (it != Sources.end()) {
      Handler handler = it->OnReady;
      handler();
    }
  }
  return true;
}

}  // namespace host
