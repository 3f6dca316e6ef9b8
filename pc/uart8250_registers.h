// SPDX-License-Identifier: MIT
#pragma once
// The 8250's registers, by their offset from the UART's base port, and
// their bits, named as the data sheet and the reference device models name
// them. The model of the UART and the serial driver both use these.
#include <cstdint>

namespace pc {

// Offsets. DLL and DLM replace RX/TX and IER while LCR's DLAB is set.
inline constexpr std::uint16_t UartRx = 0;   // receive buffer (read)
inline constexpr std::uint16_t UartTx = 0;   // transmit holding (write)
inline constexpr std::uint16_t UartDll = 0;  // divisor latch, low byte
inline constexpr std::uint16_t UartIer = 1;  // interrupt enable
inline constexpr std::uint16_t UartDlm = 1;  // divisor latch, high byte
inline constexpr std::uint16_t UartIir = 2;  // interrupt identification (read)
inline constexpr std::uint16_t UartLcr = 3;  // line control
inline constexpr std::uint16_t UartMcr = 4;  // modem control
inline constexpr std::uint16_t UartLsr = 5;  // line status
inline constexpr std::uint16_t UartMsr = 6;  // modem status

// Interrupt enable.
inline constexpr std::uint8_t UartIerRdi = 0x01;   // received data available
inline constexpr std::uint8_t UartIerThri = 0x02;  // transmit holding register empty
inline constexpr std::uint8_t UartIerRlsi = 0x04;  // receiver line status
inline constexpr std::uint8_t UartIerMsi = 0x08;   // modem status
inline constexpr std::uint8_t UartIerAll = UartIerRdi | UartIerThri | UartIerRlsi | UartIerMsi;

// Interrupt identification: the pending source of highest priority.
inline constexpr std::uint8_t UartIirNoInt = 0x01;      // nothing pending
inline constexpr std::uint8_t UartIirId = 0x0E;         // the source's bits
inline constexpr std::uint8_t UartIirMsi = 0x00;        // modem status
inline constexpr std::uint8_t UartIirThri = 0x02;       // transmit holding register empty
inline constexpr std::uint8_t UartIirRdi = 0x04;        // received data available
inline constexpr std::uint8_t UartIirRlsi = 0x06;       // receiver line status
inline constexpr std::uint8_t UartIirRxTimeout = 0x0C;  // a 16550's character time-out
inline constexpr std::uint8_t UartIirAlwaysZero = 0x30;  // on every part of the family

// Line control.
inline constexpr std::uint8_t UartLcrWlen = 0x03;     // word length less 5
inline constexpr std::uint8_t UartLcrStop = 0x04;     // two stop bits (1.5 for 5-bit words)
inline constexpr std::uint8_t UartLcrParity = 0x08;   // parity bit on
inline constexpr std::uint8_t UartLcrEParity = 0x10;  // even parity
inline constexpr std::uint8_t UartLcrSParity = 0x20;  // stick parity
inline constexpr std::uint8_t UartLcrParityBits = UartLcrParity | UartLcrEParity | UartLcrSParity;
inline constexpr std::uint8_t UartLcrSbc = 0x40;   // set break
inline constexpr std::uint8_t UartLcrDlab = 0x80;  // divisor latch access

// Modem control.
inline constexpr std::uint8_t UartMcrDtr = 0x01;
inline constexpr std::uint8_t UartMcrRts = 0x02;
inline constexpr std::uint8_t UartMcrOut1 = 0x04;
inline constexpr std::uint8_t UartMcrOut2 = 0x08;  // on a PC, opens the UART's IRQ line
inline constexpr std::uint8_t UartMcrLoop = 0x10;
inline constexpr std::uint8_t UartMcrAll = UartMcrDtr | UartMcrRts | UartMcrOut1 | UartMcrOut2 | UartMcrLoop;

// Line status.
inline constexpr std::uint8_t UartLsrDr = 0x01;    // receiver data ready
inline constexpr std::uint8_t UartLsrOe = 0x02;    // overrun error
inline constexpr std::uint8_t UartLsrPe = 0x04;    // parity error
inline constexpr std::uint8_t UartLsrFe = 0x08;    // framing error
inline constexpr std::uint8_t UartLsrBi = 0x10;    // break interrupt
inline constexpr std::uint8_t UartLsrThre = 0x20;  // transmit holding register empty
inline constexpr std::uint8_t UartLsrTemt = 0x40;  // transmitter empty
inline constexpr std::uint8_t UartLsrBrkErrorBits = UartLsrOe | UartLsrPe | UartLsrFe | UartLsrBi;

// Modem status: each delta bit sits four places under its signal.
inline constexpr std::uint8_t UartMsrDcts = 0x01;  // CTS changed
inline constexpr std::uint8_t UartMsrDdsr = 0x02;  // DSR changed
inline constexpr std::uint8_t UartMsrTeri = 0x04;  // RI went off
inline constexpr std::uint8_t UartMsrDdcd = 0x08;  // DCD changed
inline constexpr std::uint8_t UartMsrCts = 0x10;
inline constexpr std::uint8_t UartMsrDsr = 0x20;
inline constexpr std::uint8_t UartMsrRi = 0x40;
inline constexpr std::uint8_t UartMsrDcd = 0x80;

}  // namespace pc
