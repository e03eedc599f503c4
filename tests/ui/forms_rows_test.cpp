// The display rows a multi-line field keeps between edits: after every edit,
// whether the user's or the program's, they must be the rows of the whole text
// wrapped afresh, with the byte offsets that positions and drawing rely on.
#include <cstdint>

#include "platform/forms_system.h"
#include "ui_fixture.h"

namespace {

using ui::Kind;

class RowsTest : public UiTest {
 protected:
  RowsTest()
      : form("frmRows", "Rows", 1, 1, 20, 40,
             {
                 // name      kind           row col h  w   tab caption
                 {"txtNotes", Kind::TextBox, 0, 0, 6, 10, 0, ""},
             }),
        notes(form["txtNotes"]) {
    notes.multiLine = true;
  }

  // The kept rows against the text wrapped afresh.
  static void ExpectFreshRows(const ui::Control& c, const std::string& context) {
    SCOPED_TRACE(context);
    const std::string& s = c.Text();
    const std::u32string chars = text::Decode(s);
    const std::vector<ui::Line> fresh = ui::WrapText(chars, c.width);
    const ui::TextLayout& kept = ui::LayoutOf(c);
    EXPECT_EQ(kept.chars, static_cast<int>(chars.size()));
    EXPECT_EQ(kept.bytes, s.size());
    ASSERT_EQ(kept.rows.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
      const ui::TextRow& row = kept.rows[i];
      const int start = fresh[i].start;
      EXPECT_EQ(row.start, start) << "row " << i;
      EXPECT_EQ(row.length, fresh[i].length) << "row " << i;
      EXPECT_EQ(row.byte, text::ByteOffset(s, start)) << "row " << i;
      EXPECT_EQ(row.lineStart, start == 0 || chars[start - 1] == U'\n') << "row " << i;
    }
  }

  // Replaces characters [from, from + length) as the program does.
  void Replace(int from, int length, std::string_view with) {
    notes.SetSelStart(from);
    notes.SetSelLength(length);
    notes.SetSelText(with);
  }

  ui::Form form;
  ui::Control& notes;
};

// Edits where a line's wrapping or its line break changes: inside a wrapped
// line, across a CR LF, between its CR and LF, making and unmaking a CR LF
// from a lone CR or LF, at the text's end, in characters of several bytes and
// next to a byte that is no UTF-8.
TEST_F(RowsTest, EachEditLeavesTheRowsOfTheWholeText) {
  struct Case {
    const char* text;
    int from, length;
    const char* with;
  };
  const Case cases[] = {
      {"the quick brown fox jumps over", 4, 0, "very "},
      {"the quick brown fox jumps over", 3, 7, ""},
      {"one\r\ntwo\r\nthree", 3, 2, ""},
      {"one\r\ntwo\r\nthree", 5, 0, "\r\n"},
      {"one\r\ntwo\r\nthree", 1, 9, "X"},
      {"ab\r\ncd", 3, 0, "x"},
      {"ab\rX\ncd", 3, 1, ""},
      {"ab\ncd\n", 6, 0, "ef"},
      {"line\r\n", 6, 0, "\r\n"},
      {"abcdefghijklmnopqrstuvwxyz", 12, 1, " "},
      {"größer als zehn Zeichen", 3, 0, "üü"},
      {"caf\xff au lait et plus", 4, 1, "é"},
      {"", 0, 0, "first\r\nsecond line that wraps\r\n"},
      {"all gone\r\nnow", 0, 13, ""},
  };
  for (const Case& c : cases) {
    notes.SetText(c.text);
    ui::LayoutOf(notes);  // made before the edit, so that the edit mends it
    Replace(c.from, c.length, c.with);
    ExpectFreshRows(notes, std::string(c.text) + " / " + c.with);
  }
}

TEST_F(RowsTest, TheUsersKeysAndAWidthChangeLeaveTheRowsOfTheWholeText) {
  notes.SetText("first\r\nsecond\r\nthird");
  notes.SetFocus();
  script.Key(ui::key::Down)
      .Key(ui::key::End)
      .Key(ui::key::Delete)  // joins the second and third lines
      .Type(" and more")
      .Key(ui::key::Enter)
      .Key(ui::key::Home, ui::shift::Ctrl)
      .Key(ui::key::Right)
      .Key(ui::key::Back)
      .Paste("pasted\r\nlines ");
  RunModal(form);
  EXPECT_EQ(notes.Text(), "pasted\r\nlines irst\r\nsecond and more\r\nthird");
  ExpectFreshRows(notes, "after the keys");
  notes.width = 7;
  ExpectFreshRows(notes, "narrower");
}

// Many random edits of a text of short and long lines, each checked, with the
// selected text read back through the rows.
TEST_F(RowsTest, RandomEditsKeepTheRowsAndTheSelectedText) {
  std::string s;
  for (int i = 0; i < 40; ++i) {
    s += i % 7 == 0 ? "a rather long line of words that wraps over several rows"
                    : "line " + std::to_string(i);
    s += i % 5 == 0 ? "\n" : "\r\n";
  }
  notes.SetText(s);
  const char* pieces[] = {"x", " ", "\r\n", "\n", "\r", "ü", "two words", "\r\nnew\r\n", ""};
  std::uint32_t seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  for (int step = 0; step < 400; ++step) {
    const int n = text::Length(notes.Text());
    const int from = next(n + 1);
    const int length = next(std::min(12, n - from) + 1);
    notes.SetSelStart(from);
    notes.SetSelLength(length);
    ASSERT_EQ(notes.SelText(), text::Sub(notes.Text(), from, length)) << "step " << step;
    notes.SetSelText(pieces[next(static_cast<int>(std::size(pieces)))]);
    ExpectFreshRows(notes, "step " + std::to_string(step));
    if (HasFailure()) break;
  }
}

}  // namespace
