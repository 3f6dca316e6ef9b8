// SPDX-License-Identifier: MIT
#include "host/system/clock.h"

#include <time.h>

#include <atomic>

namespace host {
namespace {

std::uint64_t RawMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

// When the last SIGCONT came, on the raw clock; 0 once counted.
std::atomic<std::uint64_t> ContinuedAt = 0;
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "written by a signal handler");

class RealClock final : public Clock {
 public:
  std::uint64_t NowMs() override {
    // SIGCONT taken first: one that comes after the reading counts at the
    // next one, so the clock never runs backwards.
    const std::uint64_t continued = ContinuedAt.exchange(0);
    const std::uint64_t raw = RawMs();
    if (continued > LastLook) Stopped += continued - LastLook;
    LastLook = raw;
    return raw - Stopped;
  }

  int Poll(pollfd* fds, nfds_t count, int timeoutMs) override {
    NowMs();  // the last look before a sleep in which a stop may come
    return ::poll(fds, count, timeoutMs);
  }

 private:
  std::uint64_t LastLook = RawMs();
  std::uint64_t Stopped = 0;
};

RealClock Real;
Clock* InUse = &Real;

}  // namespace

std::uint64_t MonotonicMs() { return InUse->NowMs(); }

int PollOnClock(pollfd* fds, nfds_t count, int timeoutMs) { return InUse->Poll(fds, count, timeoutMs); }

void UseClock(Clock* clock) { InUse = clock ? clock : &Real; }

void NoteContinued() { ContinuedAt.store(RawMs()); }

}  // namespace host
