// SPDX-License-Identifier: MIT
#pragma once
// Signals turned into bytes on a pipe, so that the wait sees them as input.
// The handler only writes the signal's number (and tells the clock of a
// SIGCONT); nothing else runs in it.
#include <vector>

namespace host {

class SignalPipe {
 public:
  // Catches signals (each as given) from now on.
  bool Install(std::initializer_list<int> signals);
  int Fd() const;
  // The signals caught since the last call, in order.
  std::vector<int> Take();
};

}  // namespace host
