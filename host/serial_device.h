#pragma once
// A host serial device (/dev/ttyS0, a USB adapter, a pseudo-terminal) in
// raw mode, programmed as the UART is: the rate nearest the divisor's, word
// length, parity and stop bits, DTR and RTS following MCR. Whatever part of
// that a device refuses (a pseudo-terminal keeps only the rate) it goes on
// without: the UART model cuts the words itself.
#include <memory>
#include <string>

#include "host/fd_line.h"

namespace host {

class SerialDevice : public FdLine {
 public:
  // nullptr with why (the system's words) when the device cannot be opened.
  static std::unique_ptr<SerialDevice> Open(const std::string& path, EventLoop& loop, std::string& why);

  void Configure(const pc::LineFormat& format) override;
  void SetControl(bool dtr, bool rts) override;

 private:
  using FdLine::FdLine;
};

}  // namespace host
