// SPDX-License-Identifier: MIT
#pragma once
// Texts written in any editor (UTF-8, one line a line) into the lines of a
// page format, and back. Each byte of a line comes out as the character the
// screen shows for it (a tab as a tab, byte 0 as the symbol for null) and
// that character goes back in as the byte, so that every line the store can
// keep comes back as it was. Any other character becomes what the keyboard
// would type for it. The notes and the refusal are UTF-8, for standard error.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/text_store.h"

namespace document {

struct PageFormat {
  std::uint8_t LinesPerPage = DefaultLinesPerPage;
  std::array<std::uint8_t, MaxLinesPerPage + 1> LineLengths{};  // from 1
  PageFormat() { LineLengths.fill(DefaultLineLength); }
};

// "N:L" (N lines a page, each L long) or "L1,L2,...,LN" (one length a
// position); empty when the text is right, else what is wrong with it.
std::string ReadPageFormat(std::string_view text, PageFormat& format);

struct ImportedText {
  std::vector<std::string> Lines;  // code page 437, each within its position
  // What was changed, one note a change, each starting "ligne N" with the
  // input's line number.
  std::vector<std::string> Notes;
  std::string Refusal;  // why the text is refused, when it is
};

// Lines of the input that fit their positions are kept as they are; a
// longer one is laid out over the following positions at its spaces, a
// word longer than a position cut at its length. A byte order mark is
// skipped; LF or CR LF ends a line. A byte that is not UTF-8, or more lines
// than a text holds, refuses the whole text.
ImportedText ImportPlainText(std::string_view utf8, const PageFormat& format);

// The lines in UTF-8, each ended by LF.
std::string ExportPlainText(std::span<const std::string> lines);

}  // namespace document
