// The one place where the Linux host is wired to the program.
#include <cstdio>
#include <string>

#include "app/main_menu.h"
#include "host/host_platform.h"
#include "pc/machine.h"

int main() {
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
