// SPDX-License-Identifier: MIT
#pragma once
// Who holds a serial device, seen without opening it: the live process of
// a UUCP lock, or of a flock() on the device.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace host {

// The live process whose UUCP lock (LCK..NAME in lockDirectory) names the
// device, by the name given or, for a link, the device's own; or 0.
pid_t UucpLockHolder(const std::string& path, const std::string& lockDirectory);

// The process that holds a flock() on the device, as /proc/locks lists it;
// or 0.
pid_t FlockHolder(const struct stat& device);

}  // namespace host
