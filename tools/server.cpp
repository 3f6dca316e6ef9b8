// SPDX-License-Identifier: MIT
// quendar-server: a stand-in for the Tavrin videotex server, to try a
// transmission on one machine. It waits for QUENDAR on a TCP port or on a
// pseudo-terminal, gives the go-ahead "#", and shows each line received
// with the accented letters read back from their videotex sequences.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "tools/received_lines.h"
#include "tools/websocket_server.h"

namespace {

constexpr std::string_view Usage =
    "usage: quendar-server [--port PORT] [--address ADDRESS] [--pty] [--raw FILE]\n"
    "                      [--go-ahead-after MS | --no-go-ahead] [--hang-up-after LINES]\n"
    "                      [--once] [--websocket [--cert FILE --key FILE]]\n"
    "\n"
    "A stand-in for the Tavrin videotex server. It waits for QUENDAR, sends the\n"
    "go-ahead \"#\", and shows each line received, numbered, with the videotex\n"
    "sequences of the accented letters read back as letters; any other byte that\n"
    "is not printable ASCII is shown as \\xNN.\n"
    "\n"
    "  --port PORT         TCP port to listen on (default 3615; 0 picks a free one)\n"
    "  --address ADDRESS   IPv4 address to listen on (default 127.0.0.1)\n"
    "  --pty               open a pseudo-terminal instead of listening, print its path\n"
    "  --raw FILE          write every byte received to FILE, as it came\n"
    "  --go-ahead-after MS send \"#\" MS ms after QUENDAR connects (default 300), which\n"
    "                      leaves it time to set up its port\n"
    "  --no-go-ahead       never send \"#\" (QUENDAR then waits until a key is pressed)\n"
    "  --hang-up-after LINES  hang up once LINES lines have come, mid-text, as a\n"
    "                      server that fails does\n"
    "  --once              stop when the first connection ends\n"
    "  --websocket         be a WebSocket server (QUENDAR_COM1=ws://...): each data\n"
    "                      frame's bytes are taken as they would come over TCP, the\n"
    "                      go-ahead goes out as a text frame, a hang-up as a close\n"
    "  --cert FILE --key FILE  with --websocket, TLS with this certificate (PEM,\n"
    "                      its chain after it) and key (QUENDAR_COM1=wss://...)\n"
    "  --help              show this text\n"
    "\n"
    "Then start QUENDAR with COM1 wired to the server, e.g.\n"
    "  QUENDAR_COM1=tcp:127.0.0.1:3615 ./run\n"
    "It stops on Ctrl-C (SIGINT) or SIGTERM.\n";

struct Options {
  std::string Address = "127.0.0.1";
  std::uint16_t Port = 3615;
  bool Pty = false;
  std::string RawPath;
  int GoAheadAfterMs = 300;  // negative: never
  int HangUpAfterLines = 0;  // 0: never
  bool Once = false;
  bool WebSocket = false;
  std::string CertPath, KeyPath;  // TLS for the WebSocket when both are given
};

volatile sig_atomic_t StopSignal = 0;
sigset_t WaitMask;  // the mask while waiting: the stop signals let through

void OnStopSignal(int signal) { StopSignal = signal; }

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "quendar-server: %s\n", what.c_str());
  std::exit(1);
}

[[noreturn]] void FailSystem(const std::string& what) { Fail(what + ": " + std::strerror(errno)); }

[[noreturn]] void BadUsage(const std::string& what) {
  std::fprintf(stderr, "quendar-server: %s (see --help)\n", what.c_str());
  std::exit(2);
}

template <typename Number>
Number ParseNumber(std::string_view option, std::string_view text, long min, long max) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < min || value > max)
    BadUsage(std::string(option) + " wants a number from " + std::to_string(min) + " to " + std::to_string(max) +
             ", not '" + std::string(text) + "'");
  return static_cast<Number>(value);
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    const auto value = [&]() -> std::string_view {
      if (i + 1 >= argc) BadUsage(std::string(option) + " wants a value");
      return argv[++i];
    };
    if (option == "--help" || option == "-h") {
      std::fwrite(Usage.data(), 1, Usage.size(), stdout);
      std::exit(0);
    } else if (option == "--port") {
      options.Port = ParseNumber<std::uint16_t>(option, value(), 0, 65535);
    } else if (option == "--address") {
      options.Address = value();
    } else if (option == "--pty") {
      options.Pty = true;
    } else if (option == "--raw") {
      options.RawPath = value();
    } else if (option == "--go-ahead-after") {
      options.GoAheadAfterMs = ParseNumber<int>(option, value(), 0, 3600000);
    } else if (option == "--no-go-ahead") {
      options.GoAheadAfterMs = -1;
    } else if (option == "--hang-up-after") {
      options.HangUpAfterLines = ParseNumber<int>(option, value(), 1, 100000);
    } else if (option == "--once") {
      options.Once = true;
    } else if (option == "--websocket") {
      options.WebSocket = true;
    } else if (option == "--cert") {
      options.CertPath = value();
    } else if (option == "--key") {
      options.KeyPath = value();
    } else {
      BadUsage("unknown option '" + std::string(option) + "'");
    }
  }
  if (options.CertPath.empty() != options.KeyPath.empty()) BadUsage("--cert and --key go together");
  if (!options.CertPath.empty() && (!options.WebSocket || options.Pty)) BadUsage("--cert and --key are for --websocket");
  if (options.WebSocket && options.Pty) BadUsage("--websocket listens on a port, not on a pseudo-terminal");
  return options;
}

