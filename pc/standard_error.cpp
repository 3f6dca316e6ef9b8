// SPDX-License-Identifier: MIT
#include "pc/standard_error.h"

#include "pc/machine.h"

namespace pc {

void WriteStandardError(std::string_view text) { Current().Host.WriteError(text); }

void WriteStandardErrorUtf8(std::string_view text) { Current().Host.WriteErrorUtf8(text); }

bool StandardErrorIsDevice() { return Current().Host.ErrorIsDevice(); }

}  // namespace pc
