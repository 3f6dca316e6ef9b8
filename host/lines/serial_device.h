// SPDX-License-Identifier: MIT
#pragma once
// A host serial device (/dev/ttyS0, a USB adapter, a pseudo-terminal), taken
// for this program alone as the trusted serial tools take one: flock() on
// it, TIOCEXCL while it is open, and no port whose UUCP lock (LCK..NAME) a
// live process holds. It is set in raw mode exactly as the UART is
// programmed (the rate nearest the divisor's, word length, parity and stop
// bits, CREAD, CLOCAL, no flow control of any kind), DTR and RTS following
// MCR, and given back its own settings when it closes. Whatever part of
// that a device refuses (a pseudo-terminal keeps no word length or parity)
// it goes on without: the UART model cuts the words itself.
#include <termios.h>

#include <memory>
#include <string>

#include "host/lines/fd_line.h"

namespace host {

class SerialDevice : public FdLine {
 public:
  // nullptr with why, in French, when the device cannot be opened or is
  // not a serial line: the system's words, "ce n'est pas un terminal", or
  // "déjà utilisé par le processus 1234". lockDirectory: where the UUCP
  // locks are.
  static std::unique_ptr<SerialDevice> Open(const std::string& path, EventLoop& loop, std::string& why,
                                            const std::string& lockDirectory = "/var/lock");
  ~SerialDevice() override;

  void SetControl(bool dtr, bool rts) override;

  // Gives every device still open its own settings back: the program ends
  // without closing its lines.
  static void GiveAllBack();

 protected:
  void Apply(const pc::LineFormat& format) override;

 private:
  SerialDevice(int fd, EventLoop& loop, const termios& own);
  void GiveBack();

  termios Own;           // the device's settings before it was opened
  bool Changed = false;  // whether the program has set it since
};

}  // namespace host