// SIGINT and SIGTERM are blocked except inside ppoll, so a stop is seen at
// the next wait and never in the middle of a write.
void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  sigprocmask(SIG_BLOCK, &stops, &WaitMask);
  sigdelset(&WaitMask, SIGINT);
  sigdelset(&WaitMask, SIGTERM);
}

// Waits for fds (none when count is 0) up to timeoutMs (negative: no
// limit); false when a stop signal came.
bool WaitFor(pollfd* fds, nfds_t count, int timeoutMs) {
  timespec limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
  while (ppoll(fds, count, timeoutMs < 0 ? nullptr : &limit, &WaitMask) < 0) {
    if (errno != EINTR) FailSystem("poll");
    if (StopSignal != 0) return false;
  }
  return StopSignal == 0;
}

using Clock = std::chrono::steady_clock;

struct Session {
  int Fd;
  int RawFd;
  std::optional<Clock::time_point> GoAheadAt;
  tools::ReceivedLines Lines;
  long Bytes = 0;
  Clock::time_point FirstByteAt, LastByteAt;
};

int MsUntil(Clock::time_point when) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

void SendGoAhead(Session& session) {
  session.GoAheadAt.reset();
  // A failure here means the other side has gone, which the next read sees.
  if (write(session.Fd, "#", 1) == 1) std::printf("go-ahead \"#\" sent\n");
}

void ShowLine(int number, const std::string& text) { std::printf("%4d  %s\n", number, text.c_str()); }

void Receive(Session& session, const char* bytes, std::size_t count) {
  if (session.RawFd >= 0 && write(session.RawFd, bytes, count) != static_cast<ssize_t>(count))
    FailSystem("writing the raw file");
  session.LastByteAt = Clock::now();
  if (session.Bytes == 0) session.FirstByteAt = session.LastByteAt;
  session.Bytes += static_cast<long>(count);
  const int first = session.Lines.Count + 1;
  const auto lines = tools::TakeBytes(session.Lines, std::string_view(bytes, count));
  for (std::size_t i = 0; i < lines.size(); ++i) ShowLine(first + static_cast<int>(i), lines[i]);
}

// Reads what is there; false when the other side has gone. A server that
// hangs up after a line takes nothing past it, however many lines one read
// brought.
bool ReadSome(Session& session, int hangUpAfterLines) {
  char buffer[4096];
  const ssize_t got = read(session.Fd, buffer, sizeof buffer);
  if (got > 0 && hangUpAfterLines > 0) {
    for (ssize_t i = 0; i < got && session.Lines.Count < hangUpAfterLines; ++i) Receive(session, buffer + i, 1);
  } else if (got > 0) {
    Receive(session, buffer, static_cast<std::size_t>(got));
  }
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  return got > 0;
}

void ShowEnd(const Session& session) {
  const std::string rest = tools::Unfinished(session.Lines);
  if (!rest.empty()) std::printf("      %s   (no CR LF)\n", rest.c_str());
  std::printf("connection closed: %ld bytes, %d lines\n", session.Bytes, session.Lines.Count);
  if (session.Bytes < 2) return;
  const double seconds = std::chrono::duration<double>(session.LastByteAt - session.FirstByteAt).count();
  // The first byte starts the clock, so the rate counts the bytes after it.
  std::printf("first to last byte: %.3f s, %.1f bytes/s\n", seconds, seconds > 0 ? (session.Bytes - 1) / seconds : 0.0);
}

