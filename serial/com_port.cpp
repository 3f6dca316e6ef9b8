// SPDX-License-Identifier: MIT
#include "serial/com_port.h"

#include "pc/cpu.h"
#include "pc/io_ports.h"
#include "pc/uart8250_registers.h"
#include "serial/irq_slot.h"
#include "serial/port_bits.h"

namespace serial {
namespace {

std::uint16_t ClampedSize(std::uint16_t size) {
  if (size == 0) return 1;
  return size > MaxRingSize ? MaxRingSize : size;
}

// IIR bits 4 and 5 read 0 on every part of the 8250 family; a port with
// nothing behind it reads 0xFF. Without this test a COM port whose UART or
// line is missing would open and wait forever.
bool UartAnswers(std::uint16_t base) { return (pc::In(base + pc::UartIir) & pc::UartIirAlwaysZero) == 0; }

bool AllocateRings(ComPort& port, std::uint16_t rxSize, std::uint16_t txSize) {
  if (!Allocate(port.RxBuffer, ClampedSize(rxSize))) return false;
  if (Allocate(port.TxBuffer, ClampedSize(txSize))) return true;
  Release(port.RxBuffer);
  return false;
}

void SetDivisor(std::uint16_t base, std::uint16_t divisor) {
  SetBits(base + pc::UartLcr, pc::UartLcrDlab);
  pc::Out(base + pc::UartDll, static_cast<std::uint8_t>(divisor & 0xFF));
  pc::Out(base + pc::UartDlm, static_cast<std::uint8_t>(divisor >> 8));
  ClearBits(base + pc::UartLcr, pc::UartLcrDlab);
}

void Append(ComPort& port) {
  IrqSlot& slot = IrqSlots[port.Irq];
  if (!slot.First) {
    slot.First = &port;
  } else {
    slot.Last->Next = &port;
  }
  port.Prev = slot.Last;
  port.Next = nullptr;
  slot.Last = &port;
}

void Unlink(ComPort& port) {
  IrqSlot& slot = IrqSlots[port.Irq];
  if (port.Next) {
    port.Next->Prev = port.Prev;
  } else {
    slot.Last = port.Prev;
  }
  if (port.Prev) {
    port.Prev->Next = port.Next;
  } else {
    slot.First = port.Next;
  }
}

// Reads IIR, LSR, MSR and RBR, in this order, and discards them.
void ClearUartStatus(std::uint16_t base) {
  pc::In(base + pc::UartIir);
  pc::In(base + pc::UartLsr);
  pc::In(base + pc::UartMsr);
  pc::In(base + pc::UartRx);
}

}  // namespace

ComPort* Open(ComPort& port, std::uint16_t base, std::uint8_t irq, std::uint16_t divisor, std::uint8_t lineControl,
              std::uint16_t rxSize, std::uint16_t txSize) {
  base &= 0xFFF8;
  if (base == 0 || irq >= 16 || !UartAnswers(base)) return nullptr;
  if (!AllocateRings(port, rxSize, txSize)) return nullptr;
  port.Base = base;
  port.Irq = irq;
  port.TxBusy = false;
  port.RxOverflow = false;
  port.LineStatusSeen = false;
  port.ModemStatusSeen = false;

  ClearBits(base + pc::UartLcr, pc::UartLcrDlab | pc::UartLcrSbc);
  pc::Out(base + pc::UartMcr, 0x00);
  pc::Out(base + pc::UartIer, 0x00);
  ClearUartStatus(base);
  ClearUartStatus(base);

  pc::DisableInterrupts();
  if (irq != 0) {
    if (!IrqSlots[irq].SavedVector) TakeIrq(irq);
    pc::Out(base + pc::UartIer, pc::UartIerAll);
  }
  SetDivisor(base, divisor);
  pc::Out(base + pc::UartLcr, static_cast<std::uint8_t>(lineControl & ~(pc::UartLcrDlab | pc::UartLcrSbc)));
  // OUT2 lets the UART's interrupts through to the controller.
  const std::uint8_t irqGate = irq != 0 ? pc::UartMcrOut2 : 0;
  pc::Out(base + pc::UartMcr, pc::UartMcrDtr | pc::UartMcrRts | irqGate);
  ClearUartStatus(base);
  ClearUartStatus(base);
  Append(port);
  pc::EnableInterrupts();
  return &port;
}

void Close(ComPort& port) {
  pc::DisableInterrupts();
  pc::Out(port.Base + pc::UartMcr, 0x00);
  if (port.Irq != 0) {
    ClearBits(port.Base + pc::UartLcr, pc::UartLcrDlab);
    pc::Out(port.Base + pc::UartIer, 0x00);
    const IrqSlot& slot = IrqSlots[port.Irq];
    if (slot.First == slot.Last) GiveBackIrq(port.Irq);
  }
  Unlink(port);
  pc::EnableInterrupts();
  Release(port.TxBuffer);
  Release(port.RxBuffer);
}

bool GetByte(ComPort& port, std::uint8_t& byte) {
  RingBuffer& rx = port.RxBuffer;
  if (rx.Count == 0) return false;
  byte = TakeAtTail(rx);
  DecreaseCount(rx);
  return true;
}

bool PutByte(ComPort& port, std::uint8_t byte) {
  RingBuffer& tx = port.TxBuffer;
  if (tx.Count >= tx.Size) return false;
  StoreAtHead(tx, byte);
  IncreaseCount(tx);
  if (port.TxBusy) return true;  // the THR-empty interrupt will send it
  if (pc::In(port.Base + pc::UartLsr) & pc::UartLsrThre) {
    const std::uint8_t first = TakeAtTail(tx);
    DecreaseCount(tx);
    pc::DisableInterrupts();  // the handler sees TxBusy and the THR write both or neither
    port.TxBusy = true;
    pc::Out(port.Base + pc::UartTx, first);
    pc::EnableInterrupts();
    return true;
  }
  // Idle by TxBusy with a full holding register: withdraw the byte.
  tx.Head = tx.Head == 0 ? tx.Size - 1 : tx.Head - 1;
  DecreaseCount(tx);
  return false;
}

std::uint16_t TxPending(const ComPort& port) { return port.TxBuffer.Count; }

bool PortAnswers(const ComPort& port) { return UartAnswers(port.Base); }

bool LineDropped(const ComPort& port) {
  constexpr std::uint8_t connected = pc::UartMsrDsr | pc::UartMsrDcd;
  return (pc::In(port.Base + pc::UartMsr) & connected) != connected;
}

}  // namespace serial
