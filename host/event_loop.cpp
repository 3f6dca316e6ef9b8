#include "host/event_loop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace host {

void EventLoop::Watch(int fd, Handler onReadable) {
  Forget(fd);
  Sources.push_back(Source{fd, std::move(onReadable)});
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
  for (const Source& flush : Flushes) flush.OnReadable();
  std::vector<pollfd> fds;
  fds.reserve(Sources.size());
  for (const Source& s : Sources) fds.push_back(pollfd{s.Fd, POLLIN, 0});
  int ready = ::poll(fds.data(), fds.size(), timeoutMs);
  if (ready <= 0) return false;
  // A handler may forget its own source (a line that hung up), so collect
  // first and look each one up again before calling it.
  std::vector<int> readyFds;
  for (const pollfd& p : fds)
    if (p.revents & (POLLIN | POLLHUP | POLLERR)) readyFds.push_back(p.fd);
  for (int fd : readyFds) {
    auto it = std::find_if(Sources.begin(), Sources.end(), [fd](const Source& s) { return s.Fd == fd; });
    if (it != Sources.end()) {
      Handler handler = it->OnReadable;
      handler();
    }
  }
  return true;
}

}  // namespace host
