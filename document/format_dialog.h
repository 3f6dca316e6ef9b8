#pragma once
// The dialog of main menu item "DEFINIR": after the user agrees to lose the
// text, a new page format is asked for.
namespace document {

// Empties the store and asks for the lines per page and the length of each
// position; steers the menu to "SAISIE" unless left by Esc.
void DefineFormat();

}  // namespace document
