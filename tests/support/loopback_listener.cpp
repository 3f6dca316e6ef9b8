// SPDX-License-Identifier: MIT
#include "support/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

// Listens on a loopback TCP port that the system picks, as the address leaves the port at 0. Only
// getsockname tells which one it is. If socket, bind or listen fails, Port, Address and Wiring are
// not filled in.
LoopbackListener::LoopbackListener(int backlog) {
  Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (Fd < 0 || ::bind(Fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(Fd, backlog) != 0) return;
  ::getsockname(Fd, reinterpret_cast<sockaddr*>(&address), &length);
  Port = ntohs(address.sin_port);
  Address = "127.0.0.1:" + std::to_string(Port);
  Wiring = "tcp:" + Address;
}

LoopbackListener::~LoopbackListener() { Close(); }

int LoopbackListener::Accept() {
  pollfd p{Fd, POLLIN, 0};
  // Ten seconds at most, so a client that never connects gives -1 and not a test that hangs.
  if (::poll(&p, 1, 10000) != 1) return -1;
  return ::accept4(Fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
}

void LoopbackListener::Close() {
  if (Fd >= 0) ::close(Fd);
  Fd = -1;
}

}  // namespace test
