// SPDX-License-Identifier: MIT
#pragma once
// What each COM port is wired to on this host. QUENDAR_COM1 ... QUENDAR_COM4
// name a serial device (by default /dev/ttyS0 ... /dev/ttyS3),
// tcp:HOST:PORT, or a WebSocket server: ws://HOST[:PORT]/PATH, wss://...
// (and ws+binary://, wss+binary:// for binary frames).
#include <memory>
#include <string>
#include <vector>

#include "host/system/event_loop.h"
#include "pc/serial_line.h"

namespace host {

struct PortState {
  std::string Wiring;
  bool Opens = false;  // and takes the server's settings
  std::string Reason;  // why not; for a port that opens, what to know of it
};

// What COM port comNumber (1 to 4) is wired to: "/dev/ttyS0",
// "tcp:127.0.0.1:3615".
std::string PortWiring(int comNumber);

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
