// SPDX-License-Identifier: MIT
#pragma once
// What a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) undoes
// before the program dies of that same signal, so that its exit status and
// core dump stay as they would be: each undo step uses only
// async-signal-safe calls on what was prepared beforehand. The handler runs
// on a stack of its own, so that a stack overflow is undone too.
namespace host {

using UndoStep = void (*)();

// step runs on a fatal signal, before the steps given earlier; a step given
// again is not added twice. False when the handlers cannot be installed.
bool UndoOnFatalSignal(UndoStep step);

}  // namespace host
