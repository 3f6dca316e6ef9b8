// SPDX-License-Identifier: MIT
#pragma once
// One fuzz case of the terminal input parser, shared by the fuzz target and
// the unit test that replays its corpus and regressions.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "host/terminal/input_parser.h"

namespace fuzz {

// The scan codes that an extended key (character 0) may carry.
using ScanSet = std::bitset<256>;

// The scan codes of the enhanced keyboard's extended keys, plain and with
// Shift, Ctrl or Alt, and Ctrl-2's 3 (what a NUL byte types).
const ScanSet& ExtendedScans();

// What is implausible about one event, or nothing.
std::optional<std::string> EventProblem(const host::InputEvent& event);

// Feeds the bytes to a parser in chunks at times that the bytes themselves
// choose, and checks every event, the parser's deadline, and that the keys
// are those of the same bytes read at once whenever no wait ran out between
// two chunks. Returns the first rule broken.
std::optional<std::string> CheckInputParser(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
