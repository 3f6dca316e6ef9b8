#include "app/rescue.h"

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

pc::ExitHandler SavedExitHandler = nullptr;

std::string RescueName(int n) { return "SECOURS" + (n == 0 ? std::string() : std::to_string(n)) + ".ZRT"; }

bool Exists(const std::string& name) {
  pc::FileHandle file = 0;
  if (pc::OpenFile(name, file) != 0) return false;
  pc::CloseFile(file);
  return true;
}

// The code of the failure, 0 once name holds the text.
int WriteRescue(const std::string& name) {
  pc::FileHandle file = 0;
  if (const int error = pc::CreateFile(name, file)) return error;
  const int count = document::WholePages(document::LinesUsed == 0 ? 1 : document::LinesUsed);
  return document::WriteAndClose(file, count);
}

void Rescue() {
  for (int n = 0; n < RescueNames; ++n) {
    const std::string name = RescueName(n);
    if (Exists(name)) continue;
    if (const int error = WriteRescue(name)) {
      pc::WriteLine("QUENDAR : le texte non sauvegard\x82 n'a pas pu \x88tre \x82" "crit dans " + name +
                    " (Erreur E/S #" + std::to_string(error) + ").");
    } else {
      pc::WriteLine("QUENDAR : le texte non sauvegard\x82 a \x82t\x82 \x82" "crit dans " + name + ".");
    }
    return;
  }
  pc::WriteLine("QUENDAR : le texte non sauvegard\x82 est perdu : SECOURS.ZRT \x85 SECOURS9.ZRT existent d\x82j\x85.");
}

void RescueExit() {
  pc::SetExitHandler(SavedExitHandler);
  if (!pc::StoppedFromOutside()) return;
  fields::StoreRunningField();  // the line being typed counts too
  if (document::LinesPerPage != 0 && document::TextChanged()) Rescue();
}

}  // namespace

void RescueStart() {
  SavedExitHandler = pc::GetExitHandler();
  pc::SetExitHandler(RescueExit);
}

}  // namespace app
