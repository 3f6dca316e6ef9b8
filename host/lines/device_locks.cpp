// SPDX-License-Identifier: MIT
#include "host/lines/device_locks.h"

#include <sys/sysmacros.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "host/system/processes.h"

namespace host {

// A lock is a text file holding the process number: "      1234\n".
pid_t UucpLockHolder(const std::string& path, const std::string& lockDirectory) {
  namespace fs = std::filesystem;
  std::vector<std::string> names{fs::path(path).filename()};
  std::error_code error;
  const std::string own = fs::canonical(path, error).filename();
  if (!error && own != names.front()) names.push_back(own);
  for (const std::string& name : names) {
    std::ifstream lock(lockDirectory + "/LCK.." + name);
    long pid = 0;
    if (lock >> pid && ProcessRuns(static_cast<pid_t>(pid))) return static_cast<pid_t>(pid);
  }
  return 0;
}

// A line of /proc/locks: "1: FLOCK  ADVISORY  WRITE 1234 00:05:6 0 EOF".
FlockHolders::FlockHolders() {
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, file;
    long pid = 0;
    if (fields >> number >> kind >> mode >> access >> pid >> file && kind == "FLOCK") ByFile[file] = pid;
  }
}

pid_t FlockHolders::Of(const struct stat& device) const {
  char file[64];
  std::snprintf(file, sizeof file, "%02x:%02x:%lu", major(device.st_dev), minor(device.st_dev),
                static_cast<unsigned long>(device.st_ino));
  const auto holder = ByFile.find(file);
  return holder == ByFile.end() ? 0 : holder->second;
}

pid_t FlockHolder(const struct stat& device) { return FlockHolders().Of(device); }

}  // namespace host
