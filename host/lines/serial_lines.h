// SPDX-License-Identifier: MIT
#pragma once
// The lines of the COM ports on this host, each as its wiring says (see
// port_wirings.h): a serial device, a TCP connection or a WebSocket one.
#include <memory>
#include <string>
#include <vector>

#include "host/lines/port_wirings.h"
#include "host/system/event_loop.h"
#include "pc/serial_line.h"

namespace host {

struct PortState {
  PortWiring Wiring;
  bool Opens = false;  // and takes the server's settings
  std::string Reason;  // why not; for a port that opens, what to know of it
};

// The line of COM port comNumber (1 to 4), opened, its input watched in
// loop; nullptr when it cannot be opened, with reason: the wiring and why,
// in French ("/dev/ttyS0 : Permission non accordée"). What goes wrong once
// it is open (it is lost, it refuses the UART's settings) is told in
// reason too, which must outlive the line.
std::unique_ptr<pc::SerialLine> OpenSerialLine(int comNumber, EventLoop& loop, std::string& reason);

// Tries COM port comNumber (1 to 4) now, with the server's settings at both
// its rates, and lets it go again as it was.
PortState ProbePort(int comNumber);

// The program's COM lines. The dialogs only say that a port did not open
// or that its line was cut; why is kept here, to be told once the terminal
// is given back.
class SerialLines {
 public:
  explicit SerialLines(EventLoop& loop) : Loop(loop) {}
  std::unique_ptr<pc::SerialLine> Open(int comNumber);
  // One line for each port whose last use failed, COM1 first:
  // "COM1, /dev/ttyS0 : Permission non accordée".
  std::vector<std::string> Refusals() const;
  // Why the last try of comNumber failed, without its wiring; empty when it
  // did not.
  std::string Refusal(int comNumber) const;

 private:
  EventLoop& Loop;
  std::string Reasons[4];  // empty for a port that served or was never tried
};

}  // namespace host
