#pragma once
// Nothing typed is lost when the program is stopped from outside (its
// terminal hung up, a request to end): a text changed since it was last
// saved or loaded, the line being typed included, is written to the first free of SECOURS.ZRT,
// SECOURS1.ZRT ... SECOURS9.ZRT, which the load dialog opens like any text.
namespace app {

// Registers the exit handler that does it.
void RescueStart();

}  // namespace app
