// SPDX-License-Identifier: MIT
#pragma once
// The refusal of the dialogs that work on the text in memory when there is
// none to work on.
namespace document {

// True when a text is defined (its format set or a file loaded); otherwise
// says that none is, and false.
bool CheckTextDefined();

}  // namespace document
