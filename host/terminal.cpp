#include "host/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace host {
namespace {

// What Close must undo, kept where a fatal signal handler can reach it
// with async-signal-safe calls only.
termios SavedTermios;
bool Taken = false;
int SavedInputFlags = 0;
char RestoreSequence[128];
std::size_t RestoreLength = 0;

constexpr const char* EnterModes = "\x1b[?1049h\x1b[?7l\x1b[?2004h\x1b[?25h";
constexpr const char* EnterMouse = "\x1b[?1003h\x1b[?1006h";
constexpr const char* LeaveMouse = "\x1b[?1006l\x1b[?1003l";
// Cursor shape back to the terminal's default, paste and autowrap back,
// attributes reset, the normal screen again.
constexpr const char* LeaveModes = "\x1b[0 q\x1b[?2004l\x1b[?7h\x1b[0m\x1b[?25h\x1b[?1049l";

void WriteAll(const char* data, std::size_t length) {
  while (length > 0) {
    ssize_t n = ::write(STDOUT_FILENO, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {  // the terminal is slow: wait for room
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      ::poll(&out, 1, -1);
      continue;
    }
    if (n <= 0) return;  // the terminal is gone
    data += n;
    length -= static_cast<std::size_t>(n);
  }
}

void Restore() {
  if (!Taken) return;
  Taken = false;
  WriteAll(RestoreSequence, RestoreLength);
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &SavedTermios);
  ::fcntl(STDIN_FILENO, F_SETFL, SavedInputFlags);
}

void OnFatalSignal(int signal) {
  Restore();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

[[noreturn]] void OnTerminate() {
  Restore();
  std::abort();
}

void InstallFatalHandlers() {
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
  }
  std::set_terminate(OnTerminate);
}

void ApplyModes(bool mouse) {
  termios raw = SavedTermios;
  ::cfmakeraw(&raw);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
  ::fcntl(STDIN_FILENO, F_SETFL, SavedInputFlags | O_NONBLOCK);
  WriteAll(EnterModes, std::strlen(EnterModes));
  if (mouse) WriteAll(EnterMouse, std::strlen(EnterMouse));
}

bool MouseWanted = false;

}  // namespace

bool Terminal::Open(bool mouse, std::string& error) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    error = "QUENDAR runs in a terminal: standard input and output must be a terminal.";
    return false;
  }
  if (::tcgetattr(STDIN_FILENO, &SavedTermios) != 0) {
    error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    return false;
  }
  SavedInputFlags = ::fcntl(STDIN_FILENO, F_GETFL);
  std::string restore = mouse ? std::string(LeaveMouse) + LeaveModes : LeaveModes;
  RestoreLength = restore.copy(RestoreSequence, sizeof RestoreSequence - 1);
  MouseWanted = mouse;
  InstallFatalHandlers();
  Taken = true;
  ApplyModes(mouse);
  return true;
}

void Terminal::Close() { Restore(); }

void Terminal::Resume() {
  if (Taken) ApplyModes(MouseWanted);
}

bool Terminal::IsOpen() const { return Taken; }

std::string Terminal::ReadAvailable() {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return bytes;
  }
}

void Terminal::Write(std::string_view bytes) { WriteAll(bytes.data(), bytes.size()); }

bool Terminal::Size(int& columns, int& rows) const {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

bool TerminalHasColour() {
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour && *noColour) return false;
  const char* term = std::getenv("TERM");
  if (!term) return false;
  const std::string name = term;
  for (const char* mono : {"dumb", "vt52", "vt100", "vt102", "vt220", "xterm-mono"})
    if (name == mono) return false;
  return !(name.ends_with("-m") || name.ends_with("-mono"));
}

}  // namespace host
