// A server at the far end of a real TCP line that goes away mid-text: the
// host line reports itself lost, the 8250 drops its modem inputs, and the
// sending stops and says so, the port closed.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "document/text_store.h"
#include "serial/irq_slot.h"
#include "serial/transmit_dialog.h"
#include "support/loopback_listener.h"
#include "support/real_line_platform.h"

namespace {

enum class Going { EndOfFile, Reset };

void NoStage(serial::SendStage) {}
void NoLine(int, int) {}
const serial::SendView Unseen{NoStage, NoLine};

class LineLoss : public testing::TestWithParam<Going> {
 protected:
  LineLoss() {
    ::setenv("QUENDAR_COM1", Listener.Wiring.c_str(), 1);
    document::ResetText();
    document::LinesPerPage = 20;
    for (int n = 1; n <= 200; ++n) document::TextLines[n] = std::string(40, 'x');
  }
  ~LineLoss() override { ::unsetenv("QUENDAR_COM1"); }

  // Gives the go-ahead, takes about a line, then goes.
  void Serve() {
    const int fd = Listener.Accept();
    if (fd < 0) return;
    ::send(fd, "#", 1, MSG_NOSIGNAL);
    std::string heard;
    char buffer[64];
    while (heard.size() < 40) {
      const long n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n == 0) break;
      if (n > 0) heard.append(buffer, static_cast<std::size_t>(n));
      if (n < 0) ::usleep(1000);
    }
    if (GetParam() == Going::Reset) {
      const linger abort{1, 0};  // a close that resets the connection
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    ::close(fd);
  }

  test::LoopbackListener Listener;
  test::RealLineMachine m;
};

TEST_P(LineLoss, TheSendingStopsAndThePortIsClosed) {
  std::thread server([this] { Serve(); });
  serial::SendRequest request;
  request.Speed = 4800;
  request.LineCount = 200;
  const serial::SendEnd end = serial::SendText(request, Unseen);
  server.join();
  EXPECT_EQ(end, serial::SendEnd::LineLost);
  EXPECT_EQ(serial::IrqSlots[4].First, nullptr) << "port closed";
  EXPECT_EQ(m.Machine.Memory.Used, 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, LineLoss, testing::Values(Going::EndOfFile, Going::Reset),
                         [](const testing::TestParamInfo<Going>& info) {
                           return info.param == Going::Reset ? std::string("Reset") : std::string("EndOfFile");
                         });

}  // namespace
