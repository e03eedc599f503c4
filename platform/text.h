// Text helpers shared by the whole program. Text is UTF-8; stored widths,
// cuts, pads and caret positions count characters (code points), not bytes.
// What the screen and the printouts place in columns counts cells: a wide
// character takes two, a combining mark none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace text {

bool IsValidUtf8(std::string_view s);
// Replaces every byte that is not part of valid UTF-8 with U+FFFD.
std::string MakeValidUtf8(std::string_view s);
// A name or path as a message shows it: valid UTF-8, control characters made
// visible ("^A", "^@" for NUL, "^?"), and a text longer than maxChars cut in
// the middle with "…", so that a box never shows it empty or overflows.
std::string Shown(std::string_view s, int maxChars = 160);

int Length(std::string_view s);  // characters
std::u32string Decode(std::string_view s);
std::string Encode(std::u32string_view s);
std::string Encode(char32_t c);
// Byte offset of character position pos (clamped to the end).
std::size_t ByteOffset(std::string_view s, int pos);
// Characters [pos, pos + count) of s; count < 0 for the rest.
std::string Sub(std::string_view s, int pos, int count = -1);
std::string Left(std::string_view s, int count);
// Cut to width characters, or padded on the right with blanks to width.
std::string PadRight(std::string_view s, int width);
std::string PadLeft(std::string_view s, int width);

// Cells, as the screen and the printouts place text in columns: a wide
// character (CJK, full-width forms, most emoji) takes two, a combining mark
// or other zero-width character none (it goes with the character before it),
// and every other character one, a control character or a byte that is no
// UTF-8 included (each is shown as one character).
int CellWidth(char32_t c);
int CellCount(std::string_view s);
int CellCount(std::u32string_view s);
// The start of s that fits in cells; a wide character that would stand half
// past the edge is replaced by a blank, so what follows keeps its column. The
// marks after the last character that fits stay with it.
std::string CutToCells(std::string_view s, int cells);
// Cut to cells, or padded on the right with blanks to cells.
std::string PadToCells(std::string_view s, int cells);
// The character of chars that cell col (from 0) falls in, a wide character's
// second cell included; chars.size() for a cell past the end.
int CharAtCell(std::u32string_view chars, int col);
// A mark that joins the character before it when drawn (width 0).
inline bool IsMark(char32_t c) {
  return CellWidth(c) == 0;
}

// Text as it comes in (typed, pasted) composed to Unicode's normal form C, so
// that a letter and its combining marks become one character where one
// exists ("e" + U+0301 gives "é"). Bytes that are no UTF-8 stay as they are.
std::string ComposeNfc(std::string_view s);

// The character at byte i, and in bytes its length: a byte that is no UTF-8
// is U+FFFD of one byte, as Decode counts it.
char32_t CharAt(std::string_view s, std::size_t i, std::size_t& bytes);

std::string TrimLeft(std::string_view s);   // leading blanks
std::string TrimRight(std::string_view s);  // trailing blanks
std::string Trim(std::string_view s);

char UpperAscii(char c);                // one byte; every other byte as it is
std::string Upper(std::string_view s);  // ASCII letters only: names and paths stay UTF-8
std::string Lower(std::string_view s);

// The collating comparison of names and list entries: letter case and trailing
// blanks ignored (ASCII case, as the table store does).
int Collate(std::string_view a, std::string_view b);
inline bool CollateEqual(std::string_view a, std::string_view b) {
  return Collate(a, b) == 0;
}

// Searching without regard to case, for every letter: the needle folded once
// by FoldCase, then tested against many texts. Invalid UTF-8 bytes compare as
// themselves.
std::u32string FoldCase(std::string_view s);
bool ContainsFolded(std::string_view haystack, std::u32string_view foldedNeedle);

// Splits at CR LF or LF; a last line without its line end counts.
std::vector<std::string> SplitLines(std::string_view s);

inline constexpr std::string_view kCrLf = "\r\n";

}  // namespace text
