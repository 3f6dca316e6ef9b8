// SPDX-License-Identifier: MIT
#include "pc/heap.h"

#include <iterator>

#include "pc/machine.h"

namespace pc {
namespace {
constexpr std::size_t Granule = 8;
std::uint32_t Rounded(std::size_t size) {
  return static_cast<std::uint32_t>((size + Granule - 1) / Granule * Granule);
}
}  // namespace

Heap::Heap() : Memory(Capacity) { Free.emplace(0, Capacity); }

std::uint8_t* Heap::Obtain(std::size_t size) {
  const std::uint32_t length = Rounded(size);
  if (length == 0 || Used + length > Budget) return nullptr;
  for (auto it = Free.begin(); it != Free.end(); ++it) {
    if (it->second < length) continue;
    const auto [offset, free] = *it;
    Free.erase(it);
    if (free > length) Free.emplace(offset + length, free - length);
    Used += length;
    return Memory.data() + offset;
  }
  return nullptr;
}

void Heap::Give(std::uint8_t* block, std::size_t size) {
  std::uint32_t offset = static_cast<std::uint32_t>(block - Memory.data());
  std::uint32_t length = Rounded(size);
  Used -= length;
  auto next = Free.lower_bound(offset);
  if (next != Free.end() && next->first == offset + length) {
    length += next->second;
    next = Free.erase(next);
  }
  if (next != Free.begin()) {
    auto previous = std::prev(next);
    if (previous->first + previous->second == offset) {
      previous->second += length;
      return;
    }
  }
  Free.emplace(offset, length);
}

std::uint32_t Heap::Linear(const std::uint8_t* address) const {
  return Origin + static_cast<std::uint32_t>(address - Memory.data());
}

std::uint8_t* Heap::At(std::uint32_t linear) { return Memory.data() + (linear - Origin); }

std::uint8_t* GetMem(std::size_t size) { return Current().Memory.Obtain(size); }
void FreeMem(std::uint8_t* block, std::size_t size) { Current().Memory.Give(block, size); }

std::uint16_t Seg(const std::uint8_t* address) {
  return static_cast<std::uint16_t>(Current().Memory.Linear(address) >> 4);
}

std::uint16_t Ofs(const std::uint8_t* address) {
  return static_cast<std::uint16_t>(Current().Memory.Linear(address) & 0x0F);
}

std::uint8_t* Ptr(std::uint16_t segment, std::uint16_t offset) {
  return Current().Memory.At(segment * 16u + offset);
}

}  // namespace pc
