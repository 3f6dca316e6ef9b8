// SPDX-License-Identifier: MIT
#include "host/lines/serial_lines.h"

#include <cstdlib>

#include "host/lines/serial_device.h"
#include "host/lines/tcp_line.h"
#include "host/lines/websocket_line.h"

namespace host {
namespace {

constexpr std::string_view TcpPrefix = "tcp:";

}  // namespace

std::string PortWiring(int comNumber) {
  const std::string variable = "QUENDAR_COM" + std::to_string(comNumber);
  const char* wiring = std::getenv(variable.c_str());
  return wiring && *wiring ? wiring : "/dev/ttyS" + std::to_string(comNumber - 1);
}

namespace {

std::unique_ptr<FdLine> OpenWiring(const std::string& wiring, EventLoop& loop, std::string& reason) {
  std::string why;
  std::unique_ptr<FdLine> line;
  if (wiring.starts_with(TcpPrefix)) {
    line = TcpLine::Connect(wiring.substr(TcpPrefix.size()), loop, why);
  } else if (WebSocketLine::Names(wiring)) {
    line = WebSocketLine::Connect(wiring, loop, why);
  } else {
    line = SerialDevice::Open(wiring, loop, why);
  }
  if (line) {
    line->TellTroubleTo(reason, wiring);
  } else {
    reason = wiring + " : " + why;
  }
  return line;
}

}  // namespace

std::unique_ptr<pc::SerialLine> OpenSerialLine(int comNumber, EventLoop& loop, std::string& reason) {
  return OpenWiring(PortWiring(comNumber), loop, reason);
}

PortState ProbePort(int comNumber) {
  EventLoop loop;
  PortState state;
  state.Wiring = PortWiring(comNumber);
  std::unique_ptr<FdLine> line = OpenWiring(state.Wiring, loop, state.Reason);
  if (!line) return state;
  // The server's two settings, as a sending would set them; the device
  // gets its own back as the line closes.
  for (const std::uint32_t rate : {1200u, 4800u}) {
    line->Configure(pc::LineFormat{rate, 7, pc::ParityMode::Even, 1});
    loop.RunOnce(0);
  }
  state.Opens = !line->IsRefused();
  const auto* device = dynamic_cast<const SerialDevice*>(line.get());
  if (state.Opens && device && device->IsPseudoTerminal())
    state.Reason = "pseudo-terminal : seuls sa vitesse et son contrôle de flux sont vérifiés";
  return state;
}

std::unique_ptr<pc::SerialLine> SerialLines::Open(int comNumber) {
  std::string& reason = Reasons[comNumber - 1];
  reason.clear();
  return OpenSerialLine(comNumber, Loop, reason);
}

std::vector<std::string> SerialLines::Refusals() const {
  std::vector<std::string> lines;
  for (int i = 0; i < 4; ++i)
    if (!Reasons[i].empty()) lines.push_back("COM" + std::to_string(i + 1) + ", " + Reasons[i]);
  return lines;
}

std::string SerialLines::Refusal(int comNumber) const {
  const std::string& reason = Reasons[comNumber - 1];
  const std::string prefix = PortWiring(comNumber) + " : ";
  return reason.starts_with(prefix) ? reason.substr(prefix.size()) : reason;
}

}  // namespace host
