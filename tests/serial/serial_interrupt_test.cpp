// SPDX-License-Identifier: MIT
#include "serial/serial_interrupt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/cpu.h"
#include "pc/io_ports.h"
#include "serial/serial_fixture.h"

namespace {

using test::Com1;

int PreviousCalls = 0;
void Previous() { ++PreviousCalls; }  // sends no EOI, to show who does

// Stands in front of an interrupt controller and notes each EOI written to it.
class EoiSpy : public pc::PortDevice {
 public:
  EoiSpy(pc::PortDevice& chip, std::uint16_t port, std::vector<std::uint16_t>& log)
      : Chip(chip), Port(port), Log(log) {}
  std::uint8_t Read(std::uint16_t offset) override { return Chip.Read(offset); }
  void Write(std::uint16_t offset, std::uint8_t value) override {
    if (offset == 0 && value == 0x20) Log.push_back(Port);
    Chip.Write(offset, value);
  }

 private:
  pc::PortDevice& Chip;
  std::uint16_t Port;
  std::vector<std::uint16_t>& Log;
};

struct UnclaimedCase {
  std::uint8_t Irq;
  bool LineLive;  // unmasked before the driver took it
  bool Claimed;   // the port has received a byte
  int PreviousCalls;
  std::vector<std::uint16_t> Eois;
};

class SerialInterrupt : public test::SerialFixture {};

TEST_F(SerialInterrupt, AnInterruptThatNoPortClaimsGoesToThePreviousHandlerOrIsAcknowledged) {
  const UnclaimedCase cases[] = {
      {4, true, false, 1, {}},         {4, false, false, 0, {0x20}},       {4, true, true, 0, {0x20}},
      {10, true, false, 1, {}},        {10, false, false, 0, {0xA0, 0x20}}, {10, true, true, 0, {0xA0, 0x20}},
  };
  for (const UnclaimedCase& c : cases) {
    std::vector<std::uint16_t> eois;
    EoiSpy master(t.Machine.Pics.Master, 0x20, eois), slave(t.Machine.Pics.Slave, 0xA0, eois);
    t.Machine.Ports.Map(0x20, 2, master);
    t.Machine.Ports.Map(0xA0, 2, slave);
    PreviousCalls = 0;
    const pc::InterruptHandler bios = pc::GetVector(IrqVector(c.Irq));
    pc::SetVector(IrqVector(c.Irq), &Previous);
    SetMasked(4, true);  // COM1's own line stays quiet when the port is on IRQ 10
    SetMasked(c.Irq, !c.LineLive);
    ASSERT_NE(serial::Open(Port, Com1, c.Irq, test::Divisor4800, test::SevenEven1, 10, 10), nullptr);
    pc::DisableInterrupts();
    if (c.Claimed) {
      Peers[0].Say("x");
      while (!(pc::In(Com1 + 5) & 0x01)) t.Machine.Idle();
    }
    eois.clear();
    t.Machine.Pics.RaiseIrq(c.Irq);  // another device on the line
    pc::EnableInterrupts();
    t.Machine.Pics.LowerIrq(c.Irq);
    const std::string label = "IRQ " + std::to_string(c.Irq) + (c.LineLive ? " live" : " masked") +
                              (c.Claimed ? " claimed" : "");
    EXPECT_EQ(PreviousCalls, c.PreviousCalls) << label;
    EXPECT_EQ(eois, c.Eois) << label;
    EXPECT_EQ(Port.RxBuffer.Count, c.Claimed ? 1 : 0) << label;
    serial::Close(Port);
    pc::Out(0xA0, 0x20);  // what the previous handler left in service
    pc::Out(0x20, 0x20);
    pc::SetVector(IrqVector(c.Irq), bios);
    t.Machine.Ports.Map(0x20, 2, t.Machine.Pics.Master);
    t.Machine.Ports.Map(0xA0, 2, t.Machine.Pics.Slave);
  }
}

// A 16550 that an earlier program left with its FIFOs on: received bytes
// are identified 0xC4 while several wait and 0xCC (time-out) for the last.
class FifoUart : public pc::PortDevice {
 public:
  std::uint8_t Read(std::uint16_t offset) override {
    switch (offset) {
      case 0: {
        if (Fifo.empty()) return 0;
        const char c = Fifo.front();
        Fifo.erase(0, 1);
        return static_cast<std::uint8_t>(c);
      }
      case 2: return Fifo.empty() ? 0xC1 : Fifo.size() > 1 ? 0xC4 : 0xCC;
      case 5: return Fifo.empty() ? 0x60 : 0x61;
      default: return 0;
    }
  }
  void Write(std::uint16_t, std::uint8_t) override {}
  std::string Fifo;
};

TEST_F(SerialInterrupt, A16550WithItsFifosOnIsServedByTheLowBitsOfItsIdentification) {
  FifoUart uart;
  t.Machine.Ports.Map(0x2A0, 8, uart);
  ASSERT_NE(serial::Open(Port, 0x2A0, 5, test::Divisor4800, test::SevenEven1, 10, 10), nullptr);
  uart.Fifo = "fifo";
  pc::CallHandler(pc::GetVector(0x0D));
  EXPECT_EQ(uart.Fifo, "");
  std::string received;
  for (std::uint8_t byte = 0; serial::GetByte(Port, byte);) received += static_cast<char>(byte);
  EXPECT_EQ(received, "fifo");
  serial::Close(Port);
}

TEST_F(SerialInterrupt, LineAndModemStatusAreCapturedAndTheirConditionsCleared) {
  ASSERT_NE(serial::Open(Port, Com1, 4, test::Divisor4800, test::SevenEven1, 10, 10), nullptr);
  EXPECT_FALSE(Port.LineStatusSeen);
  EXPECT_FALSE(Port.ModemStatusSeen);
  pc::DisableInterrupts();
  Peers[0].Say("ab");
  pc::Delay(5);             // the second overran the first
  pc::Out(Com1 + 4, 0x1B);  // loopback: the modem inputs follow MCR
  pc::Out(Com1 + 4, 0x0B);
  pc::EnableInterrupts();
  EXPECT_TRUE(Port.LineStatusSeen);
  EXPECT_EQ(Port.LineStatus, 0x63);
  EXPECT_TRUE(Port.ModemStatusSeen);
  EXPECT_EQ(Port.ModemStatus, 0xB0 | 0x0B)
      << "DCTS, DDSR and DDCD: the looped inputs came on and went off; the live line's are on again";
  EXPECT_EQ(Port.RxBuffer.Count, 1);
  EXPECT_EQ(pc::In(Com1 + 2), 0x01);
  serial::Close(Port);
}

}  // namespace
