// SPDX-License-Identifier: MIT
#include "app/rescue.h"

#include <optional>
#include <string>

#include "document/text_file.h"
#include "document/text_store.h"
#include "fields/line_field.h"
#include "pc/console.h"
#include "pc/dos_files.h"
#include "pc/exit_chain.h"
#include "pc/file_system.h"

namespace app {
namespace {

constexpr int RescueNames = 10;
constexpr const char* Notice = "quendar : le texte non sauvegard\x82 ";

pc::ExitHandler SavedExitHandler = nullptr;

std::string RescueName(int n) { return "SECOURS" + (n == 0 ? std::string() : std::to_string(n)) + ".ZRT"; }

// The code of the failure, 0 once name holds the text. A name that is
// taken, whoever holds it, gives DosFileExists and is never written over.
int WriteRescue(pc::Folder folder, const std::string& name) {
  pc::FileHandle file = 0;
  if (const int error = pc::CreateNewFile(folder, name, file)) return error;
  const int count = document::WholePages(document::LinesUsed == 0 ? 1 : document::LinesUsed);
  return document::WriteAndClose(file, count);
}

// Where the text went in folder (its path), or none with why in reason.
std::optional<std::string> RescueIn(pc::Folder folder, const std::string& where, std::string& reason) {
  int refused = 0;  // the first failure that is not a name already taken
  for (int n = 0; n < RescueNames; ++n) {
    const int error = WriteRescue(folder, RescueName(n));
    if (error == 0) return where + RescueName(n);
    if (error != pc::DosFileExists && refused == 0) refused = error;
  }
  reason = refused != 0 ? document::FileErrorWords(refused)
                        : RescueName(0) + " \x85 " + RescueName(RescueNames - 1) + " existent d\x82j\x85";
  reason += folder == pc::Folder::Current ? " dans le r\x82pertoire courant" : " dans " + where;
  return std::nullopt;
}

void Rescue() {
  std::string reasons;
  for (pc::Folder folder : {pc::Folder::Current, pc::Folder::Home}) {
    const std::optional<std::string> where = pc::FolderName(folder);
    if (!where) continue;
    std::string reason;
    if (const std::optional<std::string> written = RescueIn(folder, *where, reason)) {
      pc::WriteErrorLine(std::string(Notice) + "a \x82t\x82 \x82" "crit dans " + *written + ".");
      return;
    }
    reasons += (reasons.empty() ? "" : ", ") + reason;
  }
  pc::WriteErrorLine(std::string(Notice) + "est perdu : " + reasons + ".");
}

void RescueExit() {
  pc::SetExitHandler(SavedExitHandler);
  if (!pc::StoppedFromOutside()) return;
  fields::StoreRunningField();  // the line being typed counts too
  RescueUnsaved();
}

}  // namespace

void RescueUnsaved() {
  if (document::LinesPerPage != 0 && document::TextChanged() && !document::TextEmpty()) Rescue();
}

void RescueStart() {
  SavedExitHandler = pc::GetExitHandler();
  pc::SetExitHandler(RescueExit);
}

}  // namespace app
