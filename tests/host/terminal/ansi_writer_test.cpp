// SPDX-License-Identifier: MIT
#include "host/terminal/ansi_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "pc/cp437.h"
#include "support/terminal_emulator.h"

namespace {

using Change = std::function<void(pc::VideoMemory&)>;

struct FrameCase {
  const char* Name;
  Change Apply;
  std::string Bytes;
};

std::ostream& operator<<(std::ostream& out, const FrameCase& c) { return out << c.Name; }

std::string CaseName(const testing::TestParamInfo<FrameCase>& info) { return info.param.Name; }

Change Put(int column, int row, std::uint8_t ch, std::uint8_t attr) {
  return [=](pc::VideoMemory& v) { v.Put(column, row, pc::Cell{ch, attr}); };
}

Change Text(int column, int row, std::string text, std::uint8_t attr) {
  return [=](pc::VideoMemory& v) {
    for (std::size_t i = 0; i < text.size(); ++i)
      v.Put(column + static_cast<int>(i), row, pc::Cell{static_cast<std::uint8_t>(text[i]), attr});
  };
}

Change Both(Change first, Change second) {
  return [=](pc::VideoMemory& v) {
    first(v);
    second(v);
  };
}

Change CursorTo(int column, int row) {
  return [=](pc::VideoMemory& v) {
    v.Cursor.Column = column;
    v.Cursor.Row = row;
  };
}

Change Shape(std::uint8_t top, std::uint8_t bottom) {
  return [=](pc::VideoMemory& v) {
    v.Cursor.Top = top;
    v.Cursor.Bottom = bottom;
  };
}

// From a blank screen in attribute 7 already sent, cursor at 1,1, what the
// change costs.
class FrameChange : public testing::TestWithParam<FrameCase> {
 protected:
  std::string Send(bool mono) {
    pc::VideoMemory video;
    video.Mono = mono;
    host::AnsiWriter writer;
    writer.Update(video);
    GetParam().Apply(video);
    return writer.Update(video);
  }
};

class ColourFrameChange : public FrameChange {};
class MonoFrameChange : public FrameChange {};

TEST_P(ColourFrameChange, SendsOnlyWhatChanged) { EXPECT_EQ(Send(false), GetParam().Bytes); }
TEST_P(MonoFrameChange, SendsOnlyWhatChanged) { EXPECT_EQ(Send(true), GetParam().Bytes); }

INSTANTIATE_TEST_SUITE_P(
    Colour, ColourFrameChange,
    testing::Values(
        FrameCase{"Nothing", [](pc::VideoMemory&) {}, ""},
        FrameCase{"CellUnderTheCursor", Put(1, 1, 'A', 0x07), "A\r"},
        FrameCase{"CellElsewhere", Put(10, 5, 'A', 0x07), "\x1b[5;10HA\x1b[H"},
        FrameCase{"SameCharacterNewColours", Put(1, 1, ' ', 0x1E), "\x1b[93;44m \r"},
        FrameCase{"DarkColoursInDosOrder", Put(1, 1, 'A', 0x41), "\x1b[34;41mA\r"},
        FrameCase{"Blink", Put(1, 1, 'A', 0x87), "\x1b[5mA\r"},
        FrameCase{"BlinkIsNotABrightBackground", Put(1, 1, 'A', 0xF0), "\x1b[5;30;47mA\r"},
        FrameCase{"ColourThenBrighter", Text(1, 1, "AB", 0x1E), "\x1b[93;44mAB\r"},
        FrameCase{"OnlyTheForegroundChanges", Both(Put(1, 1, 'A', 0x1E), Put(2, 1, 'B', 0x1F)),
                  "\x1b[93;44mA\x1b[97mB\r"},
        FrameCase{"RunOfCells", Text(5, 3, "ABC", 0x07), "\x1b[3;5HABC\x1b[H"},
        FrameCase{"ShortGapWrittenAgain", Both(Put(5, 3, 'A', 0x07), Put(7, 3, 'B', 0x07)),
                  "\x1b[3;5HA B\x1b[H"},
        FrameCase{"GapInAnotherColourMovedOver", Both(Put(5, 3, 'A', 0x1E), Put(7, 3, 'B', 0x1E)),
                  "\x1b[3;5H\x1b[93;44mA\x1b[CB\x1b[H"},
        FrameCase{"LongGapMovedOver", Both(Put(5, 3, 'A', 0x07), Put(20, 3, 'B', 0x07)),
                  "\x1b[3;5HA\x1b[14CB\x1b[H"},
        FrameCase{"EndOfOneRowThenStartOfTheNext", Both(Put(80, 1, 'A', 0x07), Put(1, 2, 'B', 0x07)),
                  "\x1b[79CA\r\nB\x1b[H"},
        FrameCase{"ControlByteAsItsGlyph", Put(1, 1, 13, 0x07), "\xE2\x99\xAA\r"},
        FrameCase{"ByteZeroAsABlank", Put(2, 1, 0, 0x70), " \x1b[30;47m \r"},
        FrameCase{"BottomRightCell", Put(80, 25, 'Z', 0x07), "\x1b[25;80HZ\x1b[H"},
        FrameCase{"CursorOneRightOverABlank", CursorTo(2, 1), " "},
        FrameCase{"CursorToTheNextRow", CursorTo(1, 2), "\r\n"},
        FrameCase{"CursorFarAway", CursorTo(40, 13), "\x1b[13;40H"},
        FrameCase{"CursorFollowsTyping", Both(Put(1, 1, 'A', 0x07), CursorTo(2, 1)), "A"},
        FrameCase{"InsertShape", Shape(4, 7), "\x1b[2 q"},
        FrameCase{"MonoInsertShape", Shape(8, 13), "\x1b[2 q"},
        FrameCase{"MonoNormalShape", Shape(12, 13), ""},
        FrameCase{"Hidden", Shape(8, 7), "\x1b[?25l"},
        FrameCase{"MovedWithTheInsertShape", Both(CursorTo(40, 13), Shape(4, 7)), "\x1b[13;40H\x1b[2 q"}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Mono, MonoFrameChange,
    testing::Values(FrameCase{"Underline", Put(1, 1, 'A', 0x01), "\x1b[4mA\r"},
                    FrameCase{"BrightUnderline", Put(1, 1, 'A', 0x09), "\x1b[1;4mA\r"},
                    FrameCase{"Bright", Put(1, 1, 'A', 0x0F), "\x1b[1mA\r"},
                    FrameCase{"BackgroundIgnored", Put(1, 1, 'A', 0x1F), "\x1b[1mA\r"},
                    FrameCase{"Reverse", Put(1, 1, 'A', 0x70), "\x1b[7mA\r"},
                    FrameCase{"BrightReverse", Put(1, 1, 'A', 0x78), "\x1b[1;7mA\r"},
                    FrameCase{"BlinkingReverse", Put(1, 1, 'A', 0xF0), "\x1b[5;7mA\r"},
                    FrameCase{"UnderlineOnWhiteIsNotReverse", Put(1, 1, 'A', 0x71), "\x1b[4mA\r"},
                    FrameCase{"BlackOnBlackShowsNothing", Put(1, 1, 'A', 0x00), " \r"},
                    FrameCase{"NothingEvenBrightAndBlinking", Put(1, 1, 'A', 0x88), " \r"},
                    FrameCase{"BackToPlainByAReset", Both(Put(1, 1, 'A', 0x89), Put(2, 1, 'B', 0x07)),
                              "\x1b[1;4;5mA\x1b[mB\r"}),
    CaseName);

// The frame as a terminal shows it, cell by cell, for comparisons.
void ExpectSameScreen(const test::TerminalEmulator& got, const test::TerminalEmulator& want) {
  for (int row = 1; row <= test::TerminalEmulator::Rows; ++row)
    for (int column = 1; column <= test::TerminalEmulator::Columns; ++column)
      ASSERT_EQ(got.At(column, row), want.At(column, row)) << "cell " << column << "," << row;
  EXPECT_EQ(got.CursorVisible, want.CursorVisible);
  // A hidden cursor has no place or shape worth sending.
  if (want.CursorVisible) {
    EXPECT_EQ(got.CursorStyle, want.CursorStyle);
    EXPECT_EQ(got.CursorColumn, want.CursorColumn);
    EXPECT_EQ(got.CursorRow, want.CursorRow);
  }
}

using Encoding = test::TerminalEmulator::Encoding;

Encoding EncodingOf(host::Charset charset) {
  return charset == host::Charset::Utf8 ? Encoding::Utf8 : charset == host::Charset::Ascii ? Encoding::Ascii : Encoding::Latin1;
}

// What a writer that never saw the terminal before sends for video.
test::TerminalEmulator Redrawn(const pc::VideoMemory& video, host::Charset charset = host::Charset::Utf8) {
  host::AnsiWriter writer(charset);
  test::TerminalEmulator terminal(EncodingOf(charset));
  terminal.Feed(writer.Update(video));
  return terminal;
}

TEST(AnsiWriter, FirstFrameResetsClearsAndDrawsEveryCell) {
  pc::VideoMemory video;
  for (int i = 0; i < 256; ++i)
    video.Put(1 + i % 80, 1 + i / 80, pc::Cell{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)});
  host::AnsiWriter writer;
  std::string bytes = writer.Update(video);
  EXPECT_EQ(bytes.rfind("\x1b[m\x1b[2J\x1b[H", 0), 0u);
  test::TerminalEmulator terminal;
  terminal.Feed(bytes);
  EXPECT_TRUE(terminal.Errors.empty()) << terminal.Errors.front();
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(terminal.At(1 + i % 80, 1 + i / 80).Glyph, pc::Cp437ToUnicode(static_cast<std::uint8_t>(i)));
  EXPECT_EQ(terminal.CursorStyle, 4);
  EXPECT_TRUE(terminal.CursorVisible);
}

TEST(AnsiWriter, RedrawsEverythingWhenToldOrWhenTheAdapterChanges) {
  pc::VideoMemory video;
  host::AnsiWriter writer;
  std::string first = writer.Update(video);
  writer.Invalidate();
  EXPECT_EQ(writer.Update(video), first);
  video.Mono = true;
  EXPECT_EQ(writer.Update(video), host::AnsiWriter().Update(video));
}

// Every byte of code page 437 on one screen, as a one-byte terminal reads
// it back: its own characters as they are, the frames as the DEC set's
// lines with their corners where they were, the shades as its
// checkerboard, the full block as a space in reverse video, and a
// printable stand-in for the rest.
TEST(AnsiWriter, OneByteTerminalsShowEveryGlyphOrItsStandIn) {
  pc::VideoMemory video;
  for (int i = 0; i < 256; ++i) video.Put(1 + i % 80, 1 + i / 80, pc::Cell{static_cast<std::uint8_t>(i), 0x07});
  // The frames of the screen's boxes, and what the DEC set draws for them.
  const std::u32string frames = U"╔╗╚╝═║╓╖╙╜─║╒╕╘╛═│┌┐└┘─│╠╣╦╩╬├┤┬┴┼";
  const std::u32string decFrames = U"┌┐└┘─│┌┐└┘─│┌┐└┘─│┌┐└┘─│├┤┬┴┼├┤┬┴┼";
  const std::u32string accented = U"ÇüéâäàåçêëèïîìÄÅÉôöòûùÿÖÜáíóúñÑ";
  const std::u32string plain = U"CueaaaaceeeiiiAAEooouuyOUaiounN";
  for (host::Charset charset : {host::Charset::Latin1, host::Charset::Latin9, host::Charset::Ascii}) {
    SCOPED_TRACE(charset == host::Charset::Ascii ? "ASCII" : charset == host::Charset::Latin1 ? "Latin-1" : "Latin-9");
    test::TerminalEmulator terminal = Redrawn(video, charset);
    ASSERT_TRUE(terminal.Errors.empty()) << terminal.Errors.front();
    for (int i = 0; i < 256; ++i) {
      const char32_t glyph = pc::Cp437ToUnicode(static_cast<std::uint8_t>(i));
      const char32_t shown = terminal.At(1 + i % 80, 1 + i / 80).Glyph;
      // Of code page 437's glyphs, Latin-9 lacks only the fractions.
      const bool own = (glyph >= 0x20 && glyph < 0x7F) ||
                       (charset != host::Charset::Ascii && glyph >= 0xA0 && glyph <= 0xFF &&
                        !(charset == host::Charset::Latin9 && (glyph == U'½' || glyph == U'¼')));
      if (own) {
        EXPECT_EQ(shown, glyph) << "byte " << i;
      } else if (std::size_t f = frames.find(glyph); f != std::u32string::npos) {
        EXPECT_EQ(shown, decFrames[f]) << "byte " << i;
      } else if (glyph == U'█') {
        // A space in reverse video, the block in the cell's colour.
        EXPECT_EQ(shown, U' ') << "byte " << i;
        EXPECT_TRUE(terminal.At(1 + i % 80, 1 + i / 80).Reverse) << "byte " << i;
      } else if (glyph >= U'░' && glyph <= U'▓') {
        EXPECT_EQ(shown, U'▒') << "byte " << i;
      } else if (std::size_t a = accented.find(glyph); a != std::u32string::npos) {
        EXPECT_EQ(shown, static_cast<char32_t>(plain[a])) << "byte " << i;
      } else if (glyph != U' ' && glyph != 0xA0) {
        EXPECT_NE(shown, U' ') << "byte " << i;
      }
    }
  }
}

TEST(AnsiWriter, Latin9ShowsItsOwnLettersAndNotTheFractionsLatin1Has) {
  pc::VideoMemory video;
  video.Put(1, 1, pc::Cell{0xAB, 0x07});  // ½, which Latin-9 has replaced by œ
  video.Put(2, 1, pc::Cell{0x82, 0x07});  // é
  std::string bytes = host::AnsiWriter(host::Charset::Latin9).Update(video);
  EXPECT_EQ(bytes.find('\xBD'), std::string::npos);
  EXPECT_NE(bytes.find('\xE9'), std::string::npos);
  EXPECT_NE(host::AnsiWriter(host::Charset::Latin1).Update(video).find('\xBD'), std::string::npos);
}

// Random runs of changes, sent one frame after the other, must leave the
// terminal as a full redraw of the last frame would: in colour and mono,
// and in the one-byte character sets, where the writer switches to the
// DEC graphics set and back.
struct RandomCase {
  bool Mono;
  host::Charset Charset;
};

std::string RandomCaseName(const testing::TestParamInfo<RandomCase>& info) {
  const char* sets[] = {"Utf8", "Latin1", "Latin9", "Ascii"};
  return std::string(info.param.Mono ? "Mono" : "Colour") + sets[static_cast<int>(info.param.Charset)];
}

class AnsiWriterRandom : public testing::TestWithParam<RandomCase> {};

TEST_P(AnsiWriterRandom, EveryUpdateLeavesTheScreenAsAFullRedraw) {
  const host::Charset charset = GetParam().Charset;
  std::mt19937 random(GetParam().Mono ? 437 : 1981);
  auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  // Few attributes, so that runs share one and gaps are written again.
  const std::uint8_t attrs[] = {0x07, 0x07, 0x1E, 0x70, 0x01, 0x00, 0x8F, 0x4F};
  pc::VideoMemory video;
  video.Mono = GetParam().Mono;
  host::AnsiWriter writer(charset);
  test::TerminalEmulator terminal(EncodingOf(charset));
  for (int frame = 0; frame < 300; ++frame) {
    for (int n = pick(0, 12); n > 0; --n) {
      int column = pick(1, 80), row = pick(1, 25);
      for (int run = pick(1, 6); run > 0; --run)
        video.Put(column++, row, pc::Cell{static_cast<std::uint8_t>(pick(0, 255)), attrs[pick(0, 7)]});
    }
    if (pick(0, 3) == 0) {
      video.Cursor.Column = pick(1, 80);
      video.Cursor.Row = pick(1, 25);
      video.Cursor.Top = static_cast<std::uint8_t>(pick(4, 8));
      video.Cursor.Bottom = 7;
    }
    if (pick(0, 50) == 0) writer.Invalidate();
    terminal.Feed(writer.Update(video));
    ASSERT_TRUE(terminal.Errors.empty()) << "frame " << frame << ": " << terminal.Errors.front();
    ExpectSameScreen(terminal, Redrawn(video, charset));
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Adapters, AnsiWriterRandom,
                         testing::Values(RandomCase{false, host::Charset::Utf8}, RandomCase{true, host::Charset::Utf8},
                                         RandomCase{false, host::Charset::Latin1}, RandomCase{true, host::Charset::Ascii}),
                         RandomCaseName);

}  // namespace
