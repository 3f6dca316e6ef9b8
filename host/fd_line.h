#pragma once
// A serial line on a host descriptor (a serial device or a TCP socket): its
// input is watched in the event loop and handed to the UART; the characters
// that the UART's shift register finished go out together before the next
// wait, so the far end gets the bytes at the line's pace, a few at a time.
#include <cstddef>
#include <string>

#include "host/event_loop.h"
#include "pc/serial_line.h"

namespace host {

class FdLine : public pc::SerialLine {
 public:
  // Takes fd, which must be non-blocking.
  FdLine(int fd, EventLoop& loop);
  ~FdLine() override;
  FdLine(const FdLine&) = delete;
  FdLine& operator=(const FdLine&) = delete;

  void Send(std::uint8_t byte) override;

 protected:
  int Fd() const { return Descriptor; }
  // One write; what was written, or -1 with errno.
  virtual long WriteSome(const char* data, std::size_t size);

 private:
  void ReadAll();
  void Flush();

  int Descriptor;
  EventLoop& Loop;
  std::string Unsent;  // what the descriptor did not take at once
};

}  // namespace host
