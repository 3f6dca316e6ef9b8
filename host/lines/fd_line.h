// SPDX-License-Identifier: MIT
#pragma once
// A serial line on a host descriptor (a serial device, a TCP socket, a
// WebSocket connection): its input is watched in the event loop and handed
// to the UART; the characters that the UART's shift register finished go
// out together before the next wait, so the far end gets the bytes at the
// line's pace, a few at a time.
//
// The UART's format is applied once it is complete: the driver programs
// the divisor and the word register by register, and only the last of
// those settings is meant for the line, so the newest one waits for the
// line's next write or wait.
//
// The line takes at most ReadBudget bytes a wake-up, and none while the
// UART has not taken the last ones: a far end that floods the program
// leaves the rest in the kernel, and the program answers its keys and
// signals between two reads. A far end that is gone (end of file, a reset,
// an I/O error, or no byte taken for StallLimitMs while some wait to go) is
// reported as lost.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "host/system/event_loop.h"
#include "pc/serial_line.h"

namespace host {

class FdLine : public pc::SerialLine {
 public:
  static constexpr std::size_t ReadBudget = 4096;
  static constexpr std::uint64_t StallLimitMs = 10000;

  // Takes fd, which must be non-blocking.
  FdLine(int fd, EventLoop& loop);
  ~FdLine() override;
  FdLine(const FdLine&) = delete;
  FdLine& operator=(const FdLine&) = delete;

  void Configure(const pc::LineFormat& format) final { Pending = format; }
  void Send(std::uint8_t byte) override;

 protected:
  int Fd() const { return Descriptor; }
  // Sets the descriptor as format says.
  virtual void Apply(const pc::LineFormat& format) = 0;
  // One write; what was written, or -1 with errno. Called with nothing
  // to write when Holding().
  virtual long WriteSome(const char* data, std::size_t size);
  // Whether a write took bytes that the descriptor has yet to get (a
  // protocol's frame half sent).
  virtual bool Holding() const { return false; }
  // One read, its bytes delivered; what was read, 0 at the end, or -1 with
  // errno.
  virtual long ReadAndDeliver();
  // A last write of what waits to go, before the line closes (in the
  // destructor of the class that writes); what the descriptor does not take
  // is dropped.
  void SendRest();

 private:
  void BeforeWait();
  void ApplyPending();
  void Flush();
  void ReadSome();
  void WatchInput(bool watch);
  void Lose();

  int Descriptor;
  EventLoop& Loop;
  std::optional<pc::LineFormat> Pending;
  std::string Unsent;              // what the descriptor did not take at once
  std::uint64_t LastTakenMs = 0;   // when it last took some, or they began to wait
  bool Watching = false;
};

}  // namespace host
