// Text fields: the caret and the selection, typing and deleting, the
// clipboard keys, and the scrolling of fields. Positions count characters;
// in a multi-line text CR LF counts as two characters and the caret never
// stands between them, nor between a character and its combining marks. The
// caret is placed, and a field scrolled, by cells (forms_rows.cpp): a wide
// character takes two. What comes in is composed to NFC. Edits replace the
// bytes of the selection only, so text the field did not touch keeps its
// bytes. Keys read the text only around the caret, through the field's
// display rows (forms_rows.cpp), so a long text is never decoded whole for a
// key.
#include <algorithm>

#include "platform/forms_system.h"
#include "platform/text.h"

namespace ui {

using detail::Access;
using detail::CaretOf;

namespace {

int Length(const Control& c) {
  return TextLength(c);
}

int Anchor(const Control& c) {
  return Access::CaretAtStart(c) ? c.SelStart() + c.SelLength() : c.SelStart();
}

void Select(Control& c, int anchor, int caret) {
  const int n = Length(c);
  anchor = std::clamp(anchor, 0, n);
  caret = std::clamp(caret, 0, n);
  Access::SelStart(c) = std::min(anchor, caret);
  Access::SelLength(c) = std::abs(anchor - caret);
  Access::CaretAtStart(c) = caret < anchor;
  EnsureCaretVisible(c);
}

void MoveCaret(Control& c, int pos, bool extend) {
  Select(c, extend ? Anchor(c) : pos, pos);
}

// The characters of a field's text by position, read where they are asked
// for: through the display rows in a multi-line field.
class Chars {
 public:
  explicit Chars(const Control& c) : c_(c), s_(c.Text()), n_(Length(c)) {}
  int size() const { return n_; }
  // The byte offset of position pos; quick for a neighbour of the last one asked.
  std::size_t Byte(int pos) {
    if (pos == lastPos_ + 1 && lastByte_ < s_.size()) {
      lastByte_ += CharBytes(lastByte_);
    } else if (pos == lastPos_ - 1 && lastByte_ > 0 &&
               static_cast<unsigned char>(s_[lastByte_ - 1]) < 0x80) {
      --lastByte_;  // an ASCII byte is a character of its own
    } else if (pos != lastPos_) {
      lastByte_ = ByteOffsetOf(c_, pos);
    }
    lastPos_ = pos;
    return lastByte_;
  }
  // Only ASCII characters are tested by the keys: any other is returned as
  // U+FFFD, which is none of them.
  char32_t operator[](int pos) {
    const std::size_t b = Byte(pos);
    if (b >= s_.size()) return 0;
    const auto byte = static_cast<unsigned char>(s_[b]);
    return byte < 0x80 ? byte : U'\uFFFD';
  }
  // A combining mark, which goes with the character before it.
  bool Mark(int pos) {
    const std::size_t b = Byte(pos);
    if (b >= s_.size() || static_cast<unsigned char>(s_[b]) < 0x80) return false;
    std::size_t bytes = 0;
    return text::IsMark(text::CharAt(s_, b, bytes));
  }

