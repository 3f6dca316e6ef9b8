// SPDX-License-Identifier: MIT
#pragma once
// The main program: start-up, the main menu loop, the quit confirmation
// and the end.
#include <cstdint>

namespace app {

// The items of the main menu, numbered as the menu bar counts them.
enum class MenuItem : std::uint8_t { Define = 1, EditText, Load, Transmit, Save, Quit };

// The item that the main menu highlights next and chose last.
extern MenuItem MenuChoice;

// Starts the program's modules in their order.
void StartModules();
// The program after the start of its modules: never returns.
[[noreturn]] void RunProgram();
// One pass of the menu: draws it, lets the user choose, runs the item.
void MainMenuPass();

}  // namespace app
