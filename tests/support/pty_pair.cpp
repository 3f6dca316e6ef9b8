// SPDX-License-Identifier: MIT
#include "support/pty_pair.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace test {

PtyPair::PtyPair() {
  char name[256];
  int slave = -1;
  if (::openpty(&Master, &slave, name, nullptr, nullptr) != 0) return;
  ::close(slave);
  ::fcntl(Master, F_SETFL, O_NONBLOCK);
  Name = name;
}

void PtyPair::Close() {
  if (Master >= 0) ::close(Master);
  Master = -1;
}

}  // namespace test
