// SPDX-License-Identifier: MIT
#pragma once
// A pseudo-terminal for the tests of serial devices: the test holds the
// master, as the far end of a line, and the slave is closed until the
// line opens it by Name.
#include <string>

namespace test {

class PtyPair {
 public:
  PtyPair();
  ~PtyPair() { Close(); }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  // The far end goes away, as a cable pulled out.
  void Close();

  int Master = -1;   // non-blocking
  std::string Name;  // the slave: /dev/pts/N
};

}  // namespace test
