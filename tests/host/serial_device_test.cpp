#include "host/serial_device.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pc/console.h"
#include "pc/io_ports.h"
#include "pc/uart8250.h"
#include "serial/com_port.h"
#include "support/real_line_platform.h"

namespace {

constexpr std::uint16_t Com1 = 0x3F8;

// A pseudo-terminal whose slave COM1 is wired to; the test holds the
// master, as the far end of the line.
class PtyLine : public ::testing::Test {
 protected:
  PtyLine() {
    char name[256];
    int slave = -1;
    EXPECT_EQ(::openpty(&Master, &slave, name, nullptr, nullptr), 0);
    ::fcntl(Master, F_SETFL, O_NONBLOCK);
    ::close(slave);  // the line opens it again when the program first uses COM1
    ::setenv("QUENDAR_COM1", name, 1);
  }
  ~PtyLine() override {
    ::unsetenv("QUENDAR_COM1");
    ::close(Master);
  }

  // What the far end reads until it has count bytes; the program runs
  // meanwhile, for the bytes leave only as the UART sends them.
  std::string ReadFarEnd(std::size_t count) {
    std::string bytes;
    char buffer[256];
    while (bytes.size() < count) {
      const long n = ::read(Master, buffer, sizeof buffer);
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
  // Whether the slave side is closed: the master then reports a hang-up.
  bool SlaveClosed() {
    pollfd p{Master, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
  }
  std::string Receive(std::size_t count) {
    std::string bytes;
    for (std::uint8_t byte = 0; bytes.size() < count;) {
      if (serial::GetByte(Port, byte)) {
        bytes += static_cast<char>(byte);
      } else {
        m.Machine.Idle();
      }
    }
    return bytes;
  }
  void Send(const std::string& bytes) {
    for (char c : bytes)
      while (!serial::PutByte(Port, static_cast<std::uint8_t>(c))) m.Machine.Idle();
  }

  int Master = -1;
  test::RealLineMachine m;
  serial::ComPort Port;
};

TEST_F(PtyLine, BytesCrossTheLineBothWaysCutToSevenBits) {
  ASSERT_NE(serial::Open(Port, Com1, 4, 24, 0x1A, 100, 100), nullptr);
  Send("Bonjour \xC9t\xE9");
  EXPECT_EQ(ReadFarEnd(11), "Bonjour Iti");
  ASSERT_EQ(::write(Master, "#\xE9\r\n", 4), 4);
  EXPECT_EQ(Receive(4), "#i\r\n");
  serial::Close(Port);
}

struct RateCase {
  std::uint16_t Divisor;
  std::uint8_t LineControl;
  speed_t Speed;
  bool TwoStopBits;
};

TEST_F(PtyLine, TheDeviceIsProgrammedAsTheUartIs) {
  const RateCase cases[] = {{96, 0x1A, B1200, false}, {24, 0x1E, B4800, true}, {12, 0x03, B9600, false}};
  for (const RateCase& c : cases) {
    ASSERT_NE(serial::Open(Port, Com1, 4, c.Divisor, c.LineControl, 10, 10), nullptr);
    termios tio{};
    ASSERT_EQ(::tcgetattr(Master, &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), c.Speed) << c.Divisor;
    EXPECT_EQ(::cfgetispeed(&tio), c.Speed) << c.Divisor;
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.TwoStopBits) << c.Divisor;
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u) << "raw";
    serial::Close(Port);
  }
}

TEST_F(PtyLine, TheLineOpensAtTheFirstUseAndClosesWhenDtrDrops) {
  EXPECT_TRUE(SlaveClosed());
  ASSERT_NE(serial::Open(Port, Com1, 4, 24, 0x1A, 10, 10), nullptr);
  EXPECT_FALSE(SlaveClosed());
  serial::Close(Port);
  pc::Delay(pc::HangUpMs + 20);
  EXPECT_TRUE(SlaveClosed());
  ASSERT_NE(serial::Open(Port, Com1, 4, 24, 0x1A, 10, 10), nullptr) << "and opens again for the next use";
  EXPECT_FALSE(SlaveClosed());
  serial::Close(Port);
}

TEST(SerialLines, APortWhoseDeviceCannotBeOpenedIsAbsent) {
  ::setenv("QUENDAR_COM2", "/nonexistent/ttyQ", 1);
  test::RealLineMachine m;
  serial::ComPort port;
  EXPECT_EQ(pc::In(0x2F8 + 5), 0xFF);
  EXPECT_EQ(serial::Open(port, 0x2F8, 3, 96, 0x1A, 10, 10), nullptr);
  ::unsetenv("QUENDAR_COM2");
}

}  // namespace
