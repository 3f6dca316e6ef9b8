// SPDX-License-Identifier: MIT
#include "host/lines/tcp_line.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/uart8250.h"
#include "serial/com_port.h"
#include "support/loopback_listener.h"
#include "support/real_line_platform.h"
#include "support/virtual_clock.h"

namespace {

constexpr std::uint16_t Com3 = 0x3E8;

// A listening socket on loopback, with COM3 wired to it.
class TcpLine : public ::testing::Test {
 protected:
  TcpLine() { ::setenv("QUENDAR_COM3", Listener.Wiring.c_str(), 1); }
  ~TcpLine() override {
    ::unsetenv("QUENDAR_COM3");
    if (Server >= 0) ::close(Server);
  }

  bool Accept() {
    Server = Listener.Accept();
    return Server >= 0;
  }
  // What the server reads until it has count bytes or the connection ends;
  // the program runs meanwhile.
  std::string ServerReads(std::size_t count) {
    std::string bytes;
    char buffer[256];
    while (bytes.size() < count) {
      const long n = ::recv(Server, buffer, sizeof buffer, 0);
      if (n == 0) break;
      if (n > 0) {
        bytes.append(buffer, static_cast<std::size_t>(n));
      } else {
        // The far end is this test, which the machine does not wait on:
        // let a moment pass, in which the line sends what is due.
        pc::Delay(1);
      }
    }
    return bytes;
  }

  test::VirtualClock Clock;
  test::LoopbackListener Listener;
  int Server = -1;
  test::RealLineMachine m;
  serial::ComPort Port;
};

TEST_F(TcpLine, AConnectionCarriesTheBytesBothWaysAndEndsWhenDtrDrops) {
  ASSERT_NE(serial::Open(Port, Com3, 4, 24, 0x1A, 100, 100), nullptr);
  ASSERT_TRUE(Accept());
  ASSERT_EQ(::send(Server, "#", 1, 0), 1);
  std::uint8_t byte = 0;
  while (!serial::GetByte(Port, byte)) m.Machine.Idle();
  EXPECT_EQ(byte, '#');
  for (char c : std::string("ligne 1\r\n"))
    while (!serial::PutByte(Port, static_cast<std::uint8_t>(c))) m.Machine.Idle();
  EXPECT_EQ(ServerReads(9), "ligne 1\r\n");
  serial::Close(Port);
  pc::Delay(pc::HangUpMs + 20);
  char rest;
  EXPECT_EQ(::recv(Server, &rest, 1, 0), 0) << "the connection was closed";
}

TEST_F(TcpLine, ARefusedConnectionLeavesThePortAbsent) {
  Listener.Close();
  EXPECT_EQ(serial::Open(Port, Com3, 4, 24, 0x1A, 10, 10), nullptr);
  host::EventLoop loop;
  std::string why;
  EXPECT_EQ(host::TcpLine::Connect(Listener.Address, loop, why), nullptr);
  EXPECT_EQ(why, "Connexion refusée");
  EXPECT_EQ(host::TcpLine::Connect("no port", loop, why), nullptr);
  EXPECT_EQ(why, "adresse incomplète, à écrire tcp:HÔTE:PORT");
}

TEST(TcpConnect, APortThatNoServerCanHaveIsNamedBeforeAnyTry) {
  host::EventLoop loop;
  for (const auto& [port, said] : {std::pair{"99999", "hors limites"}, {"0", "hors limites"},
                                   {"123456", "hors limites"}, {"abc", "inconnu"}}) {
    std::string why;
    EXPECT_EQ(host::TcpLine::Connect(std::string("127.0.0.1:") + port, loop, why), nullptr) << port;
    EXPECT_EQ(why, std::string("port « ") + port + " » " + said + " : un numéro de 1 à 65535");
  }
}

TEST(TcpConnect, AServerNamedByItsHostNameIsReached) {
  test::LoopbackListener listener;
  host::EventLoop loop;
  std::string why;
  EXPECT_NE(host::TcpLine::Connect("localhost:" + std::to_string(listener.Port), loop, why), nullptr) << why;
}

// A listener whose queue of connections is full (backlog 0 and one waiting)
// never answers a new one; the connection's wait runs the loop, so that the
// program's signals and keys are answered during it, each at once.
TEST(TcpConnect, AServerThatNeverAnswersIsGivenUpAfterFiveSecondsInAllAndTheLoopRunsMeanwhile) {
  test::VirtualClock clock;
  test::LoopbackListener listener(0);
  const int waiting = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(listener.Port));
  ASSERT_EQ(::connect(waiting, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  host::EventLoop loop;
  int signal[2];
  ASSERT_EQ(::pipe(signal), 0);
  std::vector<std::uint64_t> answered;
  loop.Watch(signal[0], [&] {
    char byte;
    if (::read(signal[0], &byte, 1) == 1) answered.push_back(clock.NowMs());
  });
  const std::uint64_t start = clock.NowMs();
  const std::vector<std::uint64_t> signalled{start + 500, start + 1000, start + 1500};
  for (std::uint64_t at : signalled)
    clock.At(at, [&] { [[maybe_unused]] ssize_t n = ::write(signal[1], "s", 1); });
  std::string why;
  EXPECT_EQ(host::TcpLine::Connect(listener.Address, loop, why), nullptr);
  EXPECT_EQ(why, "pas de réponse en 5 s");
  EXPECT_GE(clock.NowMs() - start, std::uint64_t{host::TcpLine::ConnectTimeoutMs});
  EXPECT_LT(clock.NowMs() - start, std::uint64_t{host::TcpLine::ConnectTimeoutMs} + 100);
  EXPECT_EQ(answered, signalled) << "every signal answered at once while the connection was awaited";
  ::close(signal[0]);
  ::close(signal[1]);
  ::close(waiting);
}

}  // namespace
