// SPDX-License-Identifier: MIT
#pragma once
// What the program asks of its host beyond a DOS PC's pieces: the date and
// time, what a COM port is wired to and why it did not open, and the log of
// the sendings.
#include <string>
#include <string_view>

#include "pc/platform.h"

namespace pc {

DateTime LocalDateTime();
std::string SerialLineWiring(int comNumber);
std::string SerialLineRefusal(int comNumber);
void AppendLogLine(std::string_view line);

}  // namespace pc
