// The display rows of multi-line text fields, kept with each field. A field
// holding a long text (a pasted log of a megabyte) is wrapped once when its
// text is set; an edit then wraps again only the lines it touched and moves
// the rows after them, and positions find their byte offset through their
// row, so that a key costs the same in a long text as in a short one. The
// rows are those WrapText makes from the decoded text: at most the field's
// width in cells each.
#include <algorithm>

#include "platform/forms_system.h"
#include "platform/text.h"

namespace ui {

using detail::Access;

namespace {

// Appends the rows of the lines from character p (byte b), which starts a
// line, up to the line that starts at character stop, or to the text's end
// when stop is below 0. Inside a line a row ends after the last blank that
// fits, or is cut at the width in cells; a row holds at least one character.
void WrapLines(std::string_view s, std::size_t b, int p, int width, int stop,
               std::vector<TextRow>& rows) {
  for (;;) {
    TextRow row{p, 0, b, true};
    int blankEnd = -1;  // the character after the row's last blank, -1 for none
    std::size_t blankEndByte = 0;
    std::size_t i = b;
    int q = p;
    int cells = 0;  // of the row up to character q
    for (;;) {
      const bool atEnd = i >= s.size();
      const bool crLf = !atEnd && s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n';
      if (atEnd || crLf || s[i] == '\n') {
        row.length = q - row.start;
        rows.push_back(row);
        if (atEnd) return;
        b = i + (crLf ? 2 : 1);
        p = q + (crLf ? 2 : 1);
        break;
      }
      std::size_t bytes = 1;
      const int cellWidth =
          static_cast<unsigned char>(s[i]) < 0x80 ? 1 : text::CellWidth(text::CharAt(s, i, bytes));
      if (cells + cellWidth > width && q > row.start) {
        // More of the line than fits: the row ends after its last blank.
        const int cut = blankEnd > row.start ? blankEnd : q;
        const std::size_t cutByte = blankEnd > row.start ? blankEndByte : i;
        row.length = cut - row.start;
        rows.push_back(row);
        row = TextRow{cut, 0, cutByte, false};
        q = cut;
        i = cutByte;
        cells = 0;
        blankEnd = -1;
        continue;
      }
      if (s[i] == ' ') {
        blankEnd = q + 1;
        blankEndByte = i + 1;
      }
      i += bytes;
      cells += cellWidth;
      ++q;
    }
    if (stop >= 0 && p >= stop) return;
  }
}

int WidthOf(const Control& c) {
  return std::max(1, c.width);
}

}  // namespace

const TextLayout& LayoutOf(const Control& c) {
  std::shared_ptr<TextLayout>& layout = Access::Layout(c);
  const std::string& s = c.Text();
  if (layout && layout->width == WidthOf(c) && layout->bytes == s.size()) return *layout;
  auto made = std::make_shared<TextLayout>();
  made->width = WidthOf(c);
  made->bytes = s.size();
  made->rows.reserve(s.size() / 40 + 1);
  WrapLines(s, 0, 0, made->width, -1, made->rows);
  // The last row ends at the text's end, where the character count stands.
  const TextRow& last = made->rows.back();
  made->chars = last.start + text::Length(std::string_view(s).substr(last.byte));
  layout = std::move(made);
  return *layout;
}

int RowIndexOf(const TextLayout& layout, int pos) {
  const auto after = std::upper_bound(layout.rows.begin(), layout.rows.end(), pos,
                                      [](int p, const TextRow& row) { return p < row.start; });
  return std::max(0, static_cast<int>(after - layout.rows.begin()) - 1);
}

int TextLength(const Control& c) {
  return c.multiLine ? LayoutOf(c).chars : text::Length(c.Text());
}

std::size_t ByteOffsetOf(const Control& c, int pos) {
  const std::string& s = c.Text();
  if (!c.multiLine) return text::ByteOffset(s, pos);
  const TextLayout& layout = LayoutOf(c);
  pos = std::clamp(pos, 0, layout.chars);
  const TextRow& row = layout.rows[RowIndexOf(layout, pos)];
  return row.byte + text::ByteOffset(std::string_view(s).substr(row.byte), pos - row.start);
}

void MendRows(const Control& c, int from, int removed, int inserted, std::size_t fromByte,
              std::size_t removedBytes, std::size_t insertedBytes) {
  std::shared_ptr<TextLayout>& layout = Access::Layout(c);
  if (!layout) return;
  const std::string& s = c.Text();
  // Rows made for another text or width are made anew when next needed.
  if (layout->width != WidthOf(c) || layout->bytes + insertedBytes != s.size() + removedBytes ||
      fromByte + removedBytes > layout->bytes) {
    layout.reset();
    return;
  }
  std::vector<TextRow>& rows = layout->rows;
  const int count = static_cast<int>(rows.size());
  // From the first row of the line the edit starts in to the first row of
  // the line after the one it ends in: the rest keep their wrapping.
  int first = RowIndexOf(*layout, from);
  while (first > 0 && !rows[first].lineStart) --first;
  int next = RowIndexOf(*layout, from + removed) + 1;
  while (next < count && !rows[next].lineStart) ++next;
  const int moved = inserted - removed;
  const std::ptrdiff_t movedBytes =
      static_cast<std::ptrdiff_t>(insertedBytes) - static_cast<std::ptrdiff_t>(removedBytes);
  std::vector<TextRow> mended;
  WrapLines(s, rows[first].byte, rows[first].start, layout->width,
            next < count ? rows[next].start + moved : -1, mended);
  for (int i = next; i < count; ++i) {
    rows[i].start += moved;
    rows[i].byte = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(rows[i].byte) + movedBytes);
  }
  rows.erase(rows.begin() + first, rows.begin() + next);
  rows.insert(rows.begin() + first, mended.begin(), mended.end());
  layout->chars += moved;
  layout->bytes = s.size();
}

