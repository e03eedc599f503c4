// The text helpers: character counts on UTF-8, cuts and pads, cells and the
// composition of what comes in, trimming, the collating comparison and line
// splitting.
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

// Checks the text helpers with literal inputs and exact results, so a change in what counts as a
// character, a cell or a blank fails a specific line. Two measures run side by side: characters,
// which Length, Left, PadRight and Sub count, and display cells, which CellCount, CutToCells and
// PadToCells count. Larger groups of cases sit in tables whose loop puts every row through the
// same checks and names the failing row. The tests share no state, so their order does not matter.
TEST(Text, WidthsCutsAndPadsCountCharactersNotBytes) {
  EXPECT_EQ(text::Length("Größe"), 5);
  EXPECT_EQ(text::Left("Größe", 3), "Grö");
  EXPECT_EQ(text::PadRight("Größe", 7), "Größe  ");
  // PadRight fixes the width both ways and cuts what is too long; PadLeft below keeps "12345"
  // whole at width 4.
  EXPECT_EQ(text::PadRight("Größe", 2), "Gr");
  EXPECT_EQ(text::PadLeft("7", 4), "   7");
  EXPECT_EQ(text::PadLeft("12345", 4), "12345");
  // The arguments are a zero-based start and a count, not an end: three characters from index 1.
  EXPECT_EQ(text::Sub("a€b€c", 1, 3), "€b€");
  EXPECT_EQ(text::Sub("abc", 5), "");
  EXPECT_EQ(text::ByteOffset("€x", 1), 3u);
}

TEST(Text, InvalidBytesAreCountedAndReplacedNeverLost) {
  // The literal is split because a hex escape takes in every hex digit that follows, so "\xFFB"
  // would be read as one escape.
  const std::string bad =
      "A\xFF"
      "B\xC3";  // a stray byte and a cut sequence
  EXPECT_FALSE(text::IsValidUtf8(bad));
  EXPECT_EQ(text::Length(bad), 4);
  EXPECT_EQ(text::MakeValidUtf8(bad),
            "A\xEF\xBF\xBD"
            "B\xEF\xBF\xBD");
  EXPECT_TRUE(text::IsValidUtf8("Größe €"));
  EXPECT_FALSE(text::IsValidUtf8("\xC0\xAF"));      // overlong "/"
  EXPECT_FALSE(text::IsValidUtf8("\xED\xA0\x80"));  // a surrogate
  EXPECT_EQ(text::Encode(text::Decode("Größe €")), "Größe €");
}

