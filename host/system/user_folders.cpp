// SPDX-License-Identifier: MIT
#include "host/system/user_folders.h"

#include <cstdlib>

namespace host {

std::string UserFile(const char* variable, std::string_view homeFolder, std::string_view name) {
  const std::string rest = "/quendar/" + std::string(name);
  const char* base = std::getenv(variable);
  if (base != nullptr && base[0] == '/') return base + rest;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home + ("/" + std::string(homeFolder)) + rest;
  return {};
}

}  // namespace host
