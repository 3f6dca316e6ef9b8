// SPDX-License-Identifier: MIT
#include "support/virtual_clock.h"

#include <algorithm>
#include <utility>

namespace test {

VirtualClock::VirtualClock() { host::UseClock(this); }

VirtualClock::~VirtualClock() { host::UseClock(nullptr); }

void VirtualClock::At(std::uint64_t atMs, std::function<void()> what) { Planned.emplace(atMs, std::move(what)); }

int VirtualClock::Poll(pollfd* fds, nfds_t count, int timeoutMs) {
  for (;;) {
    const int ready = ::poll(fds, count, 0);
    if (ready > 0 && ++ReadyInARow == 10) {
      ReadyInARow = 0;
      ++Now;
    }
    if (ready != 0 || timeoutMs == 0) return ready;
    const std::uint64_t end = timeoutMs < 0 ? UINT64_MAX : Now + static_cast<std::uint64_t>(timeoutMs);
    if (Planned.empty() || Planned.begin()->first > end) {
      if (timeoutMs < 0) return ::poll(fds, count, -1);
      Now = end;
      ReadyInARow = 0;
      return 0;
    }
    auto next = Planned.extract(Planned.begin());
    const std::uint64_t waited = std::max(next.key(), Now) - Now;
    Now += waited;
    next.mapped()();
    if (timeoutMs > 0) timeoutMs -= static_cast<int>(waited);
  }
}

}  // namespace test
