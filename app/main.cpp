// SPDX-License-Identifier: MIT
// The one place where the Linux host is wired to the program.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/export_command.h"
#include "app/import_command.h"
#include "app/main_menu.h"
#include "app/preview_command.h"
#include "app/send_command.h"
#include "app/wire_command.h"
#include "host/system/headless_platform.h"
#include "host/system/host_platform.h"
#include "host/lines/serial_lines.h"
#include "pc/exit_chain.h"
#include "pc/machine.h"
#include "quendar_version.h"

namespace {

// A command that reads a text (--send, --wire, --preview,
// --import, --export) on a machine
// without a terminal; logFile, when given, takes the place of the log of
// the sendings.
template <typename Run>
int RunWithoutScreen(const std::string& logFile, Run run) {
  host::HeadlessPlatform platform;
  platform.SetLogFile(logFile);
  std::string error;
  if (!platform.Start(error)) {
    std::fprintf(stderr, "quendar : %s\n", error.c_str());
    return 1;
  }
  pc::Machine machine(platform);
  pc::SetCurrent(&machine);
  app::StartModules();
  pc::Halt(run());
}

int RunScreen() {
  host::HostPlatform platform;
  std::string error;
  if (!platform.Start(error)) {
    std::fprintf(stderr, "quendar : %s\n", error.c_str());
    return 1;
  }
  pc::Machine machine(platform, platform.Mono());
  machine.Mouse.Install(platform.Mouse());
  pc::SetCurrent(&machine);
  app::StartModules();
  app::RunProgram();
  return 0;
}

int Print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  return 0;
}

// 0 when at least one port opens, else 1.
int ShowPorts() {
  std::vector<host::PortState> states;
  std::size_t width = app::PortWiringWidth;
  for (int com = 1; com <= 4; ++com) {
    states.push_back(host::ProbePort(com));
    width = std::max(width, states.back().Wiring.size());
  }
  bool anyOpens = false;
  for (int com = 1; com <= 4; ++com) {
    const host::PortState& state = states[com - 1];
    Print(stdout, app::PortLine(com, state.Wiring, state.Opens, state.Reason, width));
    anyOpens = anyOpens || state.Opens;
  }
  return anyOpens ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const app::Command command = app::ParseCommandLine(arguments);
  switch (command.Kind) {
    case app::CommandKind::Screen:
      return RunScreen();
    case app::CommandKind::Help:
      return Print(stdout, app::HelpText());
    case app::CommandKind::Version:
      return Print(stdout, app::VersionLine("quendar", QUENDAR_VERSION, QUENDAR_GIT_DESCRIPTION));
    case app::CommandKind::Ports:
      return ShowPorts();
    case app::CommandKind::Send:
      return RunWithoutScreen(command.Send.LogFile, [&] { return app::RunSend(command.Send); });
    case app::CommandKind::Wire:
      return RunWithoutScreen({}, [&] { return app::RunWire(command.Stream); });
    case app::CommandKind::Preview:
      return RunWithoutScreen({}, [&] { return app::RunPreview(command.Stream); });
    case app::CommandKind::Import:
      return RunWithoutScreen({}, [&] { return app::RunImport(command.Import); });
    case app::CommandKind::Export:
      return RunWithoutScreen({}, [&] { return app::RunExport(command.Export); });
    case app::CommandKind::Wrong:
      break;
  }
  std::fprintf(stderr, "quendar : %s\n", command.Error.c_str());
  Print(stderr, app::UsageText());
  return app::UsageStatus;
}
