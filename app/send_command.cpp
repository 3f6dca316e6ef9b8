// SPDX-License-Identifier: MIT
#include "app/send_command.h"

#include <optional>
#include <string>
#include <string_view>

#include "document/text_file.h"
#include "document/text_store.h"
#include "pc/dos_files.h"
#include "pc/standard_error.h"
#include "screen/strings.h"
#include "serial/transmission.h"

namespace app {
namespace {

constexpr std::string_view Extension = ".ZRT";
constexpr int BarWidth = 30;

int Fail(int status, std::string_view message) {
  pc::WriteStandardError("quendar : " + std::string(message) + "\n");
  return status;
}

// What is wrong with options the dialog's fields would not take; empty
// when nothing is.
std::string_view CheckOptions(const SendOptions& options) {
  if (options.File.empty()) return "--send attend le nom d'un fichier .ZRT.";
  if (options.Port < 1 || options.Port > 4) return "--port attend un num\x82ro de port de 1 \x85 4.";
  if (options.Speed < 1200 || options.Speed > 4800) return "--speed attend une vitesse de 1200 \x85 4800.";
  if (options.Lines < 0 || options.Lines > document::MaxLines) return "--lines attend un nombre de lignes de 1 \x85 600.";
  if (options.WaitSeconds < 0) return "--wait attend un nombre de secondes.";
  return {};
}

// The name as the load dialog makes it: the file's own name (its folder is
// the disk's), ".ZRT" added when it has no extension. A name that DOS would
// cut to 8 + 3 characters is refused rather than taken for another file.
std::string DosFileName(const std::string& path) {
  std::string name = path.substr(path.rfind('/') + 1);
  if (name.find('.') == std::string::npos) name += Extension;
  const std::optional<std::string> dos = pc::DosName(name);
  return dos && dos->size() == name.size() ? name : std::string();
}

// Puts the file into the text store by the load dialog's rules; a status
// other than SendDone when it cannot.
int LoadText(const std::string& path) {
  const std::string name = DosFileName(path);
  if (name.empty()) return Fail(SendFileRefused, path + " : nom de fichier DOS attendu (8 + 3 caract\x8Ares).");
  pc::FileHandle file = 0;
  if (const int error = pc::OpenFile(name, file))
    return Fail(SendFileRefused, "Le programme ne parvient pas \x85 trouver le fichier " + path + " (Erreur E/S #" +
                                     screen::NumberToText(error) + ").");
  static document::TextImage image;
  image = document::TextImage{};
  if (const int error = document::ReadAndClose(file, image))
    return Fail(SendFileRefused, "Le programme ne parvient pas \x85 lire le fichier " + path + " (Erreur E/S #" +
                                     screen::NumberToText(error) + ").");
  if (image.LinesPerPage > document::MaxLinesPerPage)
    return Fail(SendFileRefused, path + " a plus de 20 lignes par page : il n'est pas charg\x82.");
  if (image.LinesPerPage == 0) return Fail(SendFileRefused, path + " ne d\x82" "finit aucun texte.");
  document::ResetText();
  document::TakeImage(image);
  document::MarkTextKept();
  return SendDone;
}

// Progress on standard error: a bar redrawn in place on a terminal, else a
// line number a line for whoever reads it.
bool BarDrawn = false;
int LineOnTheWire = 0;  // the line last shown, 0 before the first

void ShowStageOnError(serial::SendStage /*stage*/) {}

void ShowLineOnError(int number, int count) {
  LineOnTheWire = number;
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
      return Fail(SendPortAbsent, "QUENDAR n'arrive pas \x85 \x82tablir la communication sur COM" +
                                      screen::NumberToText(options.Port) + ".");
    case serial::SendEnd::NoGoAhead:
      return Fail(SendNoGoAhead, "pas d'autorisation d'\x82mettre du serveur en " +
                                     screen::NumberToText(options.WaitSeconds) + " s.");
    case serial::SendEnd::LineLost:
      if (LineOnTheWire == 0) return Fail(SendLineLost, "La liaison avec le serveur a \x82t\x82 coup\x82" "e.");
      return Fail(SendLineLost, "La liaison avec le serveur a \x82t\x82 coup\x82" "e pendant l'envoi de la ligne " +
                                    screen::NumberToText(LineOnTheWire) + ".");
    case serial::SendEnd::Key: break;  // no key stops a sending without the screen
  }
  return Fail(SendLineLost, "Transmission interrompue");
}

}  // namespace

int RunSend(const SendOptions& options) {
  if (const std::string_view problem = CheckOptions(options); !problem.empty()) return Fail(SendUsage, problem);
  if (const int status = LoadText(options.File); status != SendDone) return status;
  serial::SendRequest request;
  request.PortNumber = static_cast<std::uint8_t>(options.Port);
  request.Speed = static_cast<std::uint16_t>(options.Speed);
  const int lines = options.Lines != 0 ? options.Lines : document::LinesUsed;
  request.LineCount = static_cast<std::uint16_t>(lines < 1 ? 1 : lines);
  request.GoAheadWaitMs = static_cast<std::uint64_t>(options.WaitSeconds) * 1000;
  request.KeyStops = false;
  BarDrawn = false;
  LineOnTheWire = 0;
  const serial::SendEnd end = serial::SendText(request, ErrorView);
  if (BarDrawn) pc::WriteStandardError("\n");
  return Outcome(end, options);
}

}  // namespace app
