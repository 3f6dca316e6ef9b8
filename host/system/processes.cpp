// SPDX-License-Identifier: MIT
#include "host/system/processes.h"

#include <signal.h>

#include <cerrno>

namespace host {

bool ProcessRuns(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace host
