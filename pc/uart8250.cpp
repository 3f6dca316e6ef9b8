#include "pc/uart8250.h"

#include <algorithm>

namespace pc {
namespace {

// Register offsets from the base port.
namespace reg {
constexpr std::uint16_t Rbr = 0, Thr = 0, Ier = 1, Iir = 2, Lcr = 3, Mcr = 4, Lsr = 5, Msr = 6;
}

enum LineStatus : std::uint8_t { DataReady = 0x01, Overrun = 0x02, Errors = 0x1E, ThrEmpty = 0x20, TxEmpty = 0x40 };

enum ModemControl : std::uint8_t { Dtr = 0x01, Rts = 0x02, Out2 = 0x08 };

enum ModemStatus : std::uint8_t {
  DeltaCts = 0x01, DeltaDsr = 0x02, DeltaDcd = 0x08, Cts = 0x10, Dsr = 0x20, Ri = 0x40, Dcd = 0x80
};

}  // namespace

Uart8250::Uart8250(Platform& host, Pic8259Pair& pics, int comNumber)
    : ComNumber(comNumber), Irq(ComWirings[comNumber - 1].Irq), Host(host), Pics(pics) {}

bool Uart8250::Attached() {
  if (Line) return true;
  Line = Host.OpenSerialLine(ComNumber);
  if (!Line) return false;
  Configured = Format();
  Line->Configure(Configured);
  LineUp = !Line->IsLost();  // a modem found on: no change to report
  const bool pinsActive = !Loopback();
  Line->SetControl(pinsActive && (Mcr & Dtr), pinsActive && (Mcr & Rts));
  if (!(pinsActive && (Mcr & Dtr))) HangUpAt = Time + CyclesAt(HangUpMs);
  return true;
}

std::uint8_t Uart8250::Read(std::uint16_t offset) {
  if (!Attached()) return 0xFF;
  const std::uint8_t value = ReadRegister(offset);
  UpdateIrq();
  return value;
}

void Uart8250::Write(std::uint16_t offset, std::uint8_t value) {
  if (!Attached()) return;
  WriteRegister(offset, value);
  UpdateIrq();
}

std::uint8_t Uart8250::ReadRegister(std::uint16_t offset) {
  switch (offset) {
    case reg::Rbr:
      if (Dlab()) return Dll;
      Lsr &= ~DataReady;
      return Rbr;
    case reg::Ier: return Dlab() ? Dlm : Ier;
    case reg::Iir: {
      const std::uint8_t id = Identification();
      if (id == 0x02) ThrEmptyPending = false;
      return id;
    }
    case reg::Lcr: return Lcr;
    case reg::Mcr: return Mcr;
    case reg::Lsr: {
      const std::uint8_t value = Lsr;
      Lsr &= ~Errors;
      return value;
    }
    case reg::Msr: {
      const std::uint8_t value = ModemInputs() | MsrDeltas;
      MsrDeltas = 0;
      return value;
    }
    default: return 0xFF;  // the 8250 has no scratch register
  }
}

void Uart8250::WriteRegister(std::uint16_t offset, std::uint8_t value) {
  switch (offset) {
    case reg::Thr:
      if (Dlab()) {
        Dll = value;
        Reconfigure();
      } else {
        WriteThr(value);
      }
      return;
    case reg::Ier:
      if (Dlab()) {
        Dlm = value;
        Reconfigure();
        return;
      }
      Ier = value & 0x0F;
      if ((Ier & 0x02) && (Lsr & ThrEmpty)) ThrEmptyPending = true;
      return;
    case reg::Lcr:
      Lcr = value;
      Reconfigure();
      return;
    case reg::Mcr: WriteMcr(value); return;
    default: return;  // IIR, LSR and MSR are read-only
  }
}

void Uart8250::WriteThr(std::uint8_t value) {
  ThrEmptyPending = false;
  Thr = value;
  const bool shifterIdle = Lsr & TxEmpty;
  Lsr &= ~(ThrEmpty | TxEmpty);
  if (shifterIdle) StartShift();
}

void Uart8250::WriteMcr(std::uint8_t value) {
  const std::uint8_t inputsBefore = LoopbackInputs();
  const bool dtrBefore = !Loopback() && (Mcr & Dtr);
  Mcr = value & 0x1F;
  const std::uint8_t inputs = LoopbackInputs();
  const std::uint8_t changed = inputsBefore ^ inputs;
  // DCTS, DDSR and DDCD on any change; TERI only when RI goes off.
  MsrDeltas |= ((changed & (Cts | Dsr)) >> 4) | ((changed & Dcd) >> 4) | ((changed & inputsBefore & Ri) >> 4);
  const bool pinsActive = !Loopback();
  const bool dtr = pinsActive && (Mcr & Dtr);
  Line->SetControl(dtr, pinsActive && (Mcr & Rts));
  if (dtr != dtrBefore) HangUpAt = dtr ? NoEvent : Time + CyclesAt(HangUpMs);
}

std::uint32_t Uart8250::Divisor() const {
  const std::uint32_t divisor = Dlm << 8 | Dll;
  return divisor ? divisor : 0x10000;
}

LineFormat Uart8250::Format() const {
  static constexpr ParityMode Parities[8] = {ParityMode::None, ParityMode::Odd,  ParityMode::None, ParityMode::Even,
                                             ParityMode::None, ParityMode::Mark, ParityMode::None, ParityMode::Space};
  return LineFormat{static_cast<std::uint32_t>(UartClockHz / 16 / Divisor()), static_cast<std::uint8_t>(5 + (Lcr & 3)),
                    Parities[(Lcr >> 3) & 7], static_cast<std::uint8_t>(Lcr & 0x04 ? 2 : 1)};
}

std::uint64_t Uart8250::FrameCycles() const {
  const int dataBits = 5 + (Lcr & 3);
  const int parityBits = (Lcr & 0x08) ? 1 : 0;
  const int stopHalves = (Lcr & 0x04) ? (dataBits == 5 ? 3 : 4) : 2;
  const int halfBits = 2 * (1 + dataBits + parityBits) + stopHalves;
  return 8ull * Divisor() * halfBits;  // a bit is 16 cycles of the divided clock
}

std::uint8_t Uart8250::Identification() const {
  if ((Ier & 0x04) && (Lsr & Errors)) return 0x06;
  if ((Ier & 0x01) && (Lsr & DataReady)) return 0x04;
  if ((Ier & 0x02) && ThrEmptyPending) return 0x02;
  if ((Ier & 0x08) && MsrDeltas) return 0x00;
  return 0x01;
}

std::uint8_t Uart8250::ModemInputs() const {
  if (Loopback()) return LoopbackInputs();
  // A live line is a modem that is on and connected; a lost one is not.
  return LineUp ? Dsr | Cts | Dcd : 0;
}

std::uint8_t Uart8250::LoopbackInputs() const {
  if (!Loopback()) return 0;
  // DTR to DSR, RTS to CTS, OUT1 to RI, OUT2 to DCD.
  return static_cast<std::uint8_t>((Mcr & 0x01) << 5 | (Mcr & 0x02) << 3 | (Mcr & 0x0C) << 4);
}

void Uart8250::WatchLine() {
  if (!LineUp || !Line->IsLost()) return;
  LineUp = false;
  // The connector's inputs reach the register only outside loopback.
  if (!Loopback()) MsrDeltas |= DeltaCts | DeltaDsr | DeltaDcd;
}

void Uart8250::Reconfigure() {
  const LineFormat format = Format();
  if (format == Configured) return;
  Configured = format;
  Line->Configure(format);
}

void Uart8250::StartShift() {
  Tsr = Thr & WordMask();
  ShiftEnd = Time + FrameCycles();
  Lsr |= ThrEmpty;
  ThrEmptyPending = true;
}

void Uart8250::FinishShift() {
  if (Loopback()) {
    Receive(Tsr);
  } else {
    Line->Send(Tsr);
  }
  if (Lsr & ThrEmpty) {
    Lsr |= TxEmpty;
  } else {
    StartShift();
  }
}

void Uart8250::StartReceiving() {
  if (Receiving || !Line->HasIncoming()) return;
  if (Loopback()) {  // the connector's input is cut off from the receiver
    Line->DropIncoming();
    return;
  }
  Rsr = Line->TakeIncoming();
  ReceiveEnd = Time + FrameCycles();
  Receiving = true;
}

void Uart8250::Receive(std::uint8_t byte) {
  if (Lsr & DataReady) Lsr |= Overrun;
  Rbr = byte & WordMask();
  Lsr |= DataReady;
}

void Uart8250::HangUp() {
  Line.reset();
  HangUpAt = NoEvent;
  Receiving = false;
  Lsr |= ThrEmpty | TxEmpty;
}

std::uint64_t Uart8250::NextEvent() const {
  if (!Line) return NoEvent;
  std::uint64_t next = HangUpAt;
  if (!(Lsr & TxEmpty)) next = std::min(next, ShiftEnd);
  if (Receiving) next = std::min(next, ReceiveEnd);
  if (!Receiving && Line->HasIncoming()) next = std::min(next, Time);
  return next;
}

void Uart8250::AdvanceTo(std::uint64_t cycles) {
  if (Line) WatchLine();
  for (std::uint64_t next = NextEvent(); next <= cycles; next = NextEvent()) {
    Time = next;
    if (!(Lsr & TxEmpty) && ShiftEnd == next) FinishShift();
    if (Receiving && ReceiveEnd == next) {
      Receiving = false;
      Receive(Rsr);
    }
    if (HangUpAt == next) {
      HangUp();
      break;
    }
    StartReceiving();
  }
  Time = std::max(Time, cycles);
  UpdateIrq();
}

void Uart8250::UpdateIrq() {
  // OUT2 opens the PC's IRQ driver; in loopback the OUT2 pin is inactive.
  const bool out = Line && !Loopback() && (Mcr & Out2) && Identification() != 0x01;
  if (out == IrqOut) return;
  IrqOut = out;
  if (out) {
    Pics.RaiseIrq(Irq);
  } else {
    Pics.LowerIrq(Irq);
  }
}

}  // namespace pc
