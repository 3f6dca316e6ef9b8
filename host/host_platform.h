#pragma once
// The PC stand-in on Linux: the monotonic clock, the terminal as screen and
// keyboard (and mouse), signals, and one poll() to wait on all of them.
#include <cstdint>
#include <optional>
#include <string>

#include "host/ansi_writer.h"
#include "host/event_loop.h"
#include "host/input_parser.h"
#include "host/linux_files.h"
#include "host/serial_lines.h"
#include "host/signal_pipe.h"
#include "host/terminal.h"
#include "pc/platform.h"

namespace host {

class HostPlatform : public pc::Platform {
 public:
  // Takes the terminal over; false with a message when it cannot.
  bool Start(std::string& error);
  bool Mono() const { return !Colour; }
  // QUENDAR_MOUSE=1: the terminal's mouse drives a PC mouse driver.
  bool Mouse() const { return MouseEnabled; }

  std::uint64_t NowMs() override;
  void Wait(pc::Machine& machine, std::uint64_t deadlineMs) override;
  void Present(const pc::VideoMemory& video) override;
  void Tone(unsigned hz) override;
  std::uint64_t DeviceSlackMs() const override { return DeviceSlack; }
  [[noreturn]] void Terminate(int status, const std::vector<std::string>& lines,
                             const std::vector<std::string>& errors) override;
  std::unique_ptr<pc::SerialLine> OpenSerialLine(int comNumber) override;
  pc::FileSystem& Files() override { return Disk; }

 private:
  void ReadTerminal(pc::Machine& machine);
  void Deliver(pc::Machine& machine, const InputEvent& event);
  void HandleSignals(pc::Machine& machine);
  // Whether the terminal is large enough (LargeEnough); shows the message
  // and holds the keys back when not.
  void CheckSize();
  // The whole screen again, or the notice when the terminal is too small.
  void Redraw(pc::Machine& machine);
  static std::string HomeDirectory();

  // A line's characters then leave ten or so at a time, at its rate on
  // average, and the program wakes 50 times a second rather than once a
  // character.
  static constexpr std::uint64_t DeviceSlack = 20;

  Terminal Tty;
  ConsoleShiftKeys ShiftKeys;
  Charset Chars = Charset::Utf8;
  AnsiWriter Writer;
  InputParser Parser;
  SignalPipe Signals;
  EventLoop Loop;
  SerialLines Lines{Loop};
  LinuxFiles Disk{".", HomeDirectory()};
  bool Colour = true;
  bool MouseEnabled = false;
  bool LargeEnough = true;
  bool Sounding = false;
  std::optional<std::pair<int, int>> LastPointer;
  pc::Machine* Waiting = nullptr;
  const pc::VideoMemory* LastVideo = nullptr;
};

}  // namespace host
