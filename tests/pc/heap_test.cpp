// SPDX-License-Identifier: MIT
#include "pc/heap.h"

#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace {

class Heap : public ::testing::Test {
 protected:
  test::TestMachine t;
  pc::Heap& Memory = t.Machine.Memory;
};

TEST_F(Heap, BlocksComeOnEightByteBoundariesInConventionalMemory) {
  std::uint8_t* a = pc::GetMem(100);
  std::uint8_t* b = pc::GetMem(3);
  std::uint8_t* c = pc::GetMem(1);
  EXPECT_EQ(Memory.Linear(a), pc::Heap::Origin);
  EXPECT_EQ(Memory.Linear(b), pc::Heap::Origin + 104);
  EXPECT_EQ(Memory.Linear(c), pc::Heap::Origin + 112);
  EXPECT_EQ(pc::Ofs(b), 8);
  EXPECT_EQ(pc::Ptr(pc::Seg(b), pc::Ofs(b)), b);
  EXPECT_EQ(pc::Ptr(pc::Seg(b) - 1, pc::Ofs(b) + 16), b);
  EXPECT_EQ(Memory.Used, 120u);
}

TEST_F(Heap, TheBudgetBoundsWhatIsInUseAtOnce) {
  Memory.Budget = 64;
  std::uint8_t* a = pc::GetMem(40);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(pc::GetMem(25), nullptr);
  EXPECT_NE(pc::GetMem(24), nullptr);
  pc::FreeMem(a, 40);
  EXPECT_NE(pc::GetMem(40), nullptr);
  EXPECT_EQ(pc::GetMem(1), nullptr);
  EXPECT_EQ(pc::GetMem(0), nullptr);
}

TEST_F(Heap, FreedNeighboursJoinAndAreUsedAgain) {
  std::uint8_t* a = pc::GetMem(16);
  std::uint8_t* b = pc::GetMem(16);
  std::uint8_t* c = pc::GetMem(16);
  pc::FreeMem(a, 16);
  pc::FreeMem(c, 16);
  pc::FreeMem(b, 16);
  EXPECT_EQ(Memory.Used, 0u);
  EXPECT_EQ(pc::GetMem(pc::Heap::Capacity), a) << "the whole heap is one free block again";
}

TEST_F(Heap, ABlockTooLargeForAnyFreeSpaceIsRefused) {
  std::uint8_t* a = pc::GetMem(pc::Heap::Capacity / 2);
  pc::GetMem(8);
  pc::FreeMem(a, pc::Heap::Capacity / 2);
  EXPECT_EQ(pc::GetMem(pc::Heap::Capacity / 2 + 8), nullptr);
  EXPECT_EQ(pc::GetMem(pc::Heap::Capacity / 2), a);
}

}  // namespace
