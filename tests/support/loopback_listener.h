// SPDX-License-Identifier: MIT
#pragma once
// A TCP listener on 127.0.0.1 at a port of the kernel's choosing, for the
// tests of lines wired to tcp:HOST:PORT.
#include <string>

namespace test {

class LoopbackListener {
 public:
  explicit LoopbackListener(int backlog = 1);
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  // The connection waiting to be accepted, non-blocking; -1 when none comes
  // within a long while.
  int Accept();
  // Nothing listens on the port any more: connecting there is refused.
  void Close();

  int Port = 0;
  std::string Address;  // 127.0.0.1:PORT
  std::string Wiring;   // tcp:127.0.0.1:PORT
  int Fd = -1;
};

}  // namespace test
