// SPDX-License-Identifier: MIT
#pragma once
// DOS's standard error handle (2): where a program that runs without the
// screen reports its progress and its failures. Whether the handle is a
// character device (IOCTL 4400h) tells a terminal, where a line can be
// redrawn in place, from a file or a pipe.
#include <string_view>

namespace pc {

// Code page 437 bytes, written as they come.
void WriteStandardError(std::string_view text);
// The host's bytes, as a name came from the command line, unchanged.
void WriteStandardErrorAsGiven(std::string_view text);
// UTF-8 text (what is not code page 437: an imported character), in the
// terminal's character set.
void WriteStandardErrorText(std::string_view utf8);
bool StandardErrorIsDevice();

}  // namespace pc