// Wide characters take two cells, marks none; a cut through a wide character
// leaves a blank so that the columns after it stay where they are.
TEST(Text, CellsCountWideCharactersTwiceAndMarksNotAtAll) {
  struct Case {
    const char* what;
    std::string s;
    int cells;
    int cut;
    std::string cutTo, padded;  // CutToCells(s, cut), PadToCells(s, cut)
  };
  const Case cases[] = {
      {"ASCII", "abc", 3, 2, "ab", "ab"},
      {"CJK", "日本語", 6, 4, "日本", "日本"},
      {"a wide character cut in half", "日本語", 6, 5, "日本 ", "日本 "},
      {"padding after wide characters", "日本", 4, 6, "日本", "日本  "},
      {"a decomposed accent", "Cafe\u0301", 4, 6, "Cafe\u0301", "Cafe\u0301  "},
      {"marks stay with the last character that fits", "e\u0301\u0323x", 2, 1, "e\u0301\u0323",
       "e\u0301\u0323"},
      {"full-width letters and an emoji", "\uFF21\U0001F600b", 5, 3, "\uFF21 ", "\uFF21 "},
      {"a control character is one cell", "a\tb", 3, 2, "a\t", "a\t"},
      {"a stray byte and a cut sequence",
       "A\xFF"
       "B\xE6\x97",
       5, 3,
       "A\xFF"
       "B",
       "A\xFF"
       "B"},
      {"nothing", "", 0, 2, "", "  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text::CellCount(c.s), c.cells);
    // The UTF-8 and the decoded overload must agree even on broken input: in the stray-byte row A,
    // FF, B, E6 and 97 take one cell each, which makes 5.
    EXPECT_EQ(text::CellCount(text::Decode(c.s)), c.cells);
    EXPECT_EQ(text::CutToCells(c.s, c.cut), c.cutTo);
    EXPECT_EQ(text::PadToCells(c.s, c.cut), c.padded);
    EXPECT_EQ(text::CellCount(text::PadToCells(c.s, c.cut)), c.cut);
  }
  // The stored widths still count characters.
  EXPECT_EQ(text::Length("日本語"), 3);
  EXPECT_EQ(text::PadRight("日本", 4), "日本  ");
}

TEST(Text, ACellFallsInTheCharacterThatCoversIt) {
  const std::u32string chars = U"a日e\u0301b";
  // Column 3 is the e at index 2 and column 4 the b at index 4. Columns 5 and 6 lie past the text
  // and give its length, 5.
  const int expected[] = {0, 1, 1, 2, 4, 5, 5};  // the mark (3) covers no cell
  for (int col = 0; col < 7; ++col) {
    EXPECT_EQ(text::CharAtCell(chars, col), expected[col]) << "cell " << col;
  }
}

TEST(Text, TextComingInIsComposedWhereAComposedFormExists) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    // These are std::string, not const char*, so that the row with a NUL byte keeps its full
    // length.
    std::string in, out;
  };
  const Case cases[] = {
      {"an accent joins its letter", "Cafe\u0301 prix", "Caf\u00E9 prix"},
      {"two marks, reordered and joined", "e\u0302\u0323", "\u1EC7"},
      {"no composed form: the mark stays", "q\u0301", "q\u0301"},
      {"ASCII as it is", "plain text\r\n", "plain text\r\n"},
      {"bytes that are no UTF-8 stay",
       "e\u0301\xFF"
       "a\u030A",
       "\u00E9\xFF"
       "\u00E5"},
      {"a NUL byte kept", "a\0e\u0301"s, "a\0\u00E9"s},
      {"Hangul jamo", "\u1100\u1161", "\uAC00"},
  };
  for (const Case& c : cases) EXPECT_EQ(text::ComposeNfc(c.in), c.out) << c.what;
  EXPECT_EQ(text::CellCount(text::ComposeNfc("q\u0301")), 1);
}

TEST(Text, CollatingComparisonIgnoresCaseAndTrailingBlanks) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // "Zed" sorts after "_x" only if case is folded downwards: the underscore lies between Z and z
  // in ASCII. A leading blank, unlike a trailing one, does count.
  const Case cases[] = {
      {"High", "HIGH  ", 0}, {"alice", "Alice                    ", 0},
      {"Alice", "Bob", -1},  {"b", "A", 1},
      {"A", "A!", -1},       {" A", "A", -1},
      {"", "   ", 0},        {"Zed", "_x", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::Collate(c.a, c.b), c.order) << c.a << " / " << c.b;
    EXPECT_EQ(text::Collate(c.b, c.a), -c.order) << c.b << " / " << c.a;
  }
}

TEST(Text, TrimmingTouchesOnlyBlanks) {
  EXPECT_EQ(text::TrimLeft("  a b  "), "a b  ");
  EXPECT_EQ(text::TrimRight("  a b  "), "  a b");
  EXPECT_EQ(text::Trim("\ta "), "\ta");
  EXPECT_EQ(text::Upper("ümlaut alpha"), "üMLAUT ALPHA");
}

TEST(Text, LinesSplitAtCrLfOrLfAndKeepALastLineWithoutEnd) {
  EXPECT_EQ(text::SplitLines("a\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
  // A line end closes a line and opens no further one, so two of them give two lines, not three.
  EXPECT_EQ(text::SplitLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(text::SplitLines(""), std::vector<std::string>{});
  EXPECT_EQ(text::SplitLines("\r\n"), std::vector<std::string>{""});
}

}  // namespace
