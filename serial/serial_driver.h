// SPDX-License-Identifier: MIT
#pragma once
// The serial driver's start and end: SerialInit runs once, as the last of
// the modules' start-up steps; SerialExit is then the first termination
// handler to run at every end of the program.
#include "pc/exit_chain.h"

namespace serial {

// The termination handler registered before SerialInit ran.
extern pc::ExitHandler SavedExitHandler;

// Empties the IRQ table and registers SerialExit.
void SerialInit();
// Hands on to SavedExitHandler, quiets every open port and gives back
// every vector and mask bit still held. Ports stay linked and allocated.
void SerialExit();

}  // namespace serial
