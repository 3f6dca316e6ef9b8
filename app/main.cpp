// The one place where the Linux host is wired to the program.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_menu.h"
#include "app/send_command.h"
#include "host/headless_platform.h"
#include "host/host_platform.h"
#include "pc/exit_chain.h"
#include "pc/machine.h"

namespace {

// quendar --send FILE --port N ...: the sending on a machine without a
// terminal, whose disk is the file's folder.
int RunSendCommand(const std::vector<std::string_view>& arguments) {
  app::SendOptions options;
  std::string error;
  if (!app::ReadSendArguments(arguments, options, error)) {
    std::fprintf(stderr, "quendar : %s\n", error.c_str());
    return app::SendUsage;
  }
  const std::size_t slash = options.File.rfind('/');
  host::HeadlessPlatform platform(slash == std::string::npos ? "." : options.File.substr(0, slash + 1));
  if (!platform.Start(error)) {
    std::fprintf(stderr, "quendar : %s\n", error.c_str());
    return 1;
  }
  pc::Machine machine(platform);
  pc::SetCurrent(&machine);
  app::StartModules();
  pc::Halt(app::RunSend(options));
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  if (!arguments.empty() && arguments.front() == "--send") return RunSendCommand(arguments);
  host::HostPlatform platform;
  std::string error;
  if (!platform.Start(error)) {
    std::fprintf(stderr, "quendar: %s\n", error.c_str());
    return 1;
  }
  pc::Machine machine(platform, platform.Mono());
  machine.Mouse.Install(platform.Mouse());
  pc::SetCurrent(&machine);
  app::StartModules();
  app::RunProgram();
}
