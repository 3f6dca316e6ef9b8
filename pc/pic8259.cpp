// SPDX-License-Identifier: MIT
#include "pc/pic8259.h"

namespace pc {
namespace {
constexpr std::uint8_t Bit(int line) { return static_cast<std::uint8_t>(1u << line); }
}  // namespace

std::uint8_t Pic8259::Read(std::uint16_t offset) {
  if (offset == PicImr) return Imr;
  return ReadIsr ? Isr : Irr;
}

void Pic8259::Write(std::uint16_t offset, std::uint8_t value) {
  if (offset == PicImr) {
    Imr = value;
  } else if ((value & PicOcw3Kind) == PicOcw3) {
    if (value & PicOcw3ReadRegister) ReadIsr = value & PicOcw3ReadIsr;
  } else if ((value & PicOcw2Kind) == PicEoi) {
    for (int line = 0; line < 8; ++line) {
      if (Isr & Bit(line)) {
        Isr &= static_cast<std::uint8_t>(~Bit(line));
        break;
      }
    }
  }
  Changed();
}

void Pic8259::SetLine(int line, bool high) {
  const std::uint8_t bit = Bit(line);
  if (high && !(Lines & bit)) Irr |= bit;
  if (!high) Irr &= static_cast<std::uint8_t>(~bit);
  Lines = static_cast<std::uint8_t>(high ? Lines | bit : Lines & ~bit);
  Changed();
}

int Pic8259::Request() const {
  const std::uint8_t wanted = Irr & static_cast<std::uint8_t>(~Imr);
  if (wanted == 0) return -1;  // the common case, at every safe point
  for (int line = 0; line < 8; ++line) {
    if (Isr & Bit(line)) return -1;
    if (wanted & Bit(line)) return line;
  }
  return -1;
}

std::uint8_t Pic8259::Acknowledge(int line) {
  Irr &= static_cast<std::uint8_t>(~Bit(line));
  Isr |= Bit(line);
  Changed();
  return static_cast<std::uint8_t>(VectorBase + line);
}

void Pic8259::CascadeInto(Pic8259& master, int line) {
  Master = &master;
  MasterLine = line;
}

void Pic8259::Changed() {
  if (Master) Master->SetLine(MasterLine, Request() >= 0);
}

Pic8259Pair::Pic8259Pair() { Slave.CascadeInto(Master, PicCascadeLine); }

void Pic8259Pair::RaiseIrq(int irq) {
  ++Drivers[irq];
  Drive(irq);
}

void Pic8259Pair::LowerIrq(int irq) {
  --Drivers[irq];
  Drive(irq);
}

void Pic8259Pair::Drive(int irq) {
  Pic8259& chip = irq < 8 ? Master : Slave;
  chip.SetLine(irq & 7, Drivers[irq] > 0);
}

std::uint8_t Pic8259Pair::Acknowledge() {
  const int line = Master.Request();
  if (line != PicCascadeLine) return Master.Acknowledge(line);
  // The slave answers the cascaded cycle. Its request is still there: a
  // withdrawn one would have lowered the master's line too.
  const int slaveLine = Slave.Request();
  Master.Acknowledge(line);
  return Slave.Acknowledge(slaveLine);
}

}  // namespace pc
