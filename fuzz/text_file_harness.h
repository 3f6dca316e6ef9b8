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
// the same text. Returns the first rule broken.
std::optional<std::string> CheckTextFile(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
