#include "host/tcp_line.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "host/error_words.h"

namespace host {
namespace {

// A connected non-blocking socket to one address, or -1 with error set.
int ConnectTo(const addrinfo& address, int& error) {
  const int fd = ::socket(address.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
    pollfd p{fd, POLLOUT, 0};
    socklen_t length = sizeof error;
    error = errno;
    if (error == EINPROGRESS) {
      error = ETIMEDOUT;
      if (::poll(&p, 1, TcpLine::ConnectTimeoutMs) == 1) ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
    }
    if (error != 0) {
      ::close(fd);
      return -1;
    }
  }
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // each character goes when it is finished
  return fd;
}

}  // namespace

std::unique_ptr<TcpLine> TcpLine::Connect(const std::string& address, EventLoop& loop, std::string& why) {
  const std::size_t colon = address.rfind(':');
  if (colon == std::string::npos || colon + 1 == address.size()) {
    why = "adresse incomplète, à écrire tcp:HÔTE:PORT";
    return nullptr;
  }
  std::string host = address.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int failed = ::getaddrinfo(host.c_str(), address.c_str() + colon + 1, &hints, &found)) {
    why = ResolverErrorWords(failed);
    return nullptr;
  }
  int fd = -1, error = 0;
  for (const addrinfo* a = found; a && fd < 0; a = a->ai_next) fd = ConnectTo(*a, error);
  ::freeaddrinfo(found);
  if (fd < 0) {
    why = error == ETIMEDOUT ? "pas de réponse en 5 s" : ErrorWords(error);
    return nullptr;
  }
  return std::unique_ptr<TcpLine>(new TcpLine(fd, loop));
}

long TcpLine::WriteSome(const char* data, std::size_t size) { return ::send(Fd(), data, size, MSG_NOSIGNAL); }

}  // namespace host
