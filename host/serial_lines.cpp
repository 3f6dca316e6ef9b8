#include "host/serial_lines.h"

#include <cstdlib>
#include <string>

#include "host/serial_device.h"
#include "host/tcp_line.h"

namespace host {

std::unique_ptr<pc::SerialLine> OpenSerialLine(int comNumber, EventLoop& loop) {
  const std::string variable = "QUENDAR_COM" + std::to_string(comNumber);
  const char* wiring = std::getenv(variable.c_str());
  const std::string target = wiring && *wiring ? wiring : "/dev/ttyS" + std::to_string(comNumber - 1);
  const std::string tcp = "tcp:";
  if (target.starts_with(tcp)) return TcpLine::Connect(target.substr(tcp.size()), loop);
  return SerialDevice::Open(target, loop);
}

}  // namespace host
