// SPDX-License-Identifier: MIT
#pragma once
// Nothing typed is lost when the program is stopped from outside (its
// terminal hung up, a request to end) or quit by the user: a text changed since it was last
// saved or loaded, the line being typed included, is written to the first
// of SECOURS.ZRT, SECOURS1.ZRT ... SECOURS9.ZRT that can be made new in the
// current directory, else in the home directory, and the load dialog opens
// it like any text. A text with no character in it has nothing to rescue.
namespace app {

// Registers the exit handler that does it.
void RescueStart();
// The same for a quit that the user confirmed: a text not saved is
// written to the rescue file, and the notice waits for the terminal.
void RescueUnsaved();

}  // namespace app
