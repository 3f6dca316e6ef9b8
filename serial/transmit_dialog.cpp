#include "serial/transmit_dialog.h"

#include "document/text_store.h"
#include "fields/field_settings.h"
#include "fields/numeric_field.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "screen/colours.h"
#include "screen/cursor.h"
#include "screen/frames.h"
#include "screen/key_codes.h"
#include "screen/windows.h"
#include "serial/line_bytes.h"

namespace serial {

const std::array<ComAddress, 4> ComTable{{{0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}}};

namespace {

using screen::Red;
using screen::White;
using screen::Yellow;
constexpr std::uint8_t BlinkingWhite = screen::Blink + White;
constexpr std::uint8_t LineControl = 0x1A;  // 7 data bits, even parity, 1 stop bit
constexpr std::uint16_t RxSize = 100;
constexpr std::uint16_t TxSize = 5000;
constexpr std::uint8_t GoAhead = '#';
constexpr unsigned PauseMs = 1000;
constexpr std::uint8_t StatusRow = 15;

// The dialog's own data, alive while it runs.
struct Transmission {
  std::uint8_t PortNumber = 1;
  std::uint16_t Speed = 1200;
  std::uint16_t LineCount = 0;
  std::uint8_t LastReceived = 0;
  ComPort Port;
};

void Refuse(std::string_view info, std::string_view notice) {
  screen::ShowInfoLine(info);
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
  screen::ShowInfoLine("Entrez le num\x82ro du port s\x82rie \x85 utiliser (1-4).");
  WriteLabel(9, "Port s\x82rie \x85 utiliser   :");
  fields::ReadByteField(50, 9, 1, "", 0, t.PortNumber, 1, 4);
  if (!Answered()) return false;
  screen::ShowInfoLine("Entrez la vitesse de transmission (1200,4800).");
  WriteLabel(11, "Vitesse de transmission :");
  fields::ReadWordField(50, 11, 4, "", 0, t.Speed, 1200, 4800);
  if (!Answered()) return false;
  screen::ShowInfoLine("Entrez le nombre de lignes \x85 transmettre au serveur.");
  t.LineCount = document::LinesUsed;
  WriteLabel(13, "Nombre de lignes   :");
  fields::ReadWordField(50, 13, 3, "", 0, t.LineCount, 1, 600);
  return Answered();
}

void ShowStatus(std::string_view status, std::string_view info) {
  pc::SetBackground(Red);
  pc::SetForeground(BlinkingWhite);
  screen::WriteCentred(StatusRow, status);
  screen::ShowInfoLine(info);
}

// Only the last byte before the receive ring runs dry counts, so a "#" in
// the middle of what the server says is no go-ahead. False when a key came
// first; the key stays for the menu.
bool WaitForGoAhead(Transmission& t) {
  ShowStatus("ATTENTE...", "Attente de l'autorisation d'emettre du serveur.");
  t.LastReceived = 0;
  for (;;) {
    while (GetByte(t.Port, t.LastReceived)) {
    }
    if (t.LastReceived == GoAhead || pc::KeyPressed()) break;
    pc::Idle();
  }
  return !pc::KeyPressed();
}

void SendCharacter(ComPort& port, char ch) { SendString(port, LineBytes(static_cast<std::uint8_t>(ch))); }

// The store ends at line 600; whole pages may run past it, as empty lines.
std::string_view LineToSend(int number) {
  return number <= document::MaxLines ? std::string_view(document::TextLines[number]) : std::string_view();
}

// False when a key ended the sending; the key stays for the menu.
bool SendLines(Transmission& t) {
  pc::SetBackground(Red);
  pc::SetForeground(White);
  for (int number = 1; number <= t.LineCount; ++number) {
    for (char ch : LineToSend(number)) SendCharacter(t.Port, ch);
    screen::CursorTo(22, 17);
    pc::WriteText("Envoi ligne ");
    pc::WriteNumber(number, 3);
    SendString(t.Port, "\r\n");
    if (pc::KeyPressed()) return false;
  }
  return true;
}

// Close discards what is still queued, so let the ring empty and the last
// character leave the UART first.
void LetTheRingEmpty(ComPort& port) {
  while (TxPending(port) != 0) pc::Idle();
  pc::Delay(PauseMs);
}

void Transmit(Transmission& t) {
  if (!WaitForGoAhead(t)) return;
  ShowStatus("INITIALISATION", "Initialisation du texte \x85 envoyer.");
  pc::Delay(PauseMs);
  ShowStatus(" TRANSMISSION ", "Transmission du texte.");
  if (SendLines(t)) LetTheRingEmpty(t.Port);
}

}  // namespace

void SendString(ComPort& port, std::string_view text) {
  for (char ch : text)
    while (!PutByte(port, static_cast<std::uint8_t>(ch))) pc::Idle();
}

void TransmitText() {
  screen::DrawHeader("TRANSMISSION DU TEXTE VERS LE SERVEUR");
  if (document::LinesPerPage == 0) {
    Refuse("Vous n'avez encore d\x82" "fini ou charg\x82 aucun texte.", "Aucun texte d\x82" "fini !");
    return;
  }
  screen::DrawFrame(20, 7, 60, 19, Red);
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
  Transmit(t);
  Close(t.Port);
}

}  // namespace serial
