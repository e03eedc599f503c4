// Where forms and controls stand on the screen, captions with their access
// letters, and the wrapping of texts into display rows of cells. Shared by
// drawing, input and the script driver, so that all three agree on every cell.
#include <algorithm>

#include "platform/forms_system.h"
#include "platform/text.h"

namespace ui {

Rect Intersect(const Rect& a, const Rect& b) {
  const int top = std::max(a.row, b.row);
  const int left = std::max(a.col, b.col);
  const int bottom = std::min(a.row + a.height, b.row + b.height);
  const int right = std::min(a.col + a.width, b.col + b.width);
  return Rect{top, left, std::max(0, bottom - top), std::max(0, right - left)};
}

char32_t FoldCase(char32_t c) {
  return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
}

Caption ParseCaption(std::string_view caption) {
  Caption result;
  const std::u32string chars = text::Decode(caption);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] != U'&') {
      result.text += chars[i];
      continue;
    }
    if (i + 1 >= chars.size()) break;  // a lone "&" at the end shows nothing
    if (chars[i + 1] != U'&' && result.access < 0) {
      result.access = static_cast<int>(result.text.size());
    }
    result.text += chars[++i];
  }
  return result;
}

char32_t AccessLetter(std::string_view caption) {
  const Caption parsed = ParseCaption(caption);
  return parsed.access < 0 ? 0 : FoldCase(parsed.text[parsed.access]);
}

std::vector<Line> WrapText(std::u32string_view chars, int width) {
  width = std::max(width, 1);
  std::vector<Line> rows;
  const int n = static_cast<int>(chars.size());
  int lineStart = 0;
  for (;;) {
    int end = lineStart;
    while (end < n && chars[end] != U'\n' &&
           !(chars[end] == U'\r' && end + 1 < n && chars[end + 1] == U'\n')) {
      ++end;
    }
    int start = lineStart;
    do {
      // The characters from start that fit in the width's cells, at least one.
      int fit = start;
      for (int cells = 0; fit < end; ++fit) {
        cells += text::CellWidth(chars[fit]);
        if (cells > width && fit > start) break;
      }
      if (fit >= end) {
        rows.push_back({start, end - start});
        break;
      }
      int cut = fit;
      for (int j = fit; j > start; --j) {
        if (chars[j - 1] == U' ') {
          cut = j;
          break;
        }
      }
      rows.push_back({start, cut - start});
      start = cut;
    } while (start < end);
    if (end >= n) break;
    lineStart = end + (chars[end] == U'\r' ? 2 : 1);
  }
  return rows;
}

int RowOf(const std::vector<Line>& rows, int pos) {
  int row = 0;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    if (rows[i].start <= pos) row = i;
  }
  return row;
}

Rect FormRect(const Form& form) {
  // The desktop starts under the menu bar; a form as high as the screen covers it.
  const int row = form.height >= kScreenRows ? form.top : form.top + 1;
  return Rect{row, form.left, form.height, form.width};
}

Rect ClientRect(const Form& form) {
  Rect r = FormRect(form);
  if (!form.border) return r;
  return Rect{r.row + 1, r.col + 1, std::max(0, r.height - 2), std::max(0, r.width - 2)};
}

Rect ControlRect(const Control& control) {
  const Rect client = ClientRect(control.form);
  return Rect{client.row + control.top, client.col + control.left, control.height, control.width};
}

Rect VisibleRect(const Control& control) {
  return Intersect(Intersect(ControlRect(control), ClientRect(control.form)), kScreenRect);
}

bool IsTextKind(const Control& c) {
  return c.kind == Kind::TextBox;
}

bool CanEverFocus(const Control& c) {
  return c.kind != Kind::Label && c.kind != Kind::Frame;
}

}  // namespace ui
