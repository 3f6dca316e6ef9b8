// SPDX-License-Identifier: MIT
#include "fuzz/serial_receive_harness.h"

#include "document/text_store.h"
#include "fuzz/splitter.h"
#include "serial/transmission.h"
#include "support/serial_peer.h"
#include "support/test_machine.h"

namespace fuzz {
namespace {

// One line with an accented letter, as a sending sends it: é as SS2 ' e.
constexpr std::string_view Text = "d\x82j\x85";
constexpr std::string_view Sent = "d\x19\x42" "ej\x19\x41" "a\r\n";
// Longer than the far end can take to say everything (8192 pieces 127 ms
// apart at most), so that running out of time means the input ran out.
constexpr std::uint64_t GoAheadWaitMs = 3'600'000;

const serial::SendView Unseen{[](serial::SendStage) {}, [](int, int) {}};

// Kept from input to input: making a machine costs far more than a
// sending of one line.
struct Bench {
  test::SerialPeer Peer;
  test::TestMachine Machine;
  Bench() { Machine.Platform.Peers[0] = &Peer; }
};

// Lets the UART give its line up (DTR dropped at the close) and hands the
// next input a peer as new.
void ClearAfter(Bench& bench) {
  bench.Machine.Platform.OnWait = nullptr;
  bench.Machine.Platform.Clock += 10 * pc::HangUpMs;
  bench.Machine.Machine.Poll();
  bench.Peer = test::SerialPeer{};
}

}  // namespace

std::optional<std::string> CheckSerialReceive(const std::uint8_t* data, std::size_t size) {
  static Bench bench;
  pc::SetCurrent(&bench.Machine.Machine);
  struct Release {
    ~Release() {
      ClearAfter(bench);
      pc::SetCurrent(nullptr);
    }
  } release;
  test::SerialPeer& peer = bench.Peer;
  test::TestMachine& machine = bench.Machine;
  document::ResetText();
  document::LinesPerPage = 1;
  document::TextLines[1] = Text;
  document::LinesUsed = 1;

  Splitter splitter(data, size);
  serial::SendRequest request;
  request.Speed = (splitter.Control() & 1) ? 4800 : 1200;
  request.GoAheadWaitMs = GoAheadWaitMs;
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
  serial::SendEnd end;
  try {
    end = serial::SendText(request, Unseen);
  } catch (const test::ProgramEnded& ended) {
    return "the program ended with status " + std::to_string(ended.Status);
  } catch (const test::ScriptEnded&) {
    return std::string("the go-ahead wait outlived its time");
  }
  // The line takes 7 data bits: 0xA3 arrives as "#".
  for (char& c : said) c = static_cast<char>(c & 0x7F);
  const bool sent = !peer.Heard.empty();
  if (end != serial::SendEnd::Sent && end != serial::SendEnd::NoGoAhead)
    return "the sending ended otherwise than sent or without a go-ahead (" + std::to_string(static_cast<int>(end)) + ")";
  if (sent != (end == serial::SendEnd::Sent)) return std::string(sent ? "sent, yet says no go-ahead came" : "said sent, yet sent nothing");
  if (sent && said.find('#') == std::string::npos) return std::string("sent with no \"#\" from the server");
  if (!sent && !said.empty() && said.back() == '#') return std::string("the last byte was \"#\", yet nothing was sent");
  if (sent && peer.Heard != Sent) return "sent " + std::to_string(peer.Heard.size()) + " bytes that are not the text";
  return std::nullopt;
}

}  // namespace fuzz
