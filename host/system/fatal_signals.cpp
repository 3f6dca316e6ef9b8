// SPDX-License-Identifier: MIT
#include "host/system/fatal_signals.h"

#include <csignal>
#include <cstddef>

namespace host {
namespace {

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t MostSteps = 8;

UndoStep Steps[MostSteps];
volatile std::sig_atomic_t StepCount = 0;
bool Installed = false;

alignas(16) char HandlerStack[64 * 1024];

void OnFatalSignal(int signal) {
  for (std::sig_atomic_t i = StepCount; i > 0; --i) Steps[i - 1]();
  // SA_RESETHAND has put the default back: the signal, blocked while the
  // handler runs, ends the program as soon as it returns.
  std::raise(signal);
}

bool Install() {
  stack_t stack{};
  stack.ss_sp = HandlerStack;
  stack.ss_size = sizeof HandlerStack;
  if (::sigaltstack(&stack, nullptr) != 0) return false;
  for (int signal : FatalSignals) {
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    for (int other : FatalSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    if (::sigaction(signal, &action, nullptr) != 0) return false;
  }
  return true;
}

}  // namespace

bool UndoOnFatalSignal(UndoStep step) {
  if (!Installed && !(Installed = Install())) return false;
  for (std::sig_atomic_t i = 0; i < StepCount; ++i)
    if (Steps[i] == step) return true;
  if (StepCount == MostSteps) return false;
  Steps[StepCount] = step;
  StepCount = StepCount + 1;  // the step is there before it counts
  return true;
}

}  // namespace host
