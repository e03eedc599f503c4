// The text helpers: character counts on UTF-8, cuts and pads, trimming, the
// collating comparison and line splitting.
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, WidthsCutsAndPadsCountCharactersNotBytes) {
  EXPECT_EQ(text::Length("Größe"), 5);
  EXPECT_EQ(text::Left("Größe", 3), "Grö");
  EXPECT_EQ(text::PadRight("Größe", 7), "Größe  ");
  EXPECT_EQ(text::PadRight("Größe", 2), "Gr");
  EXPECT_EQ(text::PadLeft("7", 4), "   7");
  EXPECT_EQ(text::PadLeft("12345", 4), "12345");
  EXPECT_EQ(text::Sub("a€b€c", 1, 3), "€b€");
  EXPECT_EQ(text::Sub("abc", 5), "");
  EXPECT_EQ(text::ByteOffset("€x", 1), 3u);
}

TEST(Text, InvalidBytesAreCountedAndReplacedNeverLost) {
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

TEST(Text, CollatingComparisonIgnoresCaseAndTrailingBlanks) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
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
  EXPECT_EQ(text::SplitLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(text::SplitLines(""), std::vector<std::string>{});
  EXPECT_EQ(text::SplitLines("\r\n"), std::vector<std::string>{""});
}

}  // namespace
