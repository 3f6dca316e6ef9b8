// SPDX-License-Identifier: MIT
#pragma once
// Key codes: one byte per key or mouse action. A character is itself, an
// extended key 128 + its scan code, a mouse action 128 to 133; the ranges
// overlap.
#include <cstdint>

namespace screen {

inline constexpr std::uint8_t KeyBackspace = 8;
inline constexpr std::uint8_t KeyTab = 9;
inline constexpr std::uint8_t KeyEnter = 13;
inline constexpr std::uint8_t KeyEsc = 27;
inline constexpr std::uint8_t KeySpace = 32;
inline constexpr std::uint8_t KeyMouseUp = 128;
inline constexpr std::uint8_t KeyMouseDown = 129;
inline constexpr std::uint8_t KeyMouseLeft = 130;
inline constexpr std::uint8_t KeyMouseRight = 131;
inline constexpr std::uint8_t KeyRightClick = 132;
inline constexpr std::uint8_t KeyLeftClick = 133;
inline constexpr std::uint8_t KeyShiftTab = 143;
inline constexpr std::uint8_t KeyAltD = 160;
inline constexpr std::uint8_t KeyF1 = 187;
inline constexpr std::uint8_t KeyHome = 199;
inline constexpr std::uint8_t KeyUp = 200;
inline constexpr std::uint8_t KeyPgUp = 201;
inline constexpr std::uint8_t KeyLeft = 203;
inline constexpr std::uint8_t KeyRight = 205;
inline constexpr std::uint8_t KeyEnd = 207;
inline constexpr std::uint8_t KeyDown = 208;
inline constexpr std::uint8_t KeyPgDn = 209;
inline constexpr std::uint8_t KeyIns = 210;
inline constexpr std::uint8_t KeyDel = 211;
inline constexpr std::uint8_t KeyCtrlEnd = 245;

}  // namespace screen
