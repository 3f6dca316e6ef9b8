#pragma once
// What each COM port is wired to on this host. QUENDAR_COM1 ... QUENDAR_COM4
// name a serial device (by default /dev/ttyS0 ... /dev/ttyS3) or
// tcp:HOST:PORT.
#include <memory>

#include "host/event_loop.h"
#include "pc/serial_line.h"

namespace host {

// The line of COM port comNumber (1 to 4), opened, its input watched in
// loop; nullptr when it cannot be opened.
std::unique_ptr<pc::SerialLine> OpenSerialLine(int comNumber, EventLoop& loop);

}  // namespace host
