// SPDX-License-Identifier: MIT
#pragma once
// The host's one clock, on which every deadline of the program and of its
// lines is reckoned: monotonic, and without the time the process spent
// stopped (SIGSTOP, SIGTSTP, a background read), so that after SIGCONT a
// line goes on at its pace instead of catching up in one burst, and no
// bound counts the stop against the far end. Nothing tells a process when
// it is stopped, only when it goes on: the time from its last look at the
// clock to SIGCONT counts as stopped. A wake-up that is merely late (a busy
// machine) is time that passed.
//
// Timed waits go through the clock too, so that a test can put a virtual
// one in its place, on which a wait that nothing ends jumps to its end.
#include <poll.h>

#include <cstdint>

namespace host {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint64_t NowMs() = 0;
  // poll() over fds, bounded by timeoutMs of this clock (negative: none).
  virtual int Poll(pollfd* fds, nfds_t count, int timeoutMs) = 0;
};

// Milliseconds on the clock in use.
std::uint64_t MonotonicMs();
// poll() on the clock in use.
int PollOnClock(pollfd* fds, nfds_t count, int timeoutMs);

// The clock in use from now on; nullptr: the host's real one.
void UseClock(Clock* clock);

// The process goes on after a stop. Async-signal-safe: for the handler
// of SIGCONT.
void NoteContinued();

}  // namespace host
