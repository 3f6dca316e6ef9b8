#pragma once
// The main program: start-up, the main menu loop, the quit confirmation
// and the end.
#include <cstdint>

namespace app {

// The item that the main menu highlights next and chose last: 1 DEFINIR,
// 2 SAISIE, 3 CHARGER, 4 TRANSMISSION, 5 SAUVER, 6 QUITTER.
extern std::uint8_t MenuChoice;

// Starts the program's modules in their order.
void StartModules();
// The program after the start of its modules: never returns.
[[noreturn]] void RunProgram();
// One pass of the menu: draws it, lets the user choose, runs the item.
void MainMenuPass();

}  // namespace app
