// UTF-8 text helpers: character counts, cuts and pads, cells and the
// composition of what comes in, trimming, the collating comparison and line
// splitting. Widths and composition come from utf8proc's Unicode tables.
#include "platform/text.h"

#include <locale.h>
#include <utf8proc.h>
#include <wctype.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace text {
namespace {

// Length of the UTF-8 sequence that starts with byte b, or 0 when b cannot
// start one.
int SequenceLength(unsigned char b) {
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// Decodes one character at s[i]; returns its byte length, or 0 when the bytes
// there are not valid UTF-8.
int DecodeOne(std::string_view s, std::size_t i, char32_t& out) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  const int n = SequenceLength(b0);
  if (n == 0 || i + static_cast<std::size_t>(n) > s.size()) return 0;
  if (n == 1) {
    out = b0;
    return 1;
  }
  char32_t c = b0 & (0x7F >> n);
  for (int k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMinimum[n] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
  out = c;
  return n;
}

bool IsBlank(char c) {
  return c == ' ';
}

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
  char32_t c;
  for (std::size_t i = 0; i < s.size();) {
    const int n = DecodeOne(s, i, c);
    if (n == 0) return false;
    i += static_cast<std::size_t>(n);
  }
  return true;
}

std::string MakeValidUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  char32_t c;
  for (std::size_t i = 0; i < s.size();) {
    const int n = DecodeOne(s, i, c);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s.substr(i, static_cast<std::size_t>(n)));
      i += static_cast<std::size_t>(n);
    }
  }
  return out;
}

// Counts lead bytes; a stray continuation byte counts as a character of its own
// so that invalid input still has a length.
std::string Shown(std::string_view s, int maxChars) {
  std::u32string chars;
  for (char32_t c : Decode(MakeValidUtf8(s))) {
    if (c < 0x20 || c == 0x7F) {
      chars += U'^';
      chars += c == 0x7F ? U'?' : c + 0x40;
    } else if (c >= 0x80 && c < 0xA0) {
      chars += U'\uFFFD';
    } else {
      chars += c;
    }
  }
  const std::size_t most = static_cast<std::size_t>(std::max(maxChars, 3));
  if (chars.size() > most) {
    const std::size_t head = (most - 1) / 2, tail = most - 1 - head;
    chars = chars.substr(0, head) + U'\u2026' + chars.substr(chars.size() - tail);
  }
  return Encode(chars);
}

int Length(std::string_view s) {
  int count = 0;
  for (std::size_t i = 0; i < s.size(); i += ByteOffset(s.substr(i), 1)) ++count;
  return count;
}

std::u32string Decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  char32_t c;
  for (std::size_t i = 0; i < s.size();) {
    const int n = DecodeOne(s, i, c);
    if (n == 0) {
      out += U'\uFFFD';
      ++i;
    } else {
      out += c;
      i += static_cast<std::size_t>(n);
    }
  }
  return out;
}

std::string Encode(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string Encode(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) out += Encode(c);
  return out;
}

std::size_t ByteOffset(std::string_view s, int pos) {
  std::size_t i = 0;
  char32_t c;
  for (int k = 0; k < pos && i < s.size(); ++k) {
    const int n = DecodeOne(s, i, c);
    i += n == 0 ? 1 : static_cast<std::size_t>(n);
  }
  return i;
}

std::string Sub(std::string_view s, int pos, int count) {
  if (pos < 0) pos = 0;
  const std::size_t from = ByteOffset(s, pos);
  if (count < 0) return std::string(s.substr(from));
  const std::size_t length = ByteOffset(s.substr(from), count);
  return std::string(s.substr(from, length));
}

std::string Left(std::string_view s, int count) {
  return Sub(s, 0, count < 0 ? 0 : count);
}

std::string PadRight(std::string_view s, int width) {
  std::string out = Left(s, width);
  const int have = Length(out);
  if (have < width) out.append(static_cast<std::size_t>(width - have), ' ');
  return out;
}

std::string PadLeft(std::string_view s, int width) {
  const int have = Length(s);
  if (have >= width) return std::string(s);
  return std::string(static_cast<std::size_t>(width - have), ' ') + std::string(s);
}

int CellWidth(char32_t c) {
  // Control characters have no width of their own in Unicode's tables, but
  // each is shown as one character (a blank or a "?").
  if (c < 0xA0) return 1;
  if (c > 0x10FFFF) return 1;
  return std::clamp(utf8proc_charwidth(static_cast<utf8proc_int32_t>(c)), 0, 2);
}

