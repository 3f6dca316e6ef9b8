// SPDX-License-Identifier: MIT
#pragma once
// The system's words for an error, as the French C library says them: the
// program speaks French whatever locale the host has installed.
#include <string>

namespace host {

// An errno value.
std::string ErrorWords(int error);
// A getaddrinfo() result (EAI_...); systemError is the errno that came with
// EAI_SYSTEM, in the thread that resolved.
std::string ResolverErrorWords(int error, int systemError);

}  // namespace host
