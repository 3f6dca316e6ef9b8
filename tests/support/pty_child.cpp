// SPDX-License-Identifier: MIT
#include "support/pty_child.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace test {
namespace {

// Long enough for any child on a loaded machine; a test that gets there
// has failed anyway.
constexpr auto Patience = std::chrono::seconds(10);

void SetSize(int fd, int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(fd, TIOCSWINSZ, &size);
}

// An exception out of body ends the child by std::terminate, as it would
// end the program, and never reaches the test framework's own handlers.
[[noreturn]] void RunChild(const std::function<void()>& body) noexcept {
  body();
  std::_Exit(0);
}

}  // namespace

PtyChild::PtyChild(int columns, int rows, const std::function<void()>& body) {
  Master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ::grantpt(Master);
  ::unlockpt(Master);
  const std::string slaveName = ::ptsname(Master);
  Slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
  SetSize(Master, columns, rows);
  ::tcgetattr(Slave, &Before);
  Pid = ::fork();
  if (Pid != 0) return;
  // The child: a session of its own with the terminal as its controlling
  // terminal, and no core files from the fatal ways out.
  ::setsid();
  int tty = ::open(slaveName.c_str(), O_RDWR);
  for (int fd = 0; fd <= 2; ++fd) ::dup2(tty, fd);
  ::close(tty);
  ::close(Master);
  ::close(Slave);
  rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  ::setenv("TERM", "xterm", 1);
  RunChild(body);
}

PtyChild::~PtyChild() {
  if (Pid > 0 && ::waitpid(Pid, nullptr, WNOHANG) == 0) {
    ::kill(Pid, SIGKILL);
    ::waitpid(Pid, nullptr, 0);
  }
  if (Master >= 0) ::close(Master);
  ::close(Slave);
}

void PtyChild::Collect(int timeoutMs) {
  if (Master < 0) return;
  pollfd in{Master, POLLIN, 0};
  if (::poll(&in, 1, timeoutMs) <= 0) return;
  char buffer[4096];
  ssize_t n = ::read(Master, buffer, sizeof buffer);
  if (n > 0) Output.append(buffer, static_cast<std::size_t>(n));
}

bool PtyChild::ReadUntil(std::string_view text, std::size_t from) {
  const auto giveUp = std::chrono::steady_clock::now() + Patience;
  while (Output.find(text, from) == std::string::npos) {
    if (std::chrono::steady_clock::now() > giveUp || Ended()) {
      Collect(0);
      return Output.find(text, from) != std::string::npos;
    }
    Collect(50);
  }
  return true;
}

void PtyChild::Send(std::string_view bytes) { [[maybe_unused]] ssize_t n = ::write(Master, bytes.data(), bytes.size()); }

void PtyChild::Resize(int columns, int rows) { SetSize(Master, columns, rows); }

void PtyChild::HangUp() {
  ::close(Master);
  Master = -1;
}

int PtyChild::Finish() {
  const auto giveUp = std::chrono::steady_clock::now() + Patience;
  int status = 0;
  while (::waitpid(Pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > giveUp) {
      ::kill(Pid, SIGKILL);
      ::waitpid(Pid, &status, 0);
      break;
    }
    Collect(50);
  }
  Pid = -1;
  std::size_t before;
  do {
    before = Output.size();
    Collect(0);
  } while (Output.size() != before);
  return status;
}

void PtyChild::Signal(int signal) { ::kill(Pid, signal); }

bool PtyChild::WaitStopped() {
  const auto giveUp = std::chrono::steady_clock::now() + Patience;
  while (std::chrono::steady_clock::now() < giveUp) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(Pid), &info, WSTOPPED | WEXITED | WNOHANG | WNOWAIT) != 0) return false;
    if (info.si_pid != 0) return info.si_code == CLD_STOPPED;
    Collect(50);
  }
  return false;
}

bool PtyChild::Ended() const {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(Pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
}

termios PtyChild::Settings() const {
  termios now{};
  ::tcgetattr(Slave, &now);
  return now;
}

}  // namespace test
