// SPDX-License-Identifier: MIT
// A server at the far end of a real line (TCP, a pseudo-terminal) that goes
// away mid-text: the host line reports itself lost, the 8250 drops its
// modem inputs, and the sending stops and says so, the port closed.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "document/text_store.h"
#include "pc/console.h"
#include "pc/uart8250.h"
#include "serial/irq_slot.h"
#include "serial/transmission.h"
#include "support/loopback_listener.h"
#include "support/pty_pair.h"
#include "support/real_line_platform.h"
#include "support/virtual_clock.h"

namespace {

enum class Going { EndOfFile, Reset, CablePulled };

void NoStage(serial::SendStage) {}
void NoLine(int, int) {}
const serial::SendView Unseen{NoStage, NoLine};

// A master reports a hang-up for as long as nobody has the other side
// open, and nothing tells when that ends: it is looked at every
// millisecond, for a long while at most, so that a line never opened
// ends the test.
bool WaitUntilOpened(int master) {
  for (int polls = 0; polls < 10000; ++polls) {
    pollfd watch{master, POLLIN, 0};
    ::poll(&watch, 1, 0);
    if (!(watch.revents & POLLHUP)) return true;
    ::usleep(1000);
  }
  return false;
}

// The server answers within the machine's waits, on the virtual clock: it
// gives the go-ahead a moment after the line opened, takes about a line,
// then goes.
class LineLoss : public testing::TestWithParam<Going> {
 protected:
  LineLoss() {
    ::setenv("QUENDAR_COM1", OverPty() ? Pty.Name.c_str() : Listener.Wiring.c_str(), 1);
    document::ResetText();
    document::LinesPerPage = 20;
    for (int n = 1; n <= 200; ++n) document::TextLines[n] = std::string(40, 'x');
    Clock.At(Clock.NowMs() + 300, [this] { GiveGoAhead(); });
  }
  ~LineLoss() override {
    ::unsetenv("QUENDAR_COM1");
    if (Server >= 0 && !OverPty()) ::close(Server);
  }

  bool OverPty() const { return GetParam() == Going::CablePulled; }

  void GiveGoAhead() {
    Server = OverPty() ? Pty.Master : Listener.Accept();
    ASSERT_GE(Server, 0);
    ASSERT_EQ(::write(Server, "#", 1), 1);
    m.Platform.Loop.Watch(Server, [this] { Listen(); });
  }

  void Listen() {
    char buffer[64];
    const long n = ::read(Server, buffer, sizeof buffer);
    if (n > 0) Heard += static_cast<std::size_t>(n);
    if (Heard < 40 && n != 0) return;
    m.Platform.Loop.Forget(Server);
    if (OverPty()) {
      Pty.Close();
    } else {
      if (GetParam() == Going::Reset) {
        const linger abort{1, 0};  // a close that resets the connection
        ::setsockopt(Server, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
      }
      ::close(Server);
    }
    Server = -1;
  }

  test::VirtualClock Clock;
  test::LoopbackListener Listener;
  test::PtyPair Pty;
  test::RealLineMachine m;
  int Server = -1;
  std::size_t Heard = 0;
};

TEST_P(LineLoss, TheSendingStopsAndThePortIsClosed) {
  serial::SendRequest request;
  request.Speed = 4800;
  request.LineCount = 200;
  const serial::SendEnd end = serial::SendText(request, Unseen);
  EXPECT_GE(Heard, 40u) << "the server took a line before it went";
  EXPECT_EQ(end, serial::SendEnd::LineLost);
  EXPECT_EQ(serial::IrqSlots[4].First, nullptr) << "port closed";
  EXPECT_EQ(m.Machine.Memory.Used, 0u);
}

std::string WayName(const testing::TestParamInfo<Going>& info) {
  static const char* const names[] = {"EndOfFile", "Reset", "CablePulled"};
  return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, LineLoss, testing::Values(Going::EndOfFile, Going::Reset, Going::CablePulled),
                         WayName);

}  // namespace

namespace {

// A pseudo-terminal that echoes nothing back to the far end.
void MakeRaw(const test::PtyPair& pty) {
  termios raw{};
  ::tcgetattr(pty.Master, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(pty.Master, TCSANOW, &raw);
}

// An adapter pulled out mid-text and plugged in again: the device comes
// back under the same stable name (a /dev/serial/by-id link) to another
// node. The loss names the line, the text stays, and a new sending works.
TEST(AdapterPulledOut, TheLossIsToldAndTheSameNameServesAgain) {
  const std::string byId = "/tmp/quendar-by-id-" + std::to_string(::getpid());
  document::ResetText();
  document::LinesPerPage = 20;
  for (int n = 1; n <= 200; ++n) document::TextLines[n] = std::string(40, 'x');
  ::setenv("QUENDAR_COM1", byId.c_str(), 1);
  test::RealLineMachine m;
  serial::SendRequest request;
  request.Speed = 4800;
  request.LineCount = 200;
  {
    test::PtyPair first;
    MakeRaw(first);
    ASSERT_EQ(::symlink(first.Name.c_str(), byId.c_str()), 0);
    std::jthread pull([&first] {
      if (!WaitUntilOpened(first.Master) || ::write(first.Master, "#", 1) != 1) return;
      std::string heard;
      for (char buffer[64]; heard.size() < 100 && WaitUntilOpened(first.Master);) {
        const long n = ::read(first.Master, buffer, sizeof buffer);
        if (n > 0) heard.append(buffer, static_cast<std::size_t>(n));
        if (n <= 0) ::usleep(1000);
      }
      first.Close();
    });
    EXPECT_EQ(serial::SendText(request, Unseen), serial::SendEnd::LineLost);
  }
  const std::vector<std::string> told = m.Platform.Lines.Refusals();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].starts_with("COM1, " + byId + " : liaison perdue (")) << told[0];
  for (int n = 1; n <= 200; ++n) ASSERT_EQ(document::TextLines[n], std::string(40, 'x')) << n;
  ::unlink(byId.c_str());
  pc::Delay(pc::HangUpMs + 20);  // the port let go, as before any new sending
  test::PtyPair second;
  MakeRaw(second);
  ASSERT_EQ(::symlink(second.Name.c_str(), byId.c_str()), 0);
  std::jthread serve([&second] {
    if (WaitUntilOpened(second.Master)) [[maybe_unused]] const long n = ::write(second.Master, "#", 1);
  });
  request.LineCount = 1;
  document::TextLines[1] = "fin";
  EXPECT_EQ(serial::SendText(request, Unseen), serial::SendEnd::Sent);
  serve.join();
  char heard[5];
  ASSERT_EQ(::read(second.Master, heard, sizeof heard), 5);
  EXPECT_EQ(std::string(heard, 5), "fin\r\n");
  EXPECT_EQ(m.Platform.Lines.Refusals(), std::vector<std::string>{});
  ::unlink(byId.c_str());
  ::unsetenv("QUENDAR_COM1");
}

}  // namespace
