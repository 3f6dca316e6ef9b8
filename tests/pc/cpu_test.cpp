// SPDX-License-Identifier: MIT
#include "pc/cpu.h"

#include <gtest/gtest.h>

#include "pc/console.h"
#include "pc/io_ports.h"
#include "support/test_machine.h"

namespace {

bool FlagWhileRunning = true;
int Calls = 0;

void Probe() {
  FlagWhileRunning = pc::Current().Processor.InterruptFlag;
  ++Calls;
  pc::Out(0x20, 0x20);
}

class Cpu : public ::testing::Test {
 protected:
  Cpu() {
    FlagWhileRunning = true;
    Calls = 0;
  }
  test::TestMachine t;
};

std::uint8_t InService(std::uint16_t pic) {
  pc::Out(pic, 0x0B);
  return pc::In(pic);
}

// The driver's way: save the vector, put its own handler there, and put
// the saved one back when it is done.
TEST_F(Cpu, AnIrqRunsTheHandlerOfItsOwnVectorUntilTheSavedOneIsPutBack) {
  pc::Out(0x21, 0x00);
  const auto interrupt = [this](int irq) {
    t.Machine.Pics.RaiseIrq(irq);
    pc::In(0x300);
    t.Machine.Pics.LowerIrq(irq);
  };
  const pc::InterruptHandler saved = pc::GetVector(0x0C);
  pc::SetVector(0x0C, &Probe);
  interrupt(5);
  EXPECT_EQ(Calls, 0) << "IRQ 5 has a vector of its own";
  interrupt(4);
  EXPECT_EQ(Calls, 1);
  pc::SetVector(0x0C, saved);
  interrupt(4);
  EXPECT_EQ(Calls, 1);
  EXPECT_EQ(InService(0x20), 0) << "the saved handler acknowledged it";
}

TEST_F(Cpu, BehindEveryIrqVectorTheBiosAcknowledgesTheInterrupt) {
  pc::Out(0x21, 0x00);
  for (int irq : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) {
    t.Machine.Pics.RaiseIrq(irq);
    pc::In(0x300);
    EXPECT_EQ(InService(0x20), 0) << irq;
    EXPECT_EQ(InService(0xA0), 0) << irq;
    EXPECT_EQ(t.Machine.Pics.Master.Irr, 0) << irq;
    t.Machine.Pics.LowerIrq(irq);
  }
}

TEST_F(Cpu, InterruptsWaitWhileTheFlagIsClearAndComeAtEnable) {
  pc::SetVector(0x0D, &Probe);
  pc::DisableInterrupts();
  t.Machine.Pics.RaiseIrq(5);
  pc::In(0x300);
  pc::Delay(10);
  EXPECT_EQ(Calls, 0);
  pc::EnableInterrupts();
  EXPECT_EQ(Calls, 1);
  EXPECT_FALSE(FlagWhileRunning);
  EXPECT_TRUE(t.Machine.Processor.InterruptFlag);
}

TEST_F(Cpu, ConsoleAndClockCallsAreSafePoints) {
  pc::SetVector(0x0D, &Probe);
  t.Machine.Pics.RaiseIrq(5);
  pc::WriteText("x");
  EXPECT_EQ(Calls, 1);
  t.Machine.Pics.LowerIrq(5);
  t.Machine.Pics.RaiseIrq(5);
  pc::Delay(1);
  EXPECT_EQ(Calls, 2);
}

TEST_F(Cpu, ACalledHandlerRunsWithTheFlagClearedAndGivesItBack) {
  for (bool flag : {true, false}) {
    t.Machine.Processor.InterruptFlag = flag;
    FlagWhileRunning = true;
    pc::CallHandler(&Probe);
    EXPECT_FALSE(FlagWhileRunning);
    EXPECT_EQ(t.Machine.Processor.InterruptFlag, flag);
  }
  EXPECT_EQ(Calls, 2);
}

}  // namespace
