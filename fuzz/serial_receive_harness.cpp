// SPDX-License-Identifier: MIT
#include "fuzz/serial_receive_harness.h"

#include "document/text_store.h"
#include "fuzz/splitter.h"
#include "serial/transmit_dialog.h"
#include "support/serial_peer.h"
#include "support/test_machine.h"

namespace fuzz {
namespace {

// One line with an accented letter, as the dialog sends it: é as SS2 ' e.
constexpr std::string_view Text = "d\x82j\x85";
constexpr std::string_view Sent = "d\x19\x42" "ej\x19\x41" "a\r\n";

}  // namespace

std::optional<std::string> CheckSerialReceive(const std::uint8_t* data, std::size_t size) {
  test::SerialPeer peer;
  test::TestMachine machine;
  machine.Platform.Peers[0] = &peer;
  document::ResetText();
  document::LinesPerPage = 1;
  document::TextLines[1] = Text;
  document::LinesUsed = 1;

  Splitter splitter(data, size);
  const bool fast = splitter.Control() & 1;
  machine.Script(fast ? "1\r4800\r1\r" : "1\r1200\r1\r");
  std::string said;
  // The far end speaks at waits the program would sleep through, after a
  // while of its own: the bytes come in pieces, close together or not.
  machine.Platform.OnWait = [&] {
    if (!peer.Connected() || splitter.Done()) return false;
    const std::uint8_t shape = splitter.Control();
    const std::uint8_t gap = splitter.Control();
    machine.Platform.Clock += (gap & 0x80) ? gap & 0x7F : gap & 0x07;
    const std::string_view piece = splitter.Chunk(shape & 0x3F);
    said += piece;
    peer.Say(piece);
    return true;
  };
  bool returned = false;
  try {
    returned = !test::RunUntilScriptEnds(serial::TransmitText);
  } catch (const test::ProgramEnded& end) {
    return "the program ended with status " + std::to_string(end.Status);
  }
  // The line takes 7 data bits: 0xA3 arrives as "#".
  for (char& c : said) c = static_cast<char>(c & 0x7F);
  const bool sent = !peer.Heard.empty();
  if (sent != returned) return std::string(sent ? "sent, yet waits for a key" : "returned without sending");
  if (sent && said.find('#') == std::string::npos) return std::string("sent with no \"#\" from the server");
  if (!sent && !said.empty() && said.back() == '#') return std::string("the last byte was \"#\", yet nothing was sent");
  if (sent && peer.Heard != Sent) return "sent " + std::to_string(peer.Heard.size()) + " bytes that are not the text";
  return std::nullopt;
}

}  // namespace fuzz
