#include "host/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include "host/cp437.h"

namespace host {
namespace {

// What Close must undo, kept where a fatal signal handler can reach it
// with async-signal-safe calls only.
termios SavedTermios;
volatile std::sig_atomic_t Taken = 0;
int SavedInputFlags = 0;
char RestoreSequence[128];
std::size_t RestoreLength = 0;

constexpr std::size_t MaxReadAtOnce = 16 * 1024;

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
  Taken = 0;
  WriteAll(RestoreSequence, RestoreLength);
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &SavedTermios);
  ::fcntl(STDIN_FILENO, F_SETFL, SavedInputFlags);
}

void OnFatalSignal(int signal) {
  Restore();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void (*FatalEndHandler)() = nullptr;

[[noreturn]] void OnTerminate() {
  if (FatalEndHandler) FatalEndHandler();
  Restore();
  // The terminal can show it now: what went wrong.
  if (std::exception_ptr error = std::current_exception()) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "quendar: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "quendar: unknown exception\n");
    }
  }
  std::abort();
}

// The fatal handlers run on a stack of their own, so that a stack overflow
// still gives the terminal back.
alignas(16) char HandlerStack[64 * 1024];

void InstallFatalHandlers() {
  stack_t stack{};
  stack.ss_sp = HandlerStack;
  stack.ss_size = sizeof HandlerStack;
  ::sigaltstack(&stack, nullptr);
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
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
    error = "QUENDAR fonctionne dans un terminal : l'entr\xC3\xA9" "e et la sortie standard doivent en \xC3\xAAtre un.";
    return false;
  }
  if (::tcgetattr(STDIN_FILENO, &SavedTermios) != 0) {
    error = std::string("impossible de lire les r\xC3\xA9glages du terminal : ") + std::strerror(errno);
    return false;
  }
  SavedInputFlags = ::fcntl(STDIN_FILENO, F_GETFL);
  std::string restore = mouse ? std::string(LeaveMouse) + LeaveModes : LeaveModes;
  RestoreLength = restore.copy(RestoreSequence, sizeof RestoreSequence - 1);
  MouseWanted = mouse;
  InstallFatalHandlers();
  Taken = 1;
  ApplyModes(mouse);
  return true;
}

void Terminal::Close() { Restore(); }

void Terminal::Resume() {
  if (Taken) ApplyModes(MouseWanted);
}

void Terminal::BeforeFatalEnd(void (*handler)()) { FatalEndHandler = handler; }


std::string Terminal::ReadAvailable() {
  std::string bytes;
  char buffer[4096];
  // A wake-up takes a few buffers at most: a flood (a huge paste) waits in
  // the kernel meanwhile, and keys, signals and the screen go on between.
  while (bytes.size() < MaxReadAtOnce) {
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  return bytes;
}

bool Terminal::HungUp() const {
  pollfd in{STDIN_FILENO, POLLIN, 0};
  return ::poll(&in, 1, 0) > 0 && (in.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void Terminal::Write(std::string_view bytes) { WriteAll(bytes.data(), bytes.size()); }

bool Terminal::Size(int& columns, int& rows) const {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

namespace {

// Words cut into lines of at most width characters; a word longer than a
// line is cut too.
std::vector<std::u32string> WrapWords(std::u32string_view text, std::size_t width) {
  std::vector<std::u32string> lines;
  std::u32string line;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = std::min(text.find(U' ', start), text.size());
    std::u32string_view word = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.size() + 1 + word.size() > width) lines.push_back(std::exchange(line, {}));
    for (; word.size() > width; word.remove_prefix(width)) lines.emplace_back(word.substr(0, width));
    if (!line.empty()) line += U' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::u32string Digits(int n) {
  std::u32string digits;
  for (char c : std::to_string(n)) digits += static_cast<char32_t>(c);
  return digits;
}

}  // namespace

std::string SizeNotice(int columns, int rows) {
  const std::u32string text = U"QUENDAR a besoin d'un terminal d'au moins 80 × 25 caractères ; celui-ci fait " +
                              Digits(columns) + U" × " + Digits(rows) + U".";
  std::vector<std::u32string> lines = WrapWords(text, static_cast<std::size_t>(std::max(columns, 1)));
  // A line feed on the last row would scroll the first lines away.
  lines.resize(std::min(lines.size(), static_cast<std::size_t>(std::max(rows, 1))));
  std::string bytes = "\x1b[m\x1b[2J\x1b[H\x1b[?25l";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) bytes += "\r\n";
    for (char32_t c : lines[i]) AppendUtf8(bytes, c);
  }
  return bytes;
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
