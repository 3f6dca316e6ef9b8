// SPDX-License-Identifier: MIT
#pragma once
// Splits a fuzz input into pieces that arrive at times: the pieces are
// taken from the front, and the length of each and the time before it from
// the back, so that a seed made of real bytes keeps most of them as they
// are.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

class Splitter {
 public:
  Splitter(const std::uint8_t* data, std::size_t size) : Front(data), Back(data + size) {}

  bool Done() const { return Front == Back; }
  std::uint8_t Control() { return Front == Back ? 0 : *--Back; }
  std::string_view Chunk(std::size_t length) {
    length = std::min<std::size_t>(length, static_cast<std::size_t>(Back - Front));
    std::string_view chunk(reinterpret_cast<const char*>(Front), length);
    Front += length;
    return chunk;
  }

 private:
  const std::uint8_t* Front;
  const std::uint8_t* Back;
};

}  // namespace fuzz
