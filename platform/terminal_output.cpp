// Layout, colours and glyphs of the terminal driver; see terminal_output.h.
#include "platform/terminal_output.h"

#include <wchar.h>

#include <array>
#include <sstream>

#include "platform/text.h"

namespace ui::term {
namespace {

// Both ends are inclusive, and GlyphOf takes the first entry that matches, so order matters where
// ranges overlap: the shades 0x2591-0x2593 must stay ahead of 0x2580-0x259F, or 0x2592 would come
// out as Block.
struct Range {
  char32_t first, last;
  Acs acs;
};

// Unicode frames, shades and arrows with the symbol that stands for each.
constexpr std::array kSymbols{
    Range{0x2500, 0x2501, Acs::HLine},    Range{0x2502, 0x2503, Acs::VLine},
    Range{0x2504, 0x2505, Acs::HLine},    Range{0x2506, 0x2507, Acs::VLine},
    Range{0x2508, 0x2509, Acs::HLine},    Range{0x250A, 0x250B, Acs::VLine},
    Range{0x250C, 0x250F, Acs::ULCorner}, Range{0x2510, 0x2513, Acs::URCorner},
    Range{0x2514, 0x2517, Acs::LLCorner}, Range{0x2518, 0x251B, Acs::LRCorner},
    Range{0x251C, 0x2523, Acs::LTee},     Range{0x2524, 0x252B, Acs::RTee},
    Range{0x252C, 0x2533, Acs::TTee},     Range{0x2534, 0x253B, Acs::BTee},
    Range{0x253C, 0x254B, Acs::Plus},     Range{0x254C, 0x254D, Acs::HLine},
    Range{0x254E, 0x254F, Acs::VLine},    Range{0x2550, 0x2550, Acs::HLine},
    Range{0x2551, 0x2551, Acs::VLine},    Range{0x2552, 0x2554, Acs::ULCorner},
    Range{0x2555, 0x2557, Acs::URCorner}, Range{0x2558, 0x255A, Acs::LLCorner},
    Range{0x255B, 0x255D, Acs::LRCorner}, Range{0x255E, 0x2560, Acs::LTee},
    Range{0x2561, 0x2563, Acs::RTee},     Range{0x2564, 0x2566, Acs::TTee},
    Range{0x2567, 0x2569, Acs::BTee},     Range{0x256A, 0x256C, Acs::Plus},
    Range{0x256D, 0x256D, Acs::ULCorner}, Range{0x256E, 0x256E, Acs::URCorner},
    Range{0x256F, 0x256F, Acs::LRCorner}, Range{0x2570, 0x2570, Acs::LLCorner},
    Range{0x2591, 0x2593, Acs::CkBoard},  Range{0x2580, 0x259F, Acs::Block},
    Range{0x25A0, 0x25A0, Acs::Block},    Range{0x2190, 0x2190, Acs::LArrow},
    Range{0x2191, 0x2191, Acs::UArrow},   Range{0x2192, 0x2192, Acs::RArrow},
    Range{0x2193, 0x2193, Acs::DArrow},   Range{0x25B2, 0x25B4, Acs::UArrow},
    Range{0x25B6, 0x25BA, Acs::RArrow},   Range{0x25BC, 0x25BE, Acs::DArrow},
    Range{0x25C0, 0x25C4, Acs::LArrow},   Range{0x25C6, 0x25C6, Acs::Diamond},
    Range{0x00B7, 0x00B7, Acs::Bullet},   Range{0x2022, 0x2022, Acs::Bullet},
    Range{0x00B0, 0x00B0, Acs::Degree},   Range{0x00B1, 0x00B1, Acs::PlMinus},
    Range{0x2264, 0x2264, Acs::LEqual},   Range{0x2265, 0x2265, Acs::GEqual},
    Range{0x2260, 0x2260, Acs::NEqual},   Range{0x03C0, 0x03C0, Acs::Pi},
    Range{0x00A3, 0x00A3, Acs::Sterling},
};

bool IsControl(char32_t ch) {
  return ch < 32 || (ch >= 0x7F && ch < 0xA0);
}

}  // namespace

// An odd spare row or column goes below or to the right: 30 rows give an offset of 2, with 3 rows
// left under the screen.
Layout LayoutFor(int rows, int cols) {
  if (rows < kScreenRows || cols < kScreenCols) return {};
  return {true, (rows - kScreenRows) / 2, (cols - kScreenCols) / 2};
}

// Lines are measured in bytes, which equal columns only while the wording stays ASCII. The number
// of lines is not limited to rows.
std::vector<std::string> TooSmallNotice(int rows, int cols) {
  std::ostringstream notice;
  notice << "Fixwell needs a terminal of at least " << kScreenCols << " x " << kScreenRows
         << " characters; this one is " << cols << " x " << rows << ".";
  // At 70 x 20 the advice ends "80 columns and 25 rows."; when only the width falls short, the
  // full stop follows "columns" instead.
  const bool narrow = cols < kScreenCols, low = rows < kScreenRows;
  if (narrow || low) notice << " Enlarge the window to ";
  if (narrow) notice << kScreenCols << " columns" << (low ? " and " : ".");
  if (low) notice << kScreenRows << " rows.";
  std::istringstream words(notice.str());
  std::vector<std::string> lines;
  std::string word;
  // The width must be at least 1: with 0 the cutting loop below would erase nothing and never end.
  const std::size_t width = cols > 0 ? static_cast<std::size_t>(cols) : 1;
  while (words >> word) {
    if (!lines.empty() && lines.back().size() + 1 + word.size() <= width) {
      lines.back() += ' ' + word;
    } else {
      // A word longer than the line is cut into pieces of the line's width.
      for (; word.size() > width; word.erase(0, width)) lines.push_back(word.substr(0, width));
      // What is left here is never empty, and later words may still join it: at width 4 "terminal"
      // gives "term", then "inal".
      lines.push_back(word);
    }
  }
  return lines;
}

// PC colours hold blue in bit 0 and red in bit 2, curses the other way round, so the table swaps
// the two. The bright bit passes through: 9 becomes 12.
int CursesColor(int pcColor) {
  static constexpr int kDark[] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kDark[pcColor & 7] + (pcColor & 8);
}

Style StyleOf(const Cell& cell, int colors) {
  Style s;
  s.underline = cell.underline;
  s.reverse = cell.reverse;
  if (colors >= 16) {
    s.fore = CursesColor(cell.fore);
    s.back = CursesColor(cell.back);
  } else if (colors >= 8) {
    s.fore = CursesColor(cell.fore & 7);
    s.back = CursesColor(cell.back & 7);
    // With 8 colours a bright foreground turns into bold, so 14 becomes colour 3 in bold; a bright
    // background loses its brightness.
    s.bold = (cell.fore & 8) != 0;
  } else {
    // Without colours a light background is shown in reverse video, so that
    // forms still stand out from the desktop and the current line from a list.
    s.fore = 7;
    s.back = 0;
    s.bold = (cell.fore & 8) != 0;
    // The inequality works as an exclusive or: a reversed cell on a background other than black is
    // shown in normal video, so it still differs from its neighbours.
    s.reverse = cell.reverse != ((cell.back & 15) != 0);
  }
  return s;
}

Glyph GlyphOf(char32_t ch, bool utf8) {
  // Controls, surrogates and values past Unicode's end are replaced even in UTF-8, before any
  // other test.
  if (IsControl(ch) || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return {U'?', Acs::None};
  if (utf8 || ch < 0x7F) return {ch, Acs::None};
  if (ch == 0x2571) return {U'/', Acs::None};
  if (ch == 0x2572) return {U'\\', Acs::None};
  if (ch == 0x2573) return {U'X', Acs::None};
  for (const Range& r : kSymbols) {
    if (ch >= r.first && ch <= r.last) return {ch, r.acs};
  }
  // The half lines alternate: even codes are horizontal, odd ones vertical.
  if (ch >= 0x2574 && ch <= 0x257F) return {ch, (ch & 1) ? Acs::VLine : Acs::HLine};
  return {U'?', Acs::None};
}

namespace {

// A wide character the terminal draws over its two cells.
bool DrawnWide(const Cell& cell, bool utf8, WidthOf width) {
  // The screen's own width table, the glyph choice and the terminal must all agree; if one does
  // not, the second cell has to be drawn separately.
  return cell.ch != kContinuation && text::CellWidth(cell.ch) == 2 &&
         GlyphOf(cell.ch, utf8).ch == cell.ch && width(cell.ch) == 2;
}

}  // namespace

CellGlyphs GlyphsOf(const Cell& cell, const Cell* before, bool utf8, WidthOf width) {
  CellGlyphs drawn;
  if (cell.ch == kContinuation) {
    // The cell is skipped only when the character to its left really covers it; writing here would
    // then damage that character.
    drawn.skip = before && DrawnWide(*before, utf8, width);
    return drawn;  // or a blank where the character before was drawn narrow
  }
  drawn.glyph = GlyphOf(cell.ch, utf8);
  if (drawn.glyph != Glyph{cell.ch, Acs::None}) return drawn;  // a stand-in takes no marks
  // A character whose width in the terminal differs from the screen's would shift the rest of the
  // row. A two-cell one replaced here also fails DrawnWide, so its second cell becomes a blank and
  // the columns still line up.
  if (cell.ch >= 0x80 && width(cell.ch) != text::CellWidth(cell.ch)) {
    drawn.glyph.ch = U'?';
    return drawn;
  }
  for (char32_t mark : cell.marks) {
    // A mark that takes up a column of its own, or has no known width, is left out, as it would
    // not combine with the character.
    if (mark != 0 && width(mark) == 0) drawn.marks += mark;
  }
  return drawn;
}

// The answer depends on the LC_CTYPE locale in force. It is -1 for unprintable characters, which
// fails the tests for 2 and for 0 above.
int LocaleWidth(char32_t ch) {
  return wcwidth(static_cast<wchar_t>(ch));
}

}  // namespace ui::term
