// SPDX-License-Identifier: MIT
#pragma once
// The question that the dialogs which empty the text ask first.
namespace document {

// Asks before the text is lost; true when the user agrees.
bool ConfirmReset();

}  // namespace document