std::u32string ShownRow(const Control& c, int row) {
  const std::string_view s = c.Text();
  std::u32string chars;
  if (!c.multiLine) {
    chars = text::Decode(s);
  } else {
    const std::vector<TextRow>& rows = LayoutOf(c).rows;
    const TextRow& line =
        rows[static_cast<std::size_t>(std::clamp(row, 0, static_cast<int>(rows.size()) - 1))];
    const std::string_view rest = s.substr(line.byte);
    chars = text::Decode(rest.substr(0, text::ByteOffset(rest, line.length)));
  }
  if (c.password) chars.assign(chars.size(), U'*');
  return chars;
}

int CellColumnOf(const Control& c, int pos) {
  int row = 0, first = Access::Scroll(c);  // the row, and the position its cells count from
  int rowStart = 0;                        // the position of the row's first character
  if (c.multiLine) {
    const TextLayout& layout = LayoutOf(c);
    row = RowIndexOf(layout, pos);
    first = rowStart = layout.rows[static_cast<std::size_t>(row)].start;
  }
  const std::u32string chars = ShownRow(c, row);
  const int n = static_cast<int>(chars.size());
  const int from = std::clamp(first - rowStart, 0, n), to = std::clamp(pos - rowStart, from, n);
  return text::CellCount(std::u32string_view(chars).substr(from, to - from));
}

int PositionAtCell(const Control& c, int row, int col) {
  col = std::max(0, col);
  const std::u32string chars = ShownRow(c, row);
  if (!c.multiLine) {
    const int scroll = std::clamp(Access::Scroll(c), 0, static_cast<int>(chars.size()));
    return scroll + text::CharAtCell(std::u32string_view(chars).substr(scroll), col);
  }
  const std::vector<TextRow>& rows = LayoutOf(c).rows;
  const TextRow& line =
      rows[static_cast<std::size_t>(std::clamp(row, 0, static_cast<int>(rows.size()) - 1))];
  return line.start + std::min(text::CharAtCell(chars, col), line.length);
}

}  // namespace ui
