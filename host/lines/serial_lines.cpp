// SPDX-License-Identifier: MIT
#include "host/lines/serial_lines.h"

#include "host/lines/serial_device.h"
#include "host/lines/tcp_line.h"

namespace host {

namespace {

// The line a wiring names; nullptr with why when there is none.
std::unique_ptr<pc::SerialLine> LineOf(const PortWiring& port, EventLoop& loop, std::string& why) {
  why = port.Error;
  if (!why.empty()) return nullptr;  // a wiring that is none is not tried
  if (port.Wiring.starts_with(TcpPrefix)) return TcpLine::Connect(port.Wiring.substr(TcpPrefix.size()), loop, why);
  return SerialDevice::Open(port.Wiring, loop, why);
}

}  // namespace

std::unique_ptr<pc::SerialLine> OpenSerialLine(int comNumber, EventLoop& loop, std::string& reason) {
  const PortWiring port = WiringOf(comNumber);
  std::string why;
  std::unique_ptr<pc::SerialLine> line = LineOf(port, loop, why);
  if (!line) reason = port.Wiring + " : " + why;
  return line;
}

PortState ProbePort(int comNumber) {
  EventLoop loop;
  PortState state;
  state.Wiring = WiringOf(comNumber);
  state.Opens = OpenSerialLine(comNumber, loop, state.Reason) != nullptr;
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

}  // namespace host
