// SPDX-License-Identifier: MIT
#include "app/send_command.h"

#include <string>
#include <string_view>

#include "document/text_file.h"
#include "document/text_store.h"
#include "pc/standard_error.h"
#include "screen/strings.h"
#include "serial/transmission.h"

namespace app {
namespace {

constexpr int BarWidth = 30;

int Fail(int status, std::string_view message) {
  pc::WriteStandardError("quendar : " + std::string(message) + "\n");
  return status;
}

// Progress on standard error: a bar redrawn in place on a terminal, else a
// line number a line for whoever reads it.
bool BarDrawn = false;

void ShowStageOnError(serial::SendStage /*stage*/) {}

void ShowLineOnError(int number, int count) {
  if (!pc::StandardErrorIsDevice()) {
    pc::WriteStandardError(screen::NumberToText(number) + "\n");
    return;
  }
  const int filled = number * BarWidth / count;
  pc::WriteStandardError("\rEnvoi ligne " + screen::NumberToText(number) + "/" + screen::NumberToText(count) + " [" +
                         std::string(filled, '#') + std::string(BarWidth - filled, '.') + "]");
  BarDrawn = true;
}

const serial::SendView ErrorView{ShowStageOnError, ShowLineOnError};

int Outcome(serial::SendEnd end, const SendOptions& options) {
  switch (end) {
    case serial::SendEnd::Sent: return SendDone;
    case serial::SendEnd::PortAbsent:
      return Fail(SendPortAbsent,
                  "impossible d'\x82tablir la communication sur COM" + screen::NumberToText(options.Port) + ".");
    case serial::SendEnd::NoGoAhead:
      return Fail(SendNoGoAhead, "le serveur n'a pas autoris\x82 l'envoi : aucun \xAE # \xAF en " +
                                     screen::NumberToText(options.WaitSeconds) + " s.");
    case serial::SendEnd::LineLost:
      return Fail(SendLineLost, "la liaison avec le serveur a \x82t\x82 coup\x82" "e pendant l'envoi.");
    case serial::SendEnd::Key: break;  // no key stops a sending without the screen
  }
  return Fail(SendLineLost, "envoi interrompu.");
}

}  // namespace

int LoadNamedText(std::string_view path) {
  const std::string name = document::CommandLinePath(path);
  const document::TextFileOutcome outcome = document::LoadTextFile(name, document::TextFileReader::CommandLine);
  if (outcome.End == document::TextFileEnd::Loaded) return SendDone;
  pc::WriteStandardError("quendar : ");
  pc::WriteStandardErrorAsGiven(name);
  pc::WriteStandardError(" : " + document::TextFileWords(outcome) + ".\n");
  return SendFileRefused;
}

int RunSend(const SendOptions& options) {
  if (const int status = LoadNamedText(options.File); status != SendDone) return status;
  serial::SendRequest request;
  request.PortNumber = static_cast<std::uint8_t>(options.Port);
  request.Speed = static_cast<std::uint16_t>(options.Speed);
  const int lines = options.Lines != 0 ? options.Lines : document::LinesUsed;
  request.LineCount = static_cast<std::uint16_t>(lines < 1 ? 1 : lines);
  request.GoAheadWaitMs = static_cast<std::uint64_t>(options.WaitSeconds) * 1000;
  request.KeyStops = false;
  BarDrawn = false;
  const serial::SendEnd end = serial::SendText(request, ErrorView);
  if (BarDrawn) pc::WriteStandardError("\n");
  return Outcome(end, options);
}

}  // namespace app
