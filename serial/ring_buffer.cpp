// SPDX-License-Identifier: MIT
#include "serial/ring_buffer.h"

namespace serial {
namespace {
constexpr std::uint16_t Slack = 16;  // room to move the ring onto a paragraph
}

bool Allocate(RingBuffer& ring, std::uint16_t size) {
  ring.Block = pc::GetMem(size + Slack);
  if (!ring.Block) return false;
  ring.Start = static_cast<std::uint16_t>(pc::Seg(ring.Block) + (pc::Ofs(ring.Block) != 0 ? 1 : 0));
  ring.Size = size;
  ring.Tail = 0;
  ring.Head = 0;
  ring.Count = 0;
  return true;
}

void Release(RingBuffer& ring) {
  if (ring.Block) pc::FreeMem(ring.Block, ring.Size + Slack);
}

}  // namespace serial
