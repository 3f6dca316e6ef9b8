// SPDX-License-Identifier: MIT
#pragma once
// The log of the sendings on the Linux desktop: $XDG_STATE_HOME/quendar/
// envois.log, by default ~/.local/state/quendar/envois.log, each line added
// by one write to a file opened O_APPEND, so that two programs logging at
// once never mix their lines.
#include <string>
#include <string_view>

namespace host {

// Where the log goes; empty when neither XDG_STATE_HOME nor HOME says.
std::string DefaultLogPath();

// Adds line at the end of the file at path, making the state folders it
// needs when it is the default one; false with why (French) when it cannot.
bool AppendLine(const std::string& path, std::string_view line, bool makeFolders, std::string& why);

}  // namespace host
