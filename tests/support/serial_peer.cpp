// SPDX-License-Identifier: MIT
#include "support/serial_peer.h"

namespace test {

class PeerLine : public pc::SerialLine {
 public:
  PeerLine(SerialPeer& peer, const std::uint64_t& clockMs) : Peer(peer), ClockMs(clockMs) { Peer.Line = this; }
  ~PeerLine() override { Peer.Line = nullptr; }

  void Configure(const pc::LineFormat& format) override { Peer.Format = format; }
  void SetControl(bool dtr, bool rts) override {
    Peer.Dtr = dtr;
    Peer.Rts = rts;
  }
  void Send(std::uint8_t byte) override {
    if (IsLost()) return;
    Peer.Heard += static_cast<char>(byte);
    Peer.HeardAtMs.push_back(ClockMs);
  }

 private:
  SerialPeer& Peer;
  const std::uint64_t& ClockMs;
};

std::unique_ptr<pc::SerialLine> SerialPeer::Connect(const std::uint64_t& clockMs) {
  if (Refuse) return nullptr;
  ++Connections;
  return std::make_unique<PeerLine>(*this, clockMs);
}

void SerialPeer::Die() {
  if (Line) Line->ReportLost();
}

void SerialPeer::Say(std::string_view bytes) {
  if (!Line) return;
  for (char c : bytes) Line->Deliver(static_cast<std::uint8_t>(c));
}

}  // namespace test
