// SPDX-License-Identifier: MIT
#include "pc/standard_error.h"

#include "pc/machine.h"

namespace pc {

void WriteStandardError(std::string_view text) { Current().Host.WriteError(text); }

void WriteStandardErrorAsGiven(std::string_view text) { Current().Host.WriteErrorAsGiven(text); }

bool StandardErrorIsDevice() { return Current().Host.ErrorIsDevice(); }

}  // namespace pc
