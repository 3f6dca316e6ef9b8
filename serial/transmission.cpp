// SPDX-License-Identifier: MIT
#include "serial/transmission.h"

#include "document/text_store.h"
#include "pc/com_ports.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "pc/uart8250_registers.h"
#include "serial/line_bytes.h"

namespace serial {

namespace {

// 7 data bits (the word length less 5), even parity, 1 stop bit.
constexpr std::uint8_t LineControl = (7 - 5) | pc::UartLcrParity | pc::UartLcrEParity;
constexpr std::uint16_t RxSize = 100;
constexpr std::uint16_t TxSize = 5000;
constexpr std::uint8_t GoAhead = '#';
constexpr unsigned PauseMs = 1000;
// Whole pages of the last store line: 600 rounded up at 20 lines a page or fewer.
constexpr int MostLines = document::MaxLines + document::MaxLinesPerPage;
// What the steps of a sending return while nothing stops it.
constexpr SendEnd GoOn = SendEnd::Sent;

// A sending under way.
struct Transmission {
  SendRequest Request;
  int LineCount = 0;  // whole pages
  std::uint8_t LastReceived = 0;
  ComPort Port;
  const SendView* View = nullptr;
};

// What a sending has handed to its port, line by line: the ring holds up to
// 5000 bytes, so the line being queued may be a hundred lines ahead of the
// one whose characters are leaving the UART, which is the one shown.
struct WireRecord {
  const Transmission* Sending = nullptr;  // none outside the line loop
  std::uint32_t Queued = 0;               // bytes taken by PutByte
  std::array<std::uint32_t, MostLines + 1> LineStarts{};  // Queued before each line's first byte
  int Started = 0;                        // lines begun
  int Shown = 0;                          // the line on the wire, 0 before the first byte
};

WireRecord Wire;

// The record belongs to a sending while its lines go, whichever way that
// ends, an exception that unwinds through it included.
struct SendingUnderWay {
  explicit SendingUnderWay(const Transmission& t) { Wire = WireRecord{&t}; }
  ~SendingUnderWay() { Wire.Sending = nullptr; }
  SendingUnderWay(const SendingUnderWay&) = delete;
  SendingUnderWay& operator=(const SendingUnderWay&) = delete;
};

void BeginLine(int number) {
  Wire.LineStarts[number] = Wire.Queued;
  Wire.Started = number;
}

// Up to the line of the last byte handed to the UART (the ring keeps the
// rest), each line in turn: a wait may see several go by.
void ShowLineOnTheWire() {
  if (Wire.Sending == nullptr) return;
  const std::uint32_t handed = Wire.Queued - TxPending(Wire.Sending->Port);
  while (Wire.Shown < Wire.Started && Wire.LineStarts[Wire.Shown + 1] < handed)
    Wire.Sending->View->ShowLine(++Wire.Shown, Wire.Sending->LineCount);
}

// A wait of the sending: the progress follows the line out meanwhile.
void IdleWhileSending() {
  ShowLineOnTheWire();
  pc::Idle();
}

// Tested wherever a sending waits on the line, the key first.
SendEnd StopNow(const Transmission& t) {
  if (t.Request.KeyStops && pc::KeyPressed()) return SendEnd::Key;
  return LineDropped(t.Port) ? SendEnd::LineLost : GoOn;
}

// Only the last byte before the receive ring runs dry counts, so a "#" in
// the middle of what the server says is no go-ahead.
SendEnd WaitForGoAhead(Transmission& t) {
  t.View->ShowStage(SendStage::Waiting);
  const std::uint64_t wait = t.Request.GoAheadWaitMs;
  const std::uint64_t now = pc::Now();
  const std::uint64_t deadline = wait >= pc::NoDeadline - now ? pc::NoDeadline : now + wait;
  t.LastReceived = 0;
  for (;;) {
    while (GetByte(t.Port, t.LastReceived)) {
    }
    const SendEnd stop = StopNow(t);
    if (t.LastReceived == GoAhead || stop != GoOn) return stop;
    if (pc::Now() >= deadline) return SendEnd::NoGoAhead;
    pc::Idle(deadline);
  }
}

void SendCharacter(ComPort& port, char ch) { SendString(port, LineBytes(static_cast<std::uint8_t>(ch))); }

// The store ends at line 600; whole pages may run past it, as empty lines.
std::string_view LineToSend(int number) {
  return number <= document::MaxLines ? std::string_view(document::TextLines[number]) : std::string_view();
}

SendEnd SendLines(Transmission& t) {
  for (int number = 1; number <= t.LineCount; ++number) {
    BeginLine(number);
    for (char ch : LineToSend(number)) SendCharacter(t.Port, ch);
    SendString(t.Port, "\r\n");
    ShowLineOnTheWire();
    if (const SendEnd stop = StopNow(t); stop != GoOn) return stop;
  }
  return GoOn;
}

// Close discards what is still queued, so let the ring empty and the last
// character leave the UART first. What stops the sending stops this too:
// the ring may hold 40 s of the line.
SendEnd LetTheRingEmpty(Transmission& t) {
  while (TxPending(t.Port) != 0) {
    if (const SendEnd stop = StopNow(t); stop != GoOn) return stop;
    IdleWhileSending();
  }
  ShowLineOnTheWire();
  pc::Delay(PauseMs);
  return GoOn;
}

SendEnd Transmit(Transmission& t) {
  if (const SendEnd stop = WaitForGoAhead(t); stop != GoOn) return stop;
  t.View->ShowStage(SendStage::Initialising);
  pc::Delay(PauseMs);
  t.View->ShowStage(SendStage::Transmitting);
  const SendingUnderWay underWay(t);
  const SendEnd end = SendLines(t);
  return end == GoOn ? LetTheRingEmpty(t) : end;
}

}  // namespace

void SendString(ComPort& port, std::string_view text) {
  for (char ch : text) {
    while (!PutByte(port, static_cast<std::uint8_t>(ch))) IdleWhileSending();
    if (Wire.Sending != nullptr && &port == &Wire.Sending->Port) ++Wire.Queued;
  }
}

SendEnd SendText(const SendRequest& request, const SendView& view) {
  Transmission t;
  t.Request = request;
  t.LineCount = document::WholePages(request.LineCount);
  t.View = &view;
  const pc::ComAddress& com = pc::ComTable[request.PortNumber - 1];
  const std::uint16_t divisor = request.Speed == 1200 ? 96 : 24;
  if (Open(t.Port, com.Base, com.Irq, divisor, LineControl, RxSize, TxSize) == nullptr) return SendEnd::PortAbsent;
  // The line takes the settings at the first wait; one that refuses them
  // leaves the port absent, before any byte goes out.
  pc::Idle(pc::Now());
  const SendEnd end = PortAnswers(t.Port) ? Transmit(t) : SendEnd::PortAbsent;
  Close(t.Port);
  return end;
}

}  // namespace serial
