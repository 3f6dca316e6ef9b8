// SPDX-License-Identifier: MIT
#pragma once
// A child process whose standard input, output and error are a new
// pseudo-terminal, for tests of the terminal session: the test plays the
// terminal on the other side.
#include <termios.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace test {

class PtyChild {
 public:
  // Runs body in the child; the child ends with status 0 if body returns.
  PtyChild(int columns, int rows, const std::function<void()>& body);
  ~PtyChild();
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  // Collects output until it holds text after offset from; false when the
  // child ends first or nothing comes for a long while (the test failed).
  bool ReadUntil(std::string_view text, std::size_t from = 0);
  void Send(std::string_view bytes);
  // A new size; the kernel tells the child by SIGWINCH.
  void Resize(int columns, int rows);
  // Closes the terminal side, as a window that closes.
  void HangUp();
  // Collects output until the child ends; its wait status.
  int Finish();
  // Sends the child a signal.
  void Signal(int signal);
  // Collects output until the child is stopped; false when it ends or
  // does not stop for a long while.
  bool WaitStopped();

  std::string Output;
  termios Before{};  // the terminal's settings before the child ran

  // The terminal's settings now.
  termios Settings() const;

 private:
  void Collect(int timeoutMs);
  bool Ended() const;
  pid_t Pid = -1;
  int Master = -1;
  int Slave = -1;  // kept open, so the settings can be read after the child
};

}  // namespace test
