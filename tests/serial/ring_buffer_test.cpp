// SPDX-License-Identifier: MIT
#include "serial/ring_buffer.h"

#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace {

TEST(RingBuffer, TheRingStartsOnAParagraphInsideItsBlock) {
  test::TestMachine t;
  bool sawUnaligned = false;
  for (std::uint16_t size : {1, 3, 100, 5000, 7, 64512, 12}) {
    serial::RingBuffer ring;
    ASSERT_TRUE(serial::Allocate(ring, size)) << size;
    const std::uint32_t block = t.Machine.Memory.Linear(ring.Block);
    const std::uint32_t start = ring.Start * 16u;
    sawUnaligned |= block % 16 != 0;
    EXPECT_GE(start, block) << size;
    EXPECT_LT(start - block, 16u) << size;
    EXPECT_LE(start + size, block + size + 16u) << size;
    EXPECT_EQ(ring.Size, size);
    EXPECT_EQ(ring.Count, 0);
    EXPECT_EQ(ring.Head, 0);
    EXPECT_EQ(ring.Tail, 0);
  }
  EXPECT_TRUE(sawUnaligned) << "the sizes should give blocks off a paragraph";
}

TEST(RingBuffer, BytesGoRoundTheRingInOrder) {
  test::TestMachine t;
  serial::RingBuffer ring;
  ASSERT_TRUE(serial::Allocate(ring, 3));
  std::string out;
  for (char c : std::string("abcdefg")) {
    serial::StoreAtHead(ring, static_cast<std::uint8_t>(c));
    serial::IncreaseCount(ring);
    if (ring.Count == 2) {
      out += static_cast<char>(serial::TakeAtTail(ring));
      serial::DecreaseCount(ring);
    }
    EXPECT_LT(ring.Head, 3);
  }
  EXPECT_EQ(out, "abcdef");
  EXPECT_EQ(ring.Count, 1);
  EXPECT_EQ(serial::TakeAtTail(ring), 'g');
}

TEST(RingBuffer, AllocationFailsWhenTheHeapHasNoRoomAndReleaseGivesBack) {
  test::TestMachine t;
  serial::RingBuffer ring;
  t.Machine.Memory.Budget = 115;
  EXPECT_FALSE(serial::Allocate(ring, 100));
  EXPECT_EQ(ring.Block, nullptr);
  t.Machine.Memory.Budget = 120;
  ASSERT_TRUE(serial::Allocate(ring, 100));
  EXPECT_EQ(t.Machine.Memory.Used, 120u);
  serial::Release(ring);
  EXPECT_EQ(t.Machine.Memory.Used, 0u);
}

}  // namespace