 private:
  std::size_t CharBytes(std::size_t b) const {
    return static_cast<unsigned char>(s_[b]) < 0x80 ? 1 : text::ByteOffset(s_.substr(b), 1);
  }
  const Control& c_;
  std::string_view s_;
  int n_;
  int lastPos_ = -2;
  std::size_t lastByte_ = 0;
};

bool BreakAt(Chars& chars, int pos) {
  return pos >= 0 && pos + 1 < chars.size() && chars[pos] == U'\r' && chars[pos + 1] == U'\n';
}

int StepLeft(Chars& chars, int pos) {
  if (pos <= 0) return 0;
  if (BreakAt(chars, pos - 2)) return pos - 2;
  while (--pos > 0 && chars.Mark(pos)) {
  }
  return pos;
}

int StepRight(Chars& chars, int pos) {
  const int n = chars.size();
  if (pos >= n) return n;
  if (BreakAt(chars, pos)) return pos + 2;
  while (++pos < n && chars.Mark(pos)) {
  }
  return pos;
}

bool Blank(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n';
}

int WordLeft(Chars& chars, int pos) {
  while (pos > 0 && Blank(chars[pos - 1])) --pos;
  while (pos > 0 && !Blank(chars[pos - 1])) --pos;
  return pos;
}

int WordRight(Chars& chars, int pos) {
  const int n = chars.size();
  while (pos < n && !Blank(chars[pos])) ++pos;
  while (pos < n && Blank(chars[pos])) ++pos;
  return pos;
}

// The caret moved by rows display rows in a multi-line field, keeping its
// cell column.
int RowMove(const Control& c, int caret, int rows) {
  const TextLayout& layout = LayoutOf(c);
  const std::vector<TextRow>& lines = layout.rows;
  const int row = RowIndexOf(layout, caret);
  const int target = std::clamp(row + rows, 0, static_cast<int>(lines.size()) - 1);
  if (target == row) return rows < 0 ? (row == 0 ? lines[0].start : caret) : caret;
  return PositionAtCell(c, target, CellColumnOf(c, caret));
}

void Erase(Control& c, int from, int to) {
  Select(c, from, to);
  TextInsert(c, "", true);
}

bool Refuse(const Control& c) {
  if (!c.readOnly) return false;
  WindowSystem::Get().Beep();
  return true;
}

void Copy(const Control& c) {
  if (c.password) {
    WindowSystem::Get().Beep();  // a masked text never leaves its field
    return;
  }
  if (c.SelLength() > 0) WindowSystem::Get().clipboard = c.SelText();
}

void Paste(Control& c) {
  if (Refuse(c)) return;
  std::string pasted = WindowSystem::Get().clipboard;
  if (!c.multiLine) {
    const std::size_t end = pasted.find_first_of("\r\n");
    if (end != std::string::npos) pasted.resize(end);
  }
  TextInsert(c, pasted, true);
}

bool Navigate(Control& c, int code, bool extend, bool ctrl) {
  Chars chars(c);
  const int n = chars.size();
  const int caret = CaretOf(c);
  const bool collapse = !extend && c.SelLength() > 0;
  switch (code) {
    case key::Left:
      if (collapse && !ctrl) return MoveCaret(c, c.SelStart(), false), true;
      MoveCaret(c, ctrl ? WordLeft(chars, caret) : StepLeft(chars, caret), extend);
      return true;
    case key::Right:
      if (collapse && !ctrl) return MoveCaret(c, c.SelStart() + c.SelLength(), false), true;
      MoveCaret(c, ctrl ? WordRight(chars, caret) : StepRight(chars, caret), extend);
      return true;
    case key::Home:
    case key::End: {
      const bool home = code == key::Home;
      int pos = home ? 0 : n;
      if (c.multiLine && !ctrl) {
        const TextLayout& layout = LayoutOf(c);
        const TextRow& line = layout.rows[RowIndexOf(layout, caret)];
        pos = home ? line.start : line.start + line.length;
      } else if (!c.multiLine && !home) {
        // A one-line text blank-padded to its length: End goes after the
        // text, where typing appends in place of the padding.
        while (pos > 0 && chars[pos - 1] == U' ') --pos;
      }
      MoveCaret(c, pos, extend);
      return true;
    }
    case key::Up:
    case key::Down:
    case key::PgUp:
    case key::PgDn: {
      if (!c.multiLine) return false;
      const int page = std::max(1, c.height - 1);
      const int rows = code == key::Up     ? -1
                       : code == key::Down ? 1
                       : code == key::PgUp ? -page
                                           : page;
      if (code == key::PgUp || code == key::PgDn) {
        Access::Scroll(c) = std::max(0, Access::Scroll(c) + rows);
      }
      MoveCaret(c, RowMove(c, caret, rows), extend);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

void EnsureCaretVisible(Control& c, bool fitEnd) {
  if (!IsTextKind(c)) return;
  const int caret = CaretOf(c);
  int& scroll = Access::Scroll(c);
  if (!c.multiLine) {
    const int width = std::max(1, c.width);
    const std::u32string shown = ShownRow(c, 0);
    const std::u32string_view chars(shown);
    const int n = static_cast<int>(chars.size());
    const int at = std::clamp(caret, 0, n);
    if (fitEnd && at == n && text::CellCount(chars) <= width) {
      scroll = 0;
      return;
    }
    // The characters shown before the caret leave its own cell in view.
    scroll = std::clamp(scroll, 0, at);
    for (int used = text::CellCount(chars.substr(scroll, at - scroll));
         used > width - 1 && scroll < at; ++scroll) {
      used -= text::CellWidth(chars[scroll]);
    }
    // Never further than shows the end with one cell after it.
    int last = n;
    for (int used = 0; last > 0 && used + text::CellWidth(chars[last - 1]) <= width - 1; --last) {
      used += text::CellWidth(chars[last - 1]);
    }
    scroll = std::min(scroll, last);
    return;
  }
  const TextLayout& layout = LayoutOf(c);
  const int height = std::max(1, c.height);
  const int row = RowIndexOf(layout, caret);
  if (row < scroll) scroll = row;
  if (row >= scroll + height) scroll = row - height + 1;
  scroll = std::clamp(scroll, 0, std::max(0, static_cast<int>(layout.rows.size()) - height));
}

// Removes up to `wanted` blanks from the end of a one-line text, as many as
// it lacks room for, never reaching into the selection or before the caret.
void DropPadding(Control& c, int wanted) {
  const int over = Length(c) - c.SelLength() + wanted - c.maxLength;
  if (over <= 0) return;
  std::string& value = Access::Text(c);
  const int keep = c.SelStart() + c.SelLength();
  int length = Length(c), dropped = 0;
  while (dropped < over && length > keep && !value.empty() && value.back() == ' ') {
    value.pop_back();
    --length;
    ++dropped;
  }
}

namespace {

// What comes in composed to NFC. A mark the user adds after a character
// joins it where the two have a composed form ("e" then U+0301 gives "é"):
// that character then becomes part of the edit.
std::string Composed(Control& c, std::string_view utf8, bool byUser) {
  std::string insert = text::ComposeNfc(utf8);
  std::size_t bytes = 0;
  if (!byUser || insert.empty() || c.SelStart() == 0 ||
      !text::IsMark(text::CharAt(insert, 0, bytes)))
    return insert;
  const std::size_t from = ByteOffsetOf(c, c.SelStart() - 1);
  const std::string before = c.Text().substr(from, ByteOffsetOf(c, c.SelStart()) - from);
  std::string joined = text::ComposeNfc(before + insert);
  if (text::Length(joined) >= text::Length(before) + text::Length(insert)) return insert;
  --Access::SelStart(c);
  ++Access::SelLength(c);
  return joined;
}

}  // namespace

void TextInsert(Control& c, std::string_view utf8, bool byUser) {
  std::string insert = Composed(c, utf8, byUser);
  if (byUser && c.maxLength > 0) {
    // A field shown blank-padded to its length makes room from its padding:
    // the blanks at its end beyond the caret give way to what is typed.
    if (!c.multiLine) DropPadding(c, text::Length(insert));
    const int room = c.maxLength - (Length(c) - c.SelLength());
    if (text::Length(insert) > room) {
      insert = text::Left(insert, std::max(0, room));
      WindowSystem::Get().Beep();
    }
    if (insert.empty() && c.SelLength() == 0) return;
  }
  const std::size_t from = ByteOffsetOf(c, c.SelStart());
  const std::size_t to = ByteOffsetOf(c, c.SelStart() + c.SelLength());
  const int inserted = text::Length(insert);
  std::string& value = Access::EditedText(c);
  const bool changed = value.compare(from, to - from, insert) != 0;
  value.replace(from, to - from, insert);
  MendRows(c, c.SelStart(), c.SelLength(), inserted, from, to - from, insert.size());
  const int caret = c.SelStart() + inserted;
  Select(c, caret, caret);
  if (changed && c.onChange) c.onChange();
}

void TextKey(Control& c, int code, int shiftState, char32_t ch) {
  const bool extend = (shiftState & shift::Shift) != 0;
  const bool ctrl = (shiftState & shift::Ctrl) != 0;
  const bool alt = (shiftState & shift::Alt) != 0;
  if (ch >= U' ' && ch != 0x7F && !alt) {
    if (!Refuse(c)) TextInsert(c, text::Encode(ch), true);
    return;
  }
  if (ch == U'\r' || (code == key::Enter && ch == 0 && !alt)) {
    if (c.multiLine && !Refuse(c)) TextInsert(c, "\r\n", true);
    return;
  }
  if (ch == U'\t') {
    if (c.multiLine && !Refuse(c)) TextInsert(c, "\t", true);
    return;
  }
  Chars chars(c);
  const int caret = CaretOf(c);
  if (ch == 8 || code == key::Back) {
    if (Refuse(c)) return;
    if (c.SelLength() > 0) return TextInsert(c, "", true);
    if (caret > 0) Erase(c, StepLeft(chars, caret), caret);
    return;
  }
  if (code == key::Delete) {
    if (Refuse(c)) return;
    if (extend && c.SelLength() > 0) Copy(c);  // Shift+Del cuts
    if (c.SelLength() > 0) return TextInsert(c, "", true);
    if (caret < chars.size()) Erase(c, caret, StepRight(chars, caret));
    return;
  }
  if (code == key::Insert && (extend || ctrl)) {
    extend ? Paste(c) : Copy(c);  // Shift+Ins pastes, Ctrl+Ins copies
    return;
  }
  if (ctrl && !alt && (code == 'C' || code == 'X' || code == 'V')) {
    if (code == 'V') return Paste(c);
    Copy(c);
    if (code == 'X' && !c.password && !Refuse(c) && c.SelLength() > 0) TextInsert(c, "", true);
    return;
  }
  Navigate(c, code, extend, ctrl);
}

void TextPress(Control& c, int row, int col, bool extend) {
  MoveCaret(c, PositionAtCell(c, c.multiLine ? Access::Scroll(c) + row : 0, col), extend);
}

}  // namespace ui
