// SPDX-License-Identifier: MIT
#include "pc/standard_error.h"

#include "pc/machine.h"

namespace pc {

void WriteStandardError(std::string_view text) { Current().Host.WriteError(text); }

void WriteStandardErrorAsGiven(std::string_view text) { Current().Host.WriteErrorAsGiven(text); }
void WriteStandardErrorText(std::string_view utf8) { Current().Host.WriteErrorText(utf8); }

bool StandardErrorIsDevice() { return Current().Host.ErrorIsDevice(); }

}  // namespace pc
