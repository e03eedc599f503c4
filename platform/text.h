// Text helpers shared by the whole program. Text is UTF-8; widths, cuts, pads,
// carets and columns count characters (code points), not bytes.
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
