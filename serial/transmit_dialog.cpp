#include "serial/transmit_dialog.h"

#include "app/frames.h"
#include "document/text_store.h"
#include "fields/field_settings.h"
#include "fields/numeric_field.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "screen/cursor.h"
#include "screen/key_codes.h"
#include "screen/windows.h"
#include "serial/accent_sequences.h"

namespace serial {

const std::array<ComAddress, 4> ComTable{{{0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}}};

namespace {

constexpr std::uint8_t Red = 4;
constexpr std::uint8_t Yellow = 14;
constexpr std::uint8_t White = 15;
constexpr std::uint8_t BlinkingWhite = 143;
constexpr std::uint8_t LineControl = 0x1A;  // 7 data bits, even parity, 1 stop bit
constexpr std::uint16_t RxSize = 100;
constexpr std::uint16_t TxSize = 5000;
constexpr std::uint8_t GoAhead = '#';
constexpr unsigned PauseMs = 1000;
constexpr std::uint8_t StatusRow = 15;
// Whole pages of the last store line: 600 rounded up at 20 lines a page or fewer.
constexpr int MostLines = document::MaxLines + document::MaxLinesPerPage;

// The dialog's own data, alive while it runs.
struct Transmission {
  std::uint8_t PortNumber = 1;
  std::uint16_t Speed = 1200;
  std::uint16_t LineCount = 0;
  std::uint8_t LastReceived = 0;
  ComPort Port;
};

// What a sending has handed to its port, line by line: the ring holds up to
// 5000 bytes, so the line being queued may be a hundred lines ahead of the
// one whose characters are leaving the UART, which is the one shown.
struct WireRecord {
  const ComPort* Port = nullptr;  // none outside a sending
  std::uint32_t Queued = 0;       // bytes taken by PutByte
  std::array<std::uint32_t, MostLines + 1> LineStarts{};  // Queued before each line's first byte
  int Started = 0;                // lines begun
  int Shown = 0;                  // the line on the wire, 0 before the first byte
};

WireRecord Wire;

void BeginSending(const ComPort& port) { Wire = WireRecord{&port}; }
void EndSending() { Wire.Port = nullptr; }

void BeginLine(int number) {
  Wire.LineStarts[number] = Wire.Queued;
  Wire.Started = number;
}

// The line of the last byte handed to the UART (the ring keeps the rest).
void ShowLineOnTheWire() {
  if (Wire.Port == nullptr) return;
  const std::uint32_t handed = Wire.Queued - TxPending(*Wire.Port);
  if (handed == 0) return;
  int line = Wire.Shown;
  while (line < Wire.Started && Wire.LineStarts[line + 1] < handed) ++line;
  if (line == Wire.Shown) return;
  Wire.Shown = line;
  pc::SetBackground(Red);
  pc::SetForeground(White);
  screen::CursorTo(22, 17);
  pc::WriteText("Envoi ligne ");
  pc::WriteNumber(line, 3);
}

// A wait of the sending: the progress follows the line out meanwhile.
void IdleWhileSending() {
  ShowLineOnTheWire();
  pc::Current().Idle();
}

void Refuse(std::string_view info, std::string_view notice) {
  app::ShowInfoLine(info);
  screen::NoticeBox(30, 10, Yellow, Red, 1, notice);
}

void SetFieldLook() {
  fields::FieldSettingsRecord& s = fields::FieldSettings;
  s.PromptFg = Yellow;
  s.PromptBg = Red;
  s.PadChar = '.';
  s.InsertMode = false;
  s.EraseDefault = true;
}

void WriteLabel(std::uint8_t row, std::string_view label) {
  pc::SetBackground(Red);
  pc::SetForeground(White);
  screen::CursorTo(22, row);
  pc::WriteText(label);
}

bool Answered() { return fields::LastKey != screen::KeyEsc; }

// The three questions; false when one of them was left by Esc.
bool AskSettings(Transmission& t) {
  app::ShowInfoLine("Entrez le num\x82ro du port s\x82rie \x85 utiliser (1-4).");
  WriteLabel(9, "Port s\x82rie \x85 utiliser   :");
  fields::ReadByteField(50, 9, 1, "", 0, t.PortNumber, 1, 4);
  if (!Answered()) return false;
  app::ShowInfoLine("Entrez la vitesse de transmission (1200,4800).");
  WriteLabel(11, "Vitesse de transmission :");
  fields::ReadWordField(50, 11, 4, "", 0, t.Speed, 1200, 4800);
  if (!Answered()) return false;
  app::ShowInfoLine("Entrez le nombre de lignes \x85 transmettre au serveur.");
  t.LineCount = document::LinesUsed;
  WriteLabel(13, "Nombre de lignes   :");
  fields::ReadWordField(50, 13, 3, "", 0, t.LineCount, 1, 600);
  return Answered();
}

void ShowStatus(std::string_view status, std::string_view info) {
  pc::SetBackground(Red);
  pc::SetForeground(BlinkingWhite);
  app::WriteCentred(StatusRow, status);
  app::ShowInfoLine(info);
}

// Why a sending stopped before its end: a key (left for the menu), or the
// line died.
enum class Stop : std::uint8_t { None, Key, LineLost };

// Tested wherever the dialog waits on the line, the key first.
Stop StopNow(const ComPort& port) {
  if (pc::KeyPressed()) return Stop::Key;
  return LineDropped(port) ? Stop::LineLost : Stop::None;
}

// Only the last byte before the receive ring runs dry counts, so a "#" in
// the middle of what the server says is no go-ahead.
Stop WaitForGoAhead(Transmission& t) {
  ShowStatus("ATTENTE...", "Attente de l'autorisation d'emettre du serveur.");
  t.LastReceived = 0;
  for (;;) {
    while (GetByte(t.Port, t.LastReceived)) {
    }
    const Stop stop = StopNow(t.Port);
    if (t.LastReceived == GoAhead || stop != Stop::None) return stop;
    pc::Current().Idle();
  }
}

void SendCharacter(ComPort& port, char ch) {
  const AccentSequence* sequence = FindAccentSequence(static_cast<std::uint8_t>(ch));
  SendString(port, sequence != nullptr ? sequence->Bytes : std::string_view(&ch, 1));
}

// The store ends at line 600; whole pages may run past it, as empty lines.
std::string_view LineToSend(int number) {
  return number <= document::MaxLines ? std::string_view(document::TextLines[number]) : std::string_view();
}

Stop SendLines(Transmission& t) {
  pc::SetBackground(Red);
  pc::SetForeground(White);
  for (int number = 1; number <= t.LineCount; ++number) {
    BeginLine(number);
    for (char ch : LineToSend(number)) SendCharacter(t.Port, ch);
    SendString(t.Port, "\r\n");
    ShowLineOnTheWire();
    if (const Stop stop = StopNow(t.Port); stop != Stop::None) return stop;
  }
  return Stop::None;
}

// Close discards what is still queued, so let the ring empty and the last
// character leave the UART first. What stops the sending stops this too:
// the ring may hold 40 s of the line.
Stop LetTheRingEmpty(ComPort& port) {
  while (TxPending(port) != 0) {
    if (const Stop stop = StopNow(port); stop != Stop::None) return stop;
    IdleWhileSending();
  }
  ShowLineOnTheWire();
  pc::Delay(PauseMs);
  return Stop::None;
}

Stop Transmit(Transmission& t) {
  if (const Stop stop = WaitForGoAhead(t); stop != Stop::None) return stop;
  ShowStatus("INITIALISATION", "Initialisation du texte \x85 envoyer.");
  pc::Delay(PauseMs);
  ShowStatus(" TRANSMISSION ", "Transmission du texte.");
  BeginSending(t.Port);
  Stop stop = SendLines(t);
  if (stop == Stop::None) stop = LetTheRingEmpty(t.Port);
  EndSending();
  return stop;
}

}  // namespace

void SendString(ComPort& port, std::string_view text) {
  for (char ch : text) {
    while (!PutByte(port, static_cast<std::uint8_t>(ch))) IdleWhileSending();
    if (&port == Wire.Port) ++Wire.Queued;
  }
}

void TransmitText() {
  app::DrawHeader("TRANSMISSION DU TEXTE VERS LE SERVEUR");
  if (document::LinesPerPage == 0) {
    Refuse("Vous n'avez encore d\x82" "fini ou charg\x82 aucun texte.", "Aucun texte d\x82" "fini !");
    return;
  }
  app::DrawFrame(20, 7, 60, 19, Red);
  SetFieldLook();
  Transmission t;
  if (!AskSettings(t)) return;
  t.LineCount = static_cast<std::uint16_t>(document::WholePages(t.LineCount));
  const ComAddress& com = ComTable[t.PortNumber - 1];
  const std::uint16_t divisor = t.Speed == 1200 ? 96 : 24;
  if (Open(t.Port, com.Base, com.Irq, divisor, LineControl, RxSize, TxSize) == nullptr) {
    Refuse("QUENDAR n'arrive pas \x85 \x82tablir la communication.", "Ouverture COM impossible");
    return;
  }
  const Stop stop = Transmit(t);
  Close(t.Port);
  if (stop == Stop::LineLost)
    Refuse("La liaison avec le serveur a \x82t\x82 coup\x82" "e.", "Transmission interrompue");
}

}  // namespace serial
