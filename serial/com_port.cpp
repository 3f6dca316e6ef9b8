#include "serial/com_port.h"

#include "pc/cpu.h"
#include "pc/io_ports.h"
#include "serial/irq_slot.h"
#include "serial/uart_registers.h"

namespace serial {
namespace {

std::uint16_t ClampedSize(std::uint16_t size) {
  if (size == 0) return 1;
  return size > MaxRingSize ? MaxRingSize : size;
}

// IIR bits 4 and 5 read 0 on every part of the 8250 family; a port with
// nothing behind it reads 0xFF. Without this test a COM port whose UART or
// line is missing would open and wait forever.
bool UartAnswers(std::uint16_t base) { return (pc::In(base + Iir) & 0x30) == 0; }

bool AllocateRings(ComPort& port, std::uint16_t rxSize, std::uint16_t txSize) {
  if (!Allocate(port.RxBuffer, ClampedSize(rxSize))) return false;
  if (Allocate(port.TxBuffer, ClampedSize(txSize))) return true;
  Release(port.RxBuffer);
  return false;
}

void SetDivisor(std::uint16_t base, std::uint16_t divisor) {
  ChangeRegister(base + Lcr, 0xFF, 0x80);
  pc::Out(base + Dll, static_cast<std::uint8_t>(divisor & 0xFF));
  pc::Out(base + Dlm, static_cast<std::uint8_t>(divisor >> 8));
  ChangeRegister(base + Lcr, 0x7F);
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

}  // namespace

void ClearUartStatus(std::uint16_t base) {
  pc::In(base + Iir);
  pc::In(base + Lsr);
  pc::In(base + Msr);
  pc::In(base + Rbr);
}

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

  ChangeRegister(base + Lcr, 0x3F);  // divisor access and break off
  pc::Out(base + Mcr, 0x00);
  pc::Out(base + Ier, 0x00);
  ClearUartStatus(base);
  ClearUartStatus(base);

  pc::DisableInterrupts();
  if (irq != 0) {
    if (!IrqSlots[irq].SavedVector) TakeIrq(irq);
    pc::Out(base + Ier, 0x0F);
  }
  SetDivisor(base, divisor);
  pc::Out(base + Lcr, lineControl & 0x3F);
  pc::Out(base + Mcr, irq != 0 ? 0x0B : 0x03);
  ClearUartStatus(base);
  ClearUartStatus(base);
  Append(port);
  pc::EnableInterrupts();
  return &port;
}

void Close(ComPort& port) {
  pc::DisableInterrupts();
  pc::Out(port.Base + Mcr, 0x00);
  if (port.Irq != 0) {
    ChangeRegister(port.Base + Lcr, 0x7F);
    pc::Out(port.Base + Ier, 0x00);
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
  if (pc::In(port.Base + Lsr) & 0x20) {
    const std::uint8_t first = TakeAtTail(tx);
    DecreaseCount(tx);
    pc::DisableInterrupts();  // the handler sees TxBusy and the THR write both or neither
    port.TxBusy = true;
    pc::Out(port.Base + Thr, first);
    pc::EnableInterrupts();
    return true;
  }
  // Idle by TxBusy with a full holding register: withdraw the byte.
  tx.Head = tx.Head == 0 ? tx.Size - 1 : tx.Head - 1;
  DecreaseCount(tx);
  return false;
}

std::uint16_t TxPending(const ComPort& port) { return port.TxBuffer.Count; }

bool LineDropped(const ComPort& port) {
  return (pc::In(port.Base + Msr) & (MsrDsr | MsrDcd)) != (MsrDsr | MsrDcd);
}

}  // namespace serial
