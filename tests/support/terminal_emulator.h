// SPDX-License-Identifier: MIT
#pragma once
// A terminal for tests of what the host sends: the 80 x 25 screen that
// the bytes produce, with autowrap off. It knows only the sequences the
// host means to send; anything else, a raw control byte, or a move off the
// screen (which a real terminal would clamp or scroll) is an error.
//
// It reads its bytes as UTF-8, Latin-1 or ASCII, and knows the DEC special
// graphics set (ESC ( 0 ... ESC ( B).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace test {

struct EmulatedCell {
  char32_t Glyph = U' ';
  // SGR state when the cell was written.
  int Foreground = 39;
  int Background = 49;
  bool Bold = false;
  bool Underline = false;
  bool Blink = false;
  bool Reverse = false;
  friend bool operator==(const EmulatedCell&, const EmulatedCell&) = default;
};

class TerminalEmulator {
 public:
  static constexpr int Columns = 80;
  static constexpr int Rows = 25;
  enum class Encoding { Utf8, Latin1, Ascii };

  explicit TerminalEmulator(Encoding encoding = Encoding::Utf8) : Bytes(encoding) {}

  void Feed(std::string_view bytes);
  // The bytes that typing character sends; empty when the encoding lacks it.
  std::string Typed(char32_t character) const;

  const EmulatedCell& At(int column, int row) const { return Cells[(row - 1) * Columns + (column - 1)]; }

  std::array<EmulatedCell, Columns * Rows> Cells{};
  int CursorColumn = 1;
  int CursorRow = 1;
  bool CursorVisible = true;
  int CursorStyle = 0;  // DECSCUSR parameter last set
  std::vector<std::string> Errors;

 private:
  void Print(char32_t glyph);
  void Control(char final, std::string_view params);
  void Sgr(const std::vector<int>& params);
  void MoveTo(int column, int row);

  Encoding Bytes;
  bool Graphics = false;  // the DEC special graphics set is in use
  EmulatedCell Pen;
  std::string Sequence;  // an escape sequence being read
  std::string Utf8;      // a character being read
};

}  // namespace test
