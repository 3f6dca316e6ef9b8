#include "host/tcp_line.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pc/console.h"
#include "pc/uart8250.h"
#include "serial/com_port.h"
#include "support/loopback_listener.h"
#include "support/real_line_platform.h"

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

}  // namespace
