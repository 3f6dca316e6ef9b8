// SPDX-License-Identifier: MIT
#pragma once
// The program's heap in conventional memory. Blocks have real-mode
// addresses and start on 8-byte boundaries, as a DOS program's heap hands
// them out, so a block does not always begin on a paragraph. A byte budget,
// which tests lower, bounds what may be in use at once.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace pc {

class Heap {
 public:
  // Linear address of the heap's first byte (a paragraph) and its size.
  static constexpr std::uint32_t Origin = 0x20000;
  static constexpr std::uint32_t Capacity = 0x80000;

  Heap();
  // nullptr when no free block is large enough or the budget is spent.
  std::uint8_t* Obtain(std::size_t size);
  void Give(std::uint8_t* block, std::size_t size);
  std::uint32_t Linear(const std::uint8_t* address) const;
  std::uint8_t* At(std::uint32_t linear);

  std::size_t Budget = Capacity;
  std::size_t Used = 0;

 private:
  std::vector<std::uint8_t> Memory;
  std::map<std::uint32_t, std::uint32_t> Free;  // offset -> length, no two adjacent
};

// The language's GetMem and FreeMem on the current machine.
std::uint8_t* GetMem(std::size_t size);
void FreeMem(std::uint8_t* block, std::size_t size);
// Seg, Ofs and Ptr: a heap address as a normalised segment:offset pair.
std::uint16_t Seg(const std::uint8_t* address);
std::uint16_t Ofs(const std::uint8_t* address);
std::uint8_t* Ptr(std::uint16_t segment, std::uint16_t offset);

}  // namespace pc
