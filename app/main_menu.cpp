#include "app/main_menu.h"

#include "app/rescue.h"
#include "document/file_dialogs.h"
#include "document/format_dialog.h"
#include "document/page_editor.h"
#include "document/text_store.h"
#include "fields/field_settings.h"
#include "fields/menu_bar.h"
#include "pc/console.h"
#include "pc/exit_chain.h"
#include "screen/display.h"
#include "screen/frames.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"
#include "screen/windows.h"
#include "serial/serial_driver.h"
#include "serial/transmit_dialog.h"

namespace app {

std::uint8_t MenuChoice = 3;

namespace {

constexpr std::uint8_t Quit = 6;

void QuitConfirmation() {
  screen::ShowInfoLine("Tapez sur 'O' si vous acceptez de perdre le texte en m\x82moire.");
  const std::uint8_t quitAnswer = screen::PromptBox(30, 10, 14, 4, 1, "Quitter QUENDAR ? O/N");
  if (quitAnswer == 'N' || quitAnswer == 'n') MenuChoice = 5;
}

void RunItem(std::uint8_t item) {
  switch (item) {
    case 1:
      if (document::DefineFormat()) MenuChoice = 2;
      break;
    case 2: document::EditText(); break;
    case 3:
      if (document::LoadText()) MenuChoice = 2;
      break;
    case 4: serial::TransmitText(); break;
    case 5: document::SaveText(); break;
    case 6: QuitConfirmation(); break;
    default: break;
  }
}

[[noreturn]] void End() {
  pc::SetForeground(15);
  pc::SetBackground(0);
  pc::ClearScreen();
  pc::WriteLine("Au revoir !  A bient\x93t !");
  pc::Halt(0);
}

}  // namespace

void StartModules() {
  screen::ScreenStart();
  screen::KeyReaderStart();
  screen::WindowStart();
  fields::SetFieldDefaults();
  RescueStart();
  serial::SerialInit();  // last, so that its exit handler runs first
}

void MainMenuPass() {
  screen::DrawHeader("MENU PRINCIPAL");
  screen::ShowInfoLine("Utilisez les fl\x8A" "ches pour choisir et \x11\xD9 pour valider.");
  screen::DrawFrame(10, 15, 70, 17, 5);
  fields::FieldSettingsRecord& s = fields::FieldSettings;
  s.MenuFg = 0;
  s.MenuBg = 5;
  s.MenuHiFg = 15;
  s.MenuHiBg = 0;
  s.PromptBg = 5;
  s.PromptFg = 14;
  s.ExitKeys = fields::MakeKeySet({screen::KeyEnter});
  fields::RunMenuBar(12, 16, "MENU:", "DEFINIR SAISIE CHARGER TRANSMISSION SAUVER QUITTER", MenuChoice);
  RunItem(MenuChoice);
}

void RunProgram() {
  pc::ClearScreen();
  document::LinesPerPage = 0;
  document::FileName = "SANSNOM";
  document::LinesUsed = 1;
  MenuChoice = 3;
  document::MarkTextKept();
  do {
    MainMenuPass();
  } while (MenuChoice != Quit);
  End();
}

}  // namespace app
