// How the terminal driver places, colours and draws the 80x25 screen.
#include "platform/terminal_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui::term {
namespace {

// PC colours keep blue in bit 0 and red in bit 2, curses the other way round, so the mapping
// exchanges those two bits and leaves green (bit 1) and brightness (bit 3) alone: 1 becomes 4, 6
// becomes 3 and 9 becomes 12, while 5 and 10 stay.
TEST(TerminalOutput, PcColoursMapToCursesColoursWithBlueAndRedSwapped) {
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int n = 0; n < 16; ++n) EXPECT_EQ(CursesColor(n), expected[n]) << "PC colour " << n;
}

TEST(TerminalOutput, BrightColoursNeedSixteenColoursOrBecomeBold) {
  struct Case {
    const char* what;
    Cell cell;
    int colors;
    Style style;
  };
  const Cell yellowOnBlue{U'x', 14, 1};
  const Cell whiteOnGray{U'x', 15, 8};
  const Cell blackOnWhite{U'x', 0, 7};
  const Cell listLine{U'x', 0, 7, true, false};
  const Cell accessLetter{U'x', 0, 7, false, true};
  const Cell whiteOnBlack{U'x', 7, 0};
  // Styles list foreground, background, bold, reverse and underline, with colours already in
  // curses numbers. Yellow on blue (14 on 1) maps to 11 on 4; with 8 colours 11 drops to 3 and
  // turns bold, while a bright background has no such substitute and 8 just becomes 0. Without
  // colours the pair is 7 on 0 and a light background is shown by reversing, so a reversed cell on
  // a light background is reversed twice and comes out plain.
  const Case cases[] = {
      {"16 colours", yellowOnBlue, 256, {11, 4, false, false, false}},
      {"8 colours: bright foreground bold", yellowOnBlue, 8, {3, 4, true, false, false}},
      {"8 colours: bright background dark", whiteOnGray, 8, {7, 0, true, false, false}},
      {"reverse video", listLine, 16, {0, 7, false, true, false}},
      {"underline", accessLetter, 16, {0, 7, false, false, true}},
      {"no colours: light background reversed", blackOnWhite, 0, {7, 0, false, true, false}},
      {"no colours: reversed line on it plain", listLine, 0, {7, 0, false, false, false}},
      {"no colours: dark background plain", whiteOnBlack, 0, {7, 0, false, false, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(StyleOf(c.cell, c.colors), c.style) << c.what;
}

TEST(TerminalOutput, TheScreenIsCentredInALargerTerminalAndRefusedBySmallerOnes) {
  struct Case {
    int rows, cols;
    Layout layout;
  };
  // The spare rows and columns are halved, rounding down: 30 x 100 leaves 5 and 20, giving offsets
  // 2 and 10, and the single spare row and column of 26 x 81 give 0. One dimension too small is
  // enough for a refusal, whose offsets are 0.
  const Case cases[] = {
      {25, 80, {true, 0, 0}},  {30, 100, {true, 2, 10}}, {26, 81, {true, 0, 0}},
      {24, 80, {false, 0, 0}}, {25, 79, {false, 0, 0}},  {0, 0, {false, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LayoutFor(c.rows, c.cols), c.layout) << c.cols << " x " << c.rows;
  }
}

TEST(TerminalOutput, TheTooSmallNoticeSaysTheSizesAndWhatToEnlarge) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(TooSmallNotice(24, 80),
            (Lines{"Fixwell needs a terminal of at least 80 x 25 characters; this one is 80 x 24.",
                   "Enlarge the window to 25 rows."}));
  EXPECT_EQ(TooSmallNotice(25, 79),
            (Lines{"Fixwell needs a terminal of at least 80 x 25 characters; this one is 79 x 25.",
                   "Enlarge the window to 80 columns."}));
  // At width 70 the first line ends after "this one is", 68 characters; a blank and "70" would
  // make 71.
  EXPECT_EQ(TooSmallNotice(20, 70),
            (Lines{"Fixwell needs a terminal of at least 80 x 25 characters; this one is",
                   "70 x 20. Enlarge the window to 80 columns and 25 rows."}));
  EXPECT_EQ(TooSmallNotice(24, 200).size(), 1u) << "one line where it fits";
}

TEST(TerminalOutput, TheTooSmallNoticeFitsTheWidth) {
  // Width 5 is shorter than "characters;" and width 1 shorter than nearly every word, so words
  // must be cut there rather than overrun the line.
  for (const int cols : {79, 40, 12, 5, 1}) {
    const auto lines = TooSmallNotice(24, cols);
    std::string joined;
    for (const auto& line : lines) {
      EXPECT_LE(line.size(), static_cast<std::size_t>(cols)) << line;
      joined += line;
    }
    std::string wanted = "Fixwell needs a terminal of at least 80 x 25 characters; this one is " +
                         std::to_string(cols) +
                         " x 24. Enlarge the window to 80 columns and 25 rows.";
    // Wrapping drops blanks at line ends, so both texts are compared without blanks; the check
    // then holds wherever the lines break.
    std::erase(wanted, ' ');
    std::erase(joined, ' ');
    EXPECT_EQ(joined, wanted) << "nothing lost at width " << cols;
  }
}

TEST(TerminalOutput, FramesBecomeLineDrawingSymbolsOutsideUtf8) {
  struct Case {
    char32_t ch;
    bool utf8;
    Glyph glyph;
  };
  // In UTF-8 a character goes out as it is, except control codes, which become '?' because a
  // terminal would act on them (U+009B starts a control sequence). Elsewhere double and rounded
  // frames share the symbols of single ones, a character with neither a symbol nor an ASCII
  // substitute becomes '?', and a symbol's glyph still carries the original character.
  const Case cases[] = {
      {U'─', true, {U'─', Acs::None}},      {U'中', true, {U'中', Acs::None}},
      {U'\x07', true, {U'?', Acs::None}},   {U'\x9b', true, {U'?', Acs::None}},
      {U'a', false, {U'a', Acs::None}},     {U'é', false, {U'?', Acs::None}},
      {U'─', false, {U'─', Acs::HLine}},    {U'═', false, {U'═', Acs::HLine}},
      {U'║', false, {U'║', Acs::VLine}},    {U'╔', false, {U'╔', Acs::ULCorner}},
      {U'┐', false, {U'┐', Acs::URCorner}}, {U'╝', false, {U'╝', Acs::LRCorner}},
      {U'└', false, {U'└', Acs::LLCorner}}, {U'├', false, {U'├', Acs::LTee}},
      {U'╣', false, {U'╣', Acs::RTee}},     {U'┬', false, {U'┬', Acs::TTee}},
      {U'┴', false, {U'┴', Acs::BTee}},     {U'┼', false, {U'┼', Acs::Plus}},
      {U'╭', false, {U'╭', Acs::ULCorner}}, {U'╷', false, {U'╷', Acs::VLine}},
      {U'░', false, {U'░', Acs::CkBoard}},  {U'▓', false, {U'▓', Acs::CkBoard}},
      {U'█', false, {U'█', Acs::Block}},    {U'▄', false, {U'▄', Acs::Block}},
      {U'▲', false, {U'▲', Acs::UArrow}},   {U'▼', false, {U'▼', Acs::DArrow}},
      {U'↓', false, {U'↓', Acs::DArrow}},   {U'╱', false, {U'/', Acs::None}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GlyphOf(c.ch, c.utf8), c.glyph)
        << "U+" << std::hex << static_cast<unsigned>(c.ch) << (c.utf8 ? " in UTF-8" : "");
  }
}

}  // namespace
}  // namespace ui::term
