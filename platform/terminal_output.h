// How the terminal driver shows the 80x25 screen, without the terminal
// library: where the screen stands in the terminal, the notice for a terminal
// too small, the curses colours and attributes of a cell, and the glyph a
// character is drawn with where the locale cannot show it or the terminal
// would give it another width than the screen does.
#pragma once

#include <string>
#include <vector>

#include "platform/driver.h"

namespace ui::term {

// Where the screen stands in a terminal of rows x cols: centred in a larger
// one. fits is false when the terminal is smaller than the screen.
struct Layout {
  bool fits = false;
  int rowOffset = 0, colOffset = 0;
  bool operator==(const Layout&) const = default;
};
Layout LayoutFor(int rows, int cols);

// The notice shown instead of the screen in a terminal too small for it, with
// what to enlarge, wrapped at blanks to the terminal's width.
std::vector<std::string> TooSmallNotice(int rows, int cols);

// The curses colour number of PC colour 0-15: the PC numbers blue 1 and red 4,
// curses red 1 and blue 4; bright colours are 8 more in both.
int CursesColor(int pcColor);

// How a cell is drawn on a terminal with this many colours (0 for none).
struct Style {
  int fore = 7, back = 0;  // curses colours
  bool bold = false;       // the bright half of the colours on an 8-colour terminal
  bool reverse = false;
  bool underline = false;
  bool operator==(const Style&) const = default;
};
Style StyleOf(const Cell& cell, int colors);

// The line-drawing symbols of the alternate character set, for terminals
// whose locale is not UTF-8.
enum class Acs {
  None,  // drawn as the character itself
  HLine,
  VLine,
  ULCorner,
  URCorner,
  LLCorner,
  LRCorner,
  LTee,
  RTee,
  TTee,
  BTee,
  Plus,
  CkBoard,
  Block,
  UArrow,
  DArrow,
  LArrow,
  RArrow,
  Bullet,
  Diamond,
  Degree,
  PlMinus,
  LEqual,
  GEqual,
  NEqual,
  Pi,
  Sterling,
};
struct Glyph {
  char32_t ch = U' ';
  Acs acs = Acs::None;
  bool operator==(const Glyph&) const = default;
};
// In a UTF-8 locale every printable character is drawn as it is; otherwise
// ASCII is, frames, shades and arrows become line-drawing symbols (double
// lines single) and everything else '?'. Control characters are always '?'.
Glyph GlyphOf(char32_t ch, bool utf8);

// What the terminal writes for a cell (before: the cell left of it, null at a
// row's start). A wide character is written whole from its first cell and
// its continuation cell is skipped; combining marks go with their character.
// width is the terminal library's own width of a character (LocaleWidth): a
// character it would make wider or narrower than the screen's cells is drawn
// as "?" (a wide one's continuation as a blank), and a mark it would not put
// on the character before is left out, so the rest of the row keeps its place.
struct CellGlyphs {
  bool skip = false;
  Glyph glyph;
  std::u32string marks;
  bool operator==(const CellGlyphs&) const = default;
};
using WidthOf = int (*)(char32_t);
CellGlyphs GlyphsOf(const Cell& cell, const Cell* before, bool utf8, WidthOf width);
// The C library's width of a character in the current locale (wcwidth).
int LocaleWidth(char32_t ch);

}  // namespace ui::term
