// SPDX-License-Identifier: MIT
#pragma once
// One open UART with its receive and transmit rings, and the operations on
// it. The caller owns the ComPort; Open initialises it in place.
#include <cstdint>

#include "serial/ring_buffer.h"

namespace serial {

struct ComPort {
  std::uint16_t Base = 0;  // multiple of 8
  std::uint8_t Irq = 0;    // 0: no interrupt
  RingBuffer RxBuffer;     // filled by the handler, emptied by GetByte
  RingBuffer TxBuffer;     // filled by PutByte, emptied by the handler
  bool TxBusy = false;     // a byte is in THR and its THR-empty interrupt will fetch the next
  bool RxOverflow = false;
  std::uint8_t LineStatus = 0;
  bool LineStatusSeen = false;
  std::uint8_t ModemStatus = 0;
  bool ModemStatusSeen = false;
  ComPort* Prev = nullptr;  // ports on the same IRQ, in the order opened
  ComPort* Next = nullptr;
};

// divisor: 115200 / bit rate; lineControl: the LCR value. Returns &port,
// or nullptr with nothing changed and nothing allocated.
ComPort* Open(ComPort& port, std::uint16_t base, std::uint8_t irq, std::uint16_t divisor, std::uint8_t lineControl,
              std::uint16_t rxSize, std::uint16_t txSize);
// Only for a port whose Open succeeded; bytes still queued are discarded.
void Close(ComPort& port);
// false when nothing has been received; byte is then left alone.
bool GetByte(ComPort& port, std::uint8_t& byte);
// false when the byte was not taken; the caller offers it again.
bool PutByte(ComPort& port, std::uint8_t byte);
// Bytes still in the transmit ring (not the one handed to the UART).
std::uint16_t TxPending(const ComPort& port);
// Whether the far end is gone, as a dead modem shows it: DSR or DCD off.
bool LineDropped(const ComPort& port);
// Whether the port's UART still answers: on a host, one whose line did not
// take the settings it was programmed with no longer does.
bool PortAnswers(const ComPort& port);

}  // namespace serial
