// SPDX-License-Identifier: MIT
#pragma once
// The chain of termination handlers. A handler that registers itself saves
// the one registered before it and registers that one again when it runs,
// so that the chain goes on: the one registered last runs first.
namespace pc {

using ExitHandler = void (*)();

ExitHandler GetExitHandler();
void SetExitHandler(ExitHandler handler);

// Runs the handlers until the chain is empty. Safe to call more than once,
// and before any machine is there.
void RunExitChain();
// Every way out of the program: runs the chain, then ends with status.
[[noreturn]] void Halt(int status);
// The program stopped from outside (its terminal hung up, a request to
// end): the same way out as Halt, with the reason noted for the handlers.
[[noreturn]] void Stop(int status);
bool StoppedFromOutside();

}  // namespace pc
