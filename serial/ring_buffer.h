// SPDX-License-Identifier: MIT
#pragma once
// A byte queue of fixed capacity in a heap block. The block is obtained 16
// bytes larger than the ring so that the ring's bytes start on a paragraph
// inside it and are addressed by a 16-bit index from that segment. Empty
// and full are told by Count alone.
#include <cstdint>

#include "pc/heap.h"

namespace serial {

inline constexpr std::uint16_t MaxRingSize = 0xFC00;

struct RingBuffer {
  std::uint8_t* Block = nullptr;  // Size + 16 bytes; none when not obtained
  std::uint16_t Start = 0;        // segment of the ring's first byte
  std::uint16_t Size = 0;
  std::uint16_t Tail = 0;         // next byte to take out
  std::uint16_t Head = 0;         // where the next byte is stored
  std::uint16_t Count = 0;
};

bool Allocate(RingBuffer& ring, std::uint16_t size);
void Release(RingBuffer& ring);

// Stores a byte at Head and advances Head with wrap; Count is left alone.
inline void StoreAtHead(RingBuffer& ring, std::uint8_t byte) {
  *pc::Ptr(ring.Start, ring.Head) = byte;
  ring.Head = ring.Head + 1 == ring.Size ? 0 : ring.Head + 1;
}

// Reads the byte at Tail and advances Tail with wrap; Count is left alone.
inline std::uint8_t TakeAtTail(RingBuffer& ring) {
  const std::uint8_t byte = *pc::Ptr(ring.Start, ring.Tail);
  ring.Tail = ring.Tail + 1 == ring.Size ? 0 : ring.Tail + 1;
  return byte;
}

// Count is the one field that the foreground and the interrupt handler
// both change outside a critical section: each change is one indivisible
// read-change-write (one INC or DEC of a word on the PC), which the handler
// cannot come between, as handlers run only at the machine's safe points.
inline void IncreaseCount(RingBuffer& ring) { ++ring.Count; }
inline void DecreaseCount(RingBuffer& ring) { --ring.Count; }

}  // namespace serial
