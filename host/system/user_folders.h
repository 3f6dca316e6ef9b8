// SPDX-License-Identifier: MIT
#pragma once
// Where the files of the user's desktop go, by the XDG base directories.
#include <string>
#include <string_view>

namespace host {

// variable's folder (XDG_CONFIG_HOME, say), or when it is unset or relative
// (which the base directories count as unset) homeFolder under $HOME
// (".config"), then quendar/name; empty when HOME is no absolute path either.
std::string UserFile(const char* variable, std::string_view homeFolder, std::string_view name);

}  // namespace host
