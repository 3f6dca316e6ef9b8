// SPDX-License-Identifier: MIT
#pragma once
// Writing all of a buffer to a descriptor, the one way the host does it:
// a write cut short by a signal or taking only part goes on where it
// stopped, and a descriptor without room (EAGAIN) is waited on until it has
// some. Async-signal-safe: the terminal's fatal path uses it.
#include <string_view>

namespace host {

// 0 once every byte is written; otherwise the errno of the write that
// failed, ENOSPC for one that took nothing.
int WriteAll(int fd, std::string_view bytes);

}  // namespace host
