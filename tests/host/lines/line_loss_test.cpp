// SPDX-License-Identifier: MIT
// A server at the far end of a real line (TCP, a pseudo-terminal) that goes
// away mid-text: the host line reports itself lost, the 8250 drops its
// modem inputs, and the sending stops and says so, the port closed.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "document/text_store.h"
#include "serial/irq_slot.h"
#include "serial/transmission.h"
#include "support/loopback_listener.h"
#include "support/pty_pair.h"
#include "support/real_line_platform.h"

namespace {

enum class Going { EndOfFile, Reset, CablePulled };

void NoStage(serial::SendStage) {}
void NoLine(int, int) {}
const serial::SendView Unseen{NoStage, NoLine};

class LineLoss : public testing::TestWithParam<Going> {
 protected:
  LineLoss() {
    const bool pty = GetParam() == Going::CablePulled;
    ::setenv("QUENDAR_COM1", pty ? Pty.Name.c_str() : Listener.Wiring.c_str(), 1);
    document::ResetText();
    document::LinesPerPage = 20;
    for (int n = 1; n <= 200; ++n) document::TextLines[n] = std::string(40, 'x');
  }
  ~LineLoss() override { ::unsetenv("QUENDAR_COM1"); }

  // Gives the go-ahead, takes about a line, then goes.
  void Serve() {
    const bool pty = GetParam() == Going::CablePulled;
    const int fd = pty ? Pty.Master : Listener.Accept();
    if (fd < 0) return;
    if (pty && !WaitUntilOpened(fd)) return;
    if (::write(fd, "#", 1) != 1) return;
    std::string heard;
    char buffer[64];
    // Gives up after a long while, so that a sending that fails ends the test.
    for (int polls = 0; heard.size() < 40 && polls < 10000; ++polls) {
      const long n = ::read(fd, buffer, sizeof buffer);
      if (n == 0) break;
      if (n > 0) heard.append(buffer, static_cast<std::size_t>(n));
      if (n < 0) ::usleep(1000);
    }
    if (pty) return Pty.Close();
    if (GetParam() == Going::Reset) {
      const linger abort{1, 0};  // a close that resets the connection
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    ::close(fd);
  }

  // A master reports a hang-up for as long as nobody has the other side
  // open, and nothing tells when that ends: it is looked at every
  // millisecond, for a long while at most, so that a line never opened
  // ends the test.
  static bool WaitUntilOpened(int master) {
    for (int polls = 0; polls < 10000; ++polls) {
      pollfd watch{master, POLLIN, 0};
      ::poll(&watch, 1, 0);
      if (!(watch.revents & POLLHUP)) return true;
      ::usleep(1000);
    }
    return false;
  }

  test::LoopbackListener Listener;
  test::PtyPair Pty;
  test::RealLineMachine m;
};

TEST_P(LineLoss, TheSendingStopsAndThePortIsClosed) {
  std::jthread server([this] { Serve(); });
  serial::SendRequest request;
  request.Speed = 4800;
  request.LineCount = 200;
  const serial::SendEnd end = serial::SendText(request, Unseen);
  server.join();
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
