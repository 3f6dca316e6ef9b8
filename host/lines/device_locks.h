// SPDX-License-Identifier: MIT
#pragma once
// Who holds a serial device, seen without opening it: the live process of
// a UUCP lock, or of a flock() on the device.
#include <sys/stat.h>
#include <sys/types.h>

#include <map>
#include <string>

namespace host {

// The live process whose UUCP lock (LCK..NAME in lockDirectory) names the
// device, by the name given or, for a link, the device's own; or 0.
pid_t UucpLockHolder(const std::string& path, const std::string& lockDirectory);

// The processes that hold a flock(), as /proc/locks lists them, read once
// for many devices (the system takes its time to list them).
class FlockHolders {
 public:
  FlockHolders();
  // The one that holds device, or 0.
  pid_t Of(const struct stat& device) const;

 private:
  std::map<std::string, pid_t> ByFile;  // "MAJOR:MINOR:INODE", in hexadecimal but the inode
};

// The process that holds a flock() on the device, or 0.
pid_t FlockHolder(const struct stat& device);

}  // namespace host
