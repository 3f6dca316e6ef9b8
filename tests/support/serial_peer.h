// SPDX-License-Identifier: MIT
#pragma once
// The far end of a COM port in tests: what the program sent and when, how
// it programmed the line and set DTR and RTS, and bytes to send it. A peer
// outlives the machine that it is wired to.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/serial_line.h"

namespace test {

class SerialPeer {
 public:
  // The line that the UART gets when it opens, or nullptr if Refuse.
  std::unique_ptr<pc::SerialLine> Connect(const std::uint64_t& clockMs);
  bool Connected() const { return Line != nullptr; }
  // Bytes to the program; lost while no line is open.
  void Say(std::string_view bytes);
  // The far end goes for good: the open line reports itself lost, and
  // what the program sends from then on is heard by nobody.
  void Die();

  bool Refuse = false;  // the line cannot be opened
  std::uint64_t OpenTakesMs = 0;  // as a far connection does, the clock going on
  int Connections = 0;
  std::string Heard;                     // every byte the program sent
  std::vector<std::uint64_t> HeardAtMs;  // when each one left the UART
  pc::LineFormat Format;
  bool Dtr = false;
  bool Rts = false;

 private:
  friend class PeerLine;
  pc::SerialLine* Line = nullptr;
};

}  // namespace test
