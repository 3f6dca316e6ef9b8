// SPDX-License-Identifier: MIT
#pragma once
// The dialog of main menu item "SAISIE": the text shown a page at a time,
// each line typed in its own field, moved through with the cursor keys.
namespace document {

// Runs until Ctrl-End; refuses when no text is defined.
void EditText();

}  // namespace document
