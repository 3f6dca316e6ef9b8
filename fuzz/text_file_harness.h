// SPDX-License-Identifier: MIT
#pragma once
// One fuzz case of the text file reader, shared by the fuzz target and the
// unit test that replays its corpus and regressions.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace fuzz {

// Loads the bytes as a file through the load dialog on a test machine, and
// checks the store's rules after it: a file refused or unreadable leaves
// the store reset, a loaded one keeps nothing past its lines and no line
// end or Ctrl-Z in them, and saving a loaded text and loading it back gives
// the same text. Returns the first rule broken. On a disk in memory and one
// machine kept from input to input, for the fuzz target's rate.
std::optional<std::string> CheckTextFile(const std::uint8_t* data, std::size_t size);
// The same on a new machine and its real disk, a directory of its own, as
// the unit tests replay the seeds and the inputs that once broke a check.
std::optional<std::string> CheckTextFileOnDisk(const std::uint8_t* data, std::size_t size);

// The same file read by the reader directly, as the load dialog calls it,
// on one machine and a disk in memory kept from input to input: the reader
// stops with no error but a bad number or a file past any text, reads no
// further than its bound, keeps the image within the store's rules, and a
// text it read, put in the store, saved and read again, is the same.
std::optional<std::string> CheckTextReader(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
