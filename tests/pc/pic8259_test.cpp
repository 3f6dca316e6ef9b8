// SPDX-License-Identifier: MIT
#include "pc/pic8259.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/cpu.h"
#include "pc/io_ports.h"
#include "support/test_machine.h"

namespace {

// Every vector that reaches a handler, in order; the handler sends the
// non-specific EOIs, to the slave first, as an IRQ handler does.
std::vector<std::uint8_t> Served;

template <std::uint8_t Vector>
void Record() {
  Served.push_back(Vector);
}

template <std::uint8_t Vector>
void RecordAndAcknowledge() {
  Served.push_back(Vector);
  if (Vector >= pc::SlaveVectorBase) pc::Out(0xA0, 0x20);
  pc::Out(0x20, 0x20);
}

std::uint8_t InService(std::uint16_t pic) {
  pc::Out(pic, 0x0B);
  const std::uint8_t isr = pc::In(pic);
  pc::Out(pic, 0x0A);
  return isr;
}

class Pic : public ::testing::Test {
 protected:
  Pic() { Served.clear(); }
  test::TestMachine t;
  pc::Pic8259Pair& Pics = t.Machine.Pics;
};

TEST_F(Pic, AtPowerOnOnlyIrq3And4AreMasked) {
  EXPECT_EQ(pc::In(0x21), 0x18);
  EXPECT_EQ(pc::In(0xA1), 0x00);
}

TEST_F(Pic, ARequestIsLatchedOnTheRisingEdgeAndServedOnce) {
  pc::SetVector(0x0D, &RecordAndAcknowledge<0x0D>);
  Pics.RaiseIrq(5);
  EXPECT_TRUE(Served.empty()) << "delivered only at a safe point";
  pc::In(0x300);
  EXPECT_EQ(Served, std::vector<std::uint8_t>{0x0D});
  pc::In(0x300);  // still high, acknowledged: no new edge
  EXPECT_EQ(Served.size(), 1u);
  Pics.LowerIrq(5);
  Pics.RaiseIrq(5);
  pc::In(0x300);
  EXPECT_EQ(Served.size(), 2u);
}

TEST_F(Pic, ARequestWithdrawnBeforeItIsTakenIsLost) {
  pc::SetVector(0x0D, &RecordAndAcknowledge<0x0D>);
  pc::DisableInterrupts();
  Pics.RaiseIrq(5);
  Pics.LowerIrq(5);
  pc::EnableInterrupts();
  EXPECT_TRUE(Served.empty());
}

TEST_F(Pic, TheLineIsHighWhileAnyOfItsDriversRaisesIt) {
  Pics.RaiseIrq(5);
  Pics.RaiseIrq(5);
  Pics.LowerIrq(5);
  EXPECT_EQ(Pics.Master.Irr, 0x20);
  Pics.LowerIrq(5);
  EXPECT_EQ(Pics.Master.Irr, 0x00);
}

TEST_F(Pic, AMaskedRequestWaitsInIrrUntilUnmasked) {
  pc::SetVector(0x0C, &RecordAndAcknowledge<0x0C>);
  Pics.RaiseIrq(4);
  pc::In(0x300);
  EXPECT_TRUE(Served.empty());
  pc::Out(0x20, 0x0A);
  EXPECT_EQ(pc::In(0x20), 0x10);
  pc::Out(0x21, 0x00);
  EXPECT_EQ(Served, std::vector<std::uint8_t>{0x0C}) << "taken right after the unmasking write";
}

TEST_F(Pic, HigherPrioritiesInterruptAServiceAndLowerOnesWaitForItsEoi) {
  pc::SetVector(0x0D, &Record<0x0D>);  // leaves IRQ 5 in service
  pc::SetVector(0x0B, &RecordAndAcknowledge<0x0B>);
  pc::SetVector(0x0E, &RecordAndAcknowledge<0x0E>);
  pc::Out(0x21, 0x00);
  Pics.RaiseIrq(5);
  pc::In(0x300);
  Pics.RaiseIrq(6);
  Pics.RaiseIrq(3);
  pc::In(0x300);
  EXPECT_EQ(Served, (std::vector<std::uint8_t>{0x0D, 0x0B}));
  EXPECT_EQ(InService(0x20), 0x20);
  pc::Out(0x20, 0x20);  // the EOI of IRQ 5
  pc::In(0x300);
  EXPECT_EQ(Served, (std::vector<std::uint8_t>{0x0D, 0x0B, 0x0E}));
  EXPECT_EQ(InService(0x20), 0x00);
}

TEST_F(Pic, TwoRequestsAtOnceAreServedInPriorityOrder) {
  pc::SetVector(0x0F, &RecordAndAcknowledge<0x0F>);
  pc::SetVector(0x09, &RecordAndAcknowledge<0x09>);
  pc::SetVector(0x71, &RecordAndAcknowledge<0x71>);
  pc::DisableInterrupts();
  Pics.RaiseIrq(7);
  Pics.RaiseIrq(9);
  Pics.RaiseIrq(1);
  pc::EnableInterrupts();
  EXPECT_EQ(Served, (std::vector<std::uint8_t>{0x09, 0x71, 0x0F}));
}

TEST_F(Pic, TheSlaveIsServedThroughTheMastersIrq2) {
  pc::SetVector(0x72, &Record<0x72>);
  Pics.RaiseIrq(10);
  pc::In(0x300);
  EXPECT_EQ(Served, std::vector<std::uint8_t>{0x72});
  EXPECT_EQ(InService(0x20), 0x04);
  EXPECT_EQ(InService(0xA0), 0x04);
  pc::Out(0xA0, 0x20);
  pc::Out(0x20, 0x20);
  EXPECT_EQ(InService(0x20), 0x00);
  EXPECT_EQ(InService(0xA0), 0x00);
}

TEST_F(Pic, AMaskedSlaveLineKeepsTheCascadeQuiet) {
  pc::SetVector(0x72, &RecordAndAcknowledge<0x72>);
  pc::Out(0xA1, 0x04);
  Pics.RaiseIrq(10);
  pc::In(0x300);
  EXPECT_TRUE(Served.empty());
  EXPECT_EQ(Pics.Master.Irr & 0x04, 0);
  pc::Out(0xA1, 0x00);
  pc::In(0x300);
  EXPECT_EQ(Served, std::vector<std::uint8_t>{0x72});
}

}  // namespace
