// SPDX-License-Identifier: MIT
#pragma once
// Whether another process still runs: the holder of a device's lock, the
// writer of a save's hidden file.
#include <sys/types.h>

namespace host {

// A process that runs, ours to signal or not (EPERM says it is there).
bool ProcessRuns(pid_t pid);

}  // namespace host