int CellCount(std::u32string_view s) {
  int cells = 0;
  for (char32_t c : s) cells += CellWidth(c);
  return cells;
}

int CellCount(std::string_view s) {
  int cells = 0;
  for (std::size_t i = 0, n = 0; i < s.size(); i += n) cells += CellWidth(CharAt(s, i, n));
  return cells;
}

std::string CutToCells(std::string_view s, int cells) {
  int used = 0;
  std::size_t i = 0, n = 0;
  for (; i < s.size(); i += n) {
    const int width = CellWidth(CharAt(s, i, n));
    if (used + width > cells) {
      if (used < cells) return std::string(s.substr(0, i)) + ' ';  // half a wide character
      break;
    }
    used += width;
  }
  return std::string(s.substr(0, i));
}

std::string PadToCells(std::string_view s, int cells) {
  std::string out = CutToCells(s, cells);
  const int have = CellCount(out);
  if (have < cells) out.append(static_cast<std::size_t>(cells - have), ' ');
  return out;
}

int CharAtCell(std::u32string_view chars, int col) {
  int used = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    used += CellWidth(chars[i]);
    if (used > col) return static_cast<int>(i);
  }
  return static_cast<int>(chars.size());
}

namespace {

// Composes a run of valid UTF-8; a run utf8proc refuses stays as it is.
void AppendComposed(std::string_view run, std::string& out) {
  if (run.empty()) return;
  utf8proc_uint8_t* composed = nullptr;
  const utf8proc_ssize_t n =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(run.data()),
                   static_cast<utf8proc_ssize_t>(run.size()), &composed,
                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(composed, &std::free);
  if (n < 0) {
    out.append(run);
  } else {
    out.append(reinterpret_cast<const char*>(composed), static_cast<std::size_t>(n));
  }
}

}  // namespace

std::string ComposeNfc(std::string_view s) {
  // ASCII is its own normal form, and most text that comes in is ASCII.
  if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::string(s);
  std::string out;
  out.reserve(s.size());
  std::size_t runStart = 0;
  char32_t c;
  for (std::size_t i = 0; i < s.size();) {
    const int n = DecodeOne(s, i, c);
    if (n > 0) {
      i += static_cast<std::size_t>(n);
      continue;
    }
    AppendComposed(s.substr(runStart, i - runStart), out);
    out += s[i];
    runStart = ++i;
  }
  AppendComposed(s.substr(runStart), out);
  return out;
}

char32_t CharAt(std::string_view s, std::size_t i, std::size_t& bytes) {
  char32_t c = U'\uFFFD';
  const int n = i < s.size() ? DecodeOne(s, i, c) : 0;
  bytes = n == 0 ? 1 : static_cast<std::size_t>(n);
  return n == 0 ? U'\uFFFD' : c;
}

std::string TrimLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) {
  return TrimRight(TrimLeft(s));
}

char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), UpperAscii);
  return out;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), LowerAscii);
  return out;
}

namespace {

// Letters fold by the Unicode tables of the C library's UTF-8 locale, which
// every glibc carries built in; without it, ASCII letters still fold.
char32_t FoldChar(char32_t c) {
  if (c < 0x80) return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (utf8 == static_cast<locale_t>(0)) return c;
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), utf8));
}

}  // namespace

std::u32string FoldCase(std::string_view s) {
  std::u32string folded = Decode(s);
  for (char32_t& c : folded) c = FoldChar(c);
  return folded;
}

bool ContainsFolded(std::string_view haystack, std::u32string_view foldedNeedle) {
  if (foldedNeedle.empty()) return true;
  const std::u32string hay = FoldCase(haystack);
  return std::u32string_view(hay).find(foldedNeedle) != std::u32string_view::npos;
}

int Collate(std::string_view a, std::string_view b) {
  while (!a.empty() && IsBlank(a.back())) a.remove_suffix(1);
  while (!b.empty() && IsBlank(b.back())) b.remove_suffix(1);
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Folds to small letters and compares unsigned bytes, as the table store's
    // NOCASE keys do, so both orders agree; UTF-8 sorts by code point.
    const auto ca = static_cast<unsigned char>(LowerAscii(a[i]));
    const auto cb = static_cast<unsigned char>(LowerAscii(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::vector<std::string> SplitLines(std::string_view s) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t end = s.find('\n', start);
    if (end == std::string_view::npos) {
      lines.emplace_back(s.substr(start));
      break;
    }
    std::size_t stop = end;
    if (stop > start && s[stop - 1] == '\r') --stop;
    lines.emplace_back(s.substr(start, stop - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace text
