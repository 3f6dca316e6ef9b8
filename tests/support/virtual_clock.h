// SPDX-License-Identifier: MIT
#pragma once
// The host's clock made virtual for as long as this lives: a wait on it
// that finds nothing ready jumps to its end (or to the next thing planned
// before it), so a bound of seconds is reached at once. A wait without a
// bound still waits for the real world (another process, a key). A wait
// that finds something ready costs a tenth of a millisecond, so that a loop
// spinning on a source always ready still sees time pass, and its test
// fails instead of hanging.
#include <cstdint>
#include <functional>
#include <map>

#include "host/system/clock.h"

namespace test {

class VirtualClock final : public host::Clock {
 public:
  VirtualClock();
  ~VirtualClock() override;
  VirtualClock(const VirtualClock&) = delete;
  VirtualClock& operator=(const VirtualClock&) = delete;

  std::uint64_t NowMs() override { return Now; }
  int Poll(pollfd* fds, nfds_t count, int timeoutMs) override;

  // Runs what at the time atMs, when a wait reaches it: where a test makes
  // the outside world act in the middle of a wait.
  void At(std::uint64_t atMs, std::function<void()> what);

 private:
  std::uint64_t Now = 1000000;
  unsigned ReadyInARow = 0;  // waits that found something ready since the clock last moved
  std::multimap<std::uint64_t, std::function<void()>> Planned;
};

}  // namespace test
