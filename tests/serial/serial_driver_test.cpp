// SPDX-License-Identifier: MIT
#include "serial/serial_driver.h"

#include <gtest/gtest.h>

#include "pc/exit_chain.h"
#include "serial/irq_slot.h"
#include "serial/serial_fixture.h"

namespace {

using test::Com1;
using test::Com2;
using test::Com3;

int EarlierRuns = 0;
void Earlier() { ++EarlierRuns; }

class SerialDriver : public test::SerialFixture {};

TEST_F(SerialDriver, InitEmptiesTheTableAndRegistersSerialExitFirst) {
  ASSERT_NE(OpenCom1(), nullptr);
  pc::SetExitHandler(&Earlier);
  serial::SerialInit();
  for (const serial::IrqSlot& slot : serial::IrqSlots) {
    EXPECT_EQ(slot.SavedVector, nullptr);
    EXPECT_FALSE(slot.WasMasked);
    EXPECT_EQ(slot.First, nullptr);
    EXPECT_EQ(slot.Last, nullptr);
  }
  EXPECT_EQ(pc::GetExitHandler(), &serial::SerialExit);
  EXPECT_EQ(serial::SavedExitHandler, &Earlier);
}

TEST_F(SerialDriver, EveryWayOutGivesBackWhatThePortsStillHold) {
  // 0: the quit confirmation; 2: the orderly stop after a file error;
  // 204: a run-time error.
  for (int status : {0, 2, 204}) {
    EarlierRuns = 0;
    pc::SetExitHandler(&Earlier);
    serial::SerialInit();
    const pc::InterruptHandler irq4 = pc::GetVector(0x0C), irq3 = pc::GetVector(0x0B);
    const std::uint8_t masks = pc::In(0x21);
    serial::ComPort com2, com3;
    ASSERT_NE(OpenCom1(), nullptr);
    ASSERT_NE(serial::Open(com2, Com2, 3, test::Divisor1200, test::SevenEven1, 10, 10), nullptr);
    ASSERT_NE(serial::Open(com3, Com3, 0, test::Divisor1200, test::SevenEven1, 10, 10), nullptr);
    const std::size_t heapInUse = t.Machine.Memory.Used;
    try {
      pc::Halt(status);
    } catch (const test::ProgramEnded& end) {
      EXPECT_EQ(end.Status, status);
    }
    for (std::uint16_t base : {Com1, Com2, Com3}) {
      EXPECT_EQ(pc::In(base + 4), 0x00) << status << " " << base;
      EXPECT_EQ(pc::In(base + 1), 0x00) << status << " " << base;
      EXPECT_EQ(pc::In(base + 3) & 0x80, 0) << status << " " << base;
    }
    for (const test::SerialPeer& peer : Peers) EXPECT_FALSE(peer.Dtr);
    EXPECT_EQ(pc::GetVector(0x0C), irq4);
    EXPECT_EQ(pc::GetVector(0x0B), irq3);
    EXPECT_EQ(pc::In(0x21), masks);
    EXPECT_EQ(serial::IrqSlots[4].SavedVector, nullptr);
    EXPECT_EQ(serial::IrqSlots[3].SavedVector, nullptr);
    EXPECT_EQ(EarlierRuns, 1) << "the chain goes on after SerialExit";
    EXPECT_EQ(serial::IrqSlots[4].First, &Port) << "ports stay linked";
    EXPECT_EQ(t.Machine.Memory.Used, heapInUse) << "and allocated";
    serial::Release(Port.RxBuffer);
    serial::Release(Port.TxBuffer);
    for (serial::ComPort* port : {&com2, &com3}) {
      serial::Release(port->RxBuffer);
      serial::Release(port->TxBuffer);
    }
  }
}

struct BudgetCase {
  std::size_t Budget;
  const char* What;
};

TEST_F(SerialDriver, OpenFailsWithNothingChangedWhenTheHeapHasNoRoomForARing) {
  const BudgetCase cases[] = {{0, "no room for the receive ring"}, {120, "room for the receive ring only"},
                              {239, "a byte short of both"}};
  for (const BudgetCase& c : cases) {
    t.Machine.Memory.Budget = c.Budget;
    const auto vectors = t.Machine.Processor.Vectors;
    const std::uint8_t masks = pc::In(0x21);
    EXPECT_EQ(OpenCom1(100, 100), nullptr) << c.What;
    EXPECT_EQ(t.Machine.Memory.Used, 0u) << c.What;
    EXPECT_EQ(t.Machine.Processor.Vectors, vectors) << c.What;
    EXPECT_EQ(pc::In(0x21), masks) << c.What;
    EXPECT_EQ(pc::In(Com1 + 3), 0x00) << c.What << ": the UART is as it was";
    EXPECT_EQ(pc::In(Com1 + 4), 0x00) << c.What;
    EXPECT_EQ(serial::IrqSlots[4].First, nullptr) << c.What;
  }
  t.Machine.Memory.Budget = 240;
  ASSERT_NE(OpenCom1(100, 100), nullptr);
  serial::Close(Port);
}

}  // namespace