// Serves one connection until it ends; false when a stop signal came.
bool Serve(int fd, int rawFd, const Options& options) {
  Session session{fd, rawFd, std::nullopt, {}, 0, {}, {}};
  if (options.GoAheadAfterMs >= 0) session.GoAheadAt = Clock::now() + std::chrono::milliseconds(options.GoAheadAfterMs);
  bool open = true;
  while (open) {
    pollfd watch{fd, POLLIN, 0};
    if (!WaitFor(&watch, 1, session.GoAheadAt ? MsUntil(*session.GoAheadAt) : -1)) {
      ShowEnd(session);
      return false;
    }
    if (watch.revents != 0) open = ReadSome(session, options.HangUpAfterLines);
    if (open && options.HangUpAfterLines > 0 && session.Lines.Count >= options.HangUpAfterLines) {
      std::printf("hanging up after %d lines\n", session.Lines.Count);
      open = false;
    }
    if (open && session.GoAheadAt && Clock::now() >= *session.GoAheadAt) SendGoAhead(session);
  }
  ShowEnd(session);
  return true;
}

int OpenRawFile(const std::string& path) {
  if (path.empty()) return -1;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) FailSystem("cannot write '" + path + "'");
  return fd;
}

int Listen(const Options& options) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(options.Port);
  if (inet_pton(AF_INET, options.Address.c_str(), &address.sin_addr) != 1)
    BadUsage("'" + options.Address + "' is not an IPv4 address");
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) FailSystem("socket");
  const int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  const std::string where = options.Address + ":" + std::to_string(options.Port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0)
    FailSystem("cannot listen on " + where);
  if (listen(fd, 1) < 0) FailSystem("cannot listen on " + where);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string heard = options.Address + ":" + std::to_string(ntohs(address.sin_port));
  const std::string line = !options.WebSocket      ? "tcp:" + heard
                           : options.CertPath.empty() ? "ws://" + heard + "/"
                                                      : "wss://" + heard + "/";
  std::printf("listening on %s (QUENDAR_COM1=%s)\n", heard.c_str(), line.c_str());
  return fd;
}

// Serves one WebSocket connection through its relay; false when a stop
// signal came.
bool ServeWebSocket(int fd, int rawFd, const Options& options, SSL_CTX* tls) {
  tools::WebSocketRelay relay;
  std::string why;
  if (!relay.Start(fd, tls, why)) {
    std::printf("refused: %s\n", why.c_str());
    return true;
  }
  return Serve(relay.SessionEnd(), rawFd, options);
}

int ServeTcp(const Options& options, int rawFd) {
  SSL_CTX* tls = nullptr;
  std::string why;
  if (!options.CertPath.empty() && !(tls = tools::ServerTls(options.CertPath, options.KeyPath, why))) Fail(why);
  const int listener = Listen(options);
  for (;;) {
    pollfd watch{listener, POLLIN, 0};
    if (!WaitFor(&watch, 1, -1)) break;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int fd = accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) continue;
    char name[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &peer.sin_addr, name, sizeof name);
    std::printf("connection from %s:%d\n", name, ntohs(peer.sin_port));
    const bool goOn = options.WebSocket ? ServeWebSocket(fd, rawFd, options, tls) : Serve(fd, rawFd, options);
    close(fd);
    if (!goOn || options.Once) break;
  }
  close(listener);
  SSL_CTX_free(tls);
  return 0;
}

// The master side of a new pseudo-terminal, its other side raw. The other
// side is opened and closed once here: from then on the master reports a
// hang-up for as long as no one has it open, which is how a connection is
// seen to come and go.
int OpenPty(std::string& path) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master < 0 || grantpt(master) < 0 || unlockpt(master) < 0) FailSystem("cannot open a pseudo-terminal");
  path = ptsname(master);
  const int other = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (other < 0) FailSystem("cannot open " + path);
  termios raw{};
  tcgetattr(other, &raw);
  cfmakeraw(&raw);
  tcsetattr(other, TCSANOW, &raw);
  close(other);
  return master;
}

// Waits until someone opens the pseudo-terminal; false on a stop signal.
bool WaitForOpen(int master) {
  constexpr int RecheckMs = 100;  // the hang-up stays reported, so look now and then
  for (;;) {
    pollfd watch{master, POLLIN, 0};
    if (!WaitFor(&watch, 1, 0)) return false;
    if ((watch.revents & POLLHUP) == 0) return true;
    if (!WaitFor(nullptr, 0, RecheckMs)) return false;
  }
}

int ServePty(const Options& options, int rawFd) {
  std::string path;
  const int master = OpenPty(path);
  std::printf("pseudo-terminal %s (QUENDAR_COM1=%s)\n", path.c_str(), path.c_str());
  while (WaitForOpen(master)) {
    std::printf("%s opened\n", path.c_str());
    if (!Serve(master, rawFd, options) || options.Once) break;
  }
  close(master);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it comes, also into a pipe
  CatchStopSignals();
  const int rawFd = OpenRawFile(options.RawPath);
  const int status = options.Pty ? ServePty(options, rawFd) : ServeTcp(options, rawFd);
  if (StopSignal != 0) std::printf("stopped\n");
  if (rawFd >= 0) close(rawFd);
  return status;
}
