// SPDX-License-Identifier: MIT
#include "screen/display.h"

#include "pc/video_memory.h"

namespace screen {

bool MonoDisplay = false;
int ScreenRows = 25;

void ScreenStart() { MonoDisplay = pc::TextMemory().Mono; }

}  // namespace screen
