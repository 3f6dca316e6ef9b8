// SPDX-License-Identifier: MIT
#pragma once
// The PC's sixteen colours as a terminal can show them: the VGA palette's
// own values in direct colour, their nearest of the 256-colour palette, or
// the terminal's sixteen ANSI colours. Which of these a terminal takes is
// chosen from what it says of itself (COLORTERM, terminfo, the answer to a
// query), QUENDAR_COLOURS having the last word.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

enum class ColourDepth : std::uint8_t { Ansi16, Palette256, Direct };

struct Rgb {
  std::uint8_t Red, Green, Blue;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The VGA text palette, in the order of the DOS colour numbers.
inline constexpr std::array<Rgb, 16> VgaPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// The colour of the 256-colour palette's cube (16 to 231) or grey ramp
// (232 to 255) nearest to colour; the sixteen below are each terminal's
// own and are not used.
int Nearest256(Rgb colour);
// The value of an entry of the 256-colour palette from 16 up.
Rgb Palette256Colour(int index);

// What the environment and terminfo say of the terminal.
struct ColourClues {
  const char* Override = nullptr;   // QUENDAR_COLOURS
  const char* ColorTerm = nullptr;  // COLORTERM
  int TerminfoColours = 8;          // terminfo's colors, -1 when unknown
  bool TerminfoRgb = false;         // terminfo's RGB or Tc
};

struct ColourChoice {
  ColourDepth Depth;
  // Whether to ask the terminal who it is: a terminal known to show direct
  // colour then gets it.
  bool Ask;
};

ColourChoice ChooseColours(const ColourClues& clues);
// What to tell the user, once the terminal is given back, of a
// QUENDAR_COLOURS that is set to no depth known; empty when there is none.
std::string ColoursSettingNote(const char* value);
// The clues of the process's own environment and terminfo.
ColourClues EnvironmentColourClues();

// What a terminal answers of itself.
struct TerminalAnswer {
  enum class Kind : std::uint8_t {
    Version,    // XTVERSION: its name and version
    Secondary,  // secondary device attributes: its type and version
    Primary,    // primary device attributes, the last answer asked for
  };
  Kind What;
  bool DirectColour;  // the terminal is known to show it
  friend bool operator==(const TerminalAnswer&, const TerminalAnswer&) = default;
};

// The queries sent to a terminal: its version, its type, and the primary
// attributes, which every terminal answers and which come last.
inline constexpr std::string_view IdentityQueries = "\x1b[>q\x1b[>c\x1b[c";
// Whether an answer (XTVERSION's text, or the parameters of the device
// attributes) comes from a terminal known to show direct colour: xterm,
// tmux (which passes it on as well as its outer terminal can show it),
// kitty, VTE, Konsole, WezTerm, foot.
bool ShowsDirectColour(TerminalAnswer::Kind kind, std::string_view text);

}  // namespace host
