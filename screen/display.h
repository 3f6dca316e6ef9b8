// SPDX-License-Identifier: MIT
#pragma once
// What the toolkit knows of the display.
#include <cstdint>

#include "screen/colours.h"

namespace screen {

extern bool MonoDisplay;  // text memory at B000
extern int ScreenRows;
inline constexpr std::uint8_t ShadowColour = DarkGray;

// Display detection.
void ScreenStart();

}  // namespace screen
