// SPDX-License-Identifier: MIT
// A server at the far end of a real line (TCP, a pseudo-terminal) that goes
// away mid-text: the host line reports itself lost, the 8250 drops its
// modem inputs, and the sending stops and says so, the port closed.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "document/text_store.h"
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
