// SPDX-License-Identifier: MIT
#pragma once
// The dialog of main menu item "DEFINIR": after the user agrees to lose the
// text, a new page format is asked for.
namespace document {

// Empties the store and asks for the lines per page and the length of each
// position. False when left by Esc in a number entry; true when it ran to
// its end or the reset was declined, as the text is then ready to edit.
bool DefineFormat();

}  // namespace document
