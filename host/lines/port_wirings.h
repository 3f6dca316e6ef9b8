// SPDX-License-Identifier: MIT
#pragma once
// What each COM port is wired to, and where that comes from: the variable
// QUENDAR_COMn, else a line "COMn = WIRING" of the configuration file, else
// the built-in /dev/ttyS0 ... /dev/ttyS3. A wiring is a serial device by
// its full path, tcp:HOST:PORT or a WebSocket server (ws://, wss://, see
// websocket_line.h); one that is none is told, never passed over: the
// port then does not open.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

inline constexpr std::string_view TcpPrefix = "tcp:";

// The one reading of a wiring, for the environment and the file alike:
// false with why ("n'est ni ...", to follow the wiring and " : ").
bool CheckWiring(std::string_view wiring, std::string& why);

struct PortWiring {
  enum class From : std::uint8_t { BuiltIn, File, Environment };
  std::string Wiring;  // "/dev/ttyS0", "tcp:127.0.0.1:3615"
  From Source = From::BuiltIn;
  std::string Place;  // for File: "FILE:LINE"
  std::string Error;  // for a wiring from the environment that is none: why
};

// The lines "COMn = WIRING" of a configuration file's text, file its
// name: the wiring of each port the file names, and a message
// "FILE:LINE: ..." (French) for each line that is wrong. Blank lines and
// what follows a "#" do not count; spaces around "=" are optional.
struct Configuration {
  std::array<PortWiring, 4> Ports;  // Wiring empty for a port the file does not name
  std::vector<std::string> Errors;
};
Configuration ReadConfiguration(std::string_view text, const std::string& file);

// $XDG_CONFIG_HOME/quendar/quendar.conf, or ~/.config/quendar/quendar.conf;
// empty when neither can be told.
std::string ConfigurationPath();

// Reads the configuration file at path (none there: no wiring from a
// file) for the rest of the run; what is wrong in it, and in the
// variables QUENDAR_COMn, as messages that name where.
std::vector<std::string> LoadConfiguration(const std::string& path);

// What port comNumber (1 to 4) is wired to now.
PortWiring WiringOf(int comNumber);

}  // namespace host
