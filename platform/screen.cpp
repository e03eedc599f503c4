// Drawing: the 80x25 screen as a pure function of the window system's state.
// The desktop, the menu bar on row 0, the shown forms bottom to top with
// their shadows, and an open menu over everything; then where the caret is.
//
// Colours (PC colours): a blue desktop; the menu bar black on light grey with
// red access letters, the highlighted title or entry bright white on black
// with yellow letters, disabled entries dark grey; forms in their own colours
// (black on light grey unless the program says otherwise) with a black frame
// on the active form and a dark grey one on the others; text fields and list
// boxes black on cyan, the selection and the focused list's current item
// bright white on blue (black on light grey when the list has no focus);
// buttons black on green, bright white when focused, with yellow access
// letters; focused check boxes and options bright white on blue; disabled
// controls dark grey, but read-only content blue (see DisabledFore); shadows
// dark grey on black.
//
// Text is laid out by cells: a wide character takes its cell and a
// continuation cell after it, a combining mark goes into the cell of the
// character before it, and a wide character that would stand half outside
// its control, or half under another form, leaves a blank instead.
#include <algorithm>
#include <array>

#include "platform/forms_system.h"
#include "platform/text.h"

namespace ui {

using detail::Access;
using detail::CaretOf;

namespace {

struct Colors {
  int fore, back;
};

constexpr int kDesktop = color::Blue;
constexpr Colors kBar{color::Black, color::White};
constexpr Colors kBarHighlight{color::BrightWhite, color::Black};
constexpr Colors kField{color::Black, color::Cyan};
constexpr Colors kSelection{color::BrightWhite, color::Blue};
constexpr Colors kQuietCurrent{color::Black, color::White};
constexpr Colors kButton{color::Black, color::Green};
constexpr Colors kShadow{color::Gray, color::Black};
constexpr int kYellow = 14;
constexpr int kReadOnly = color::Blue;

constexpr char32_t kHorizontal = U'\u2500', kVertical = U'\u2502';
constexpr char32_t kTopLeft = U'\u250C', kTopRight = U'\u2510';
constexpr char32_t kBottomLeft = U'\u2514', kBottomRight = U'\u2518';
constexpr char32_t kTeeLeft = U'\u251C', kTeeRight = U'\u2524';
constexpr char32_t kArrowUp = U'\u25B2', kArrowDown = U'\u25BC';
constexpr char32_t kTrack = U'\u2591', kThumb = U'\u2588';
constexpr char32_t kBullet = U'\u2022', kCheckMark = U'\u221A';

int AccessFore(int back) {
  switch (back) {
    case color::Black:
    case color::Blue:
    case color::Green:
    case color::Red:
    case color::Magenta:
    case color::Gray:
      return kYellow;
    default:
      return color::Red;
  }
}

char32_t Shown(char32_t c) {
  return c < U' ' || c == 0x7F ? U' ' : c;
}

// How a character of a text is drawn.
struct Look {
  Colors k;
  bool reverse = false;
  bool underline = false;
};

struct Painter {
  Screen& screen;
  std::array<std::array<const Form*, kScreenCols>, kScreenRows> owner{};
  Rect clip = kScreenRect;
  const Form* form = nullptr;

  // Puts a character in the cell at (row, col), a wide one over the next cell
  // too. Returns whether it stands there as itself: false when clipped, or
  // blanked for want of its second cell.
  bool Put(int row, int col, char32_t ch, Colors k, bool reverse = false, bool underline = false) {
    if (!clip.Contains(row, col)) return false;
    ch = Shown(ch);
    const int width = text::CellWidth(ch);
    const bool whole = width == 1 || (width == 2 && clip.Contains(row, col + 1));
    Set(row, col, whole ? ch : U' ', k, reverse, underline);
    if (whole && width == 2) Set(row, col + 1, kContinuation, k, reverse, underline);
    return whole;
  }

  // A combining mark on the character in the cell at (row, col).
  void Mark(int row, int col, char32_t mark) {
    for (char32_t& m : screen[row][col].marks) {
      if (m == 0) {
        m = mark;
        return;
      }
    }
  }

  void Fill(const Rect& r, Colors k, bool reverse = false) {
    for (int row = r.row; row < r.row + r.height; ++row) {
      for (int col = r.col; col < r.col + r.width; ++col) Put(row, col, U' ', k, reverse);
    }
  }

  // Lays chars out by cells from col on, each character as look(i) gives,
  // leaving the cells from limit on untouched: a wide character that would
  // reach them leaves a blank. A mark goes with the character before it and
  // is dropped with it.
  template <class LookOf>
  void Run(int row, int col, int limit, std::u32string_view chars, LookOf look) {
    int last = -1;  // the column of the last character put, -1 for none
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const int width = text::CellWidth(chars[i]);
      if (width == 0) {
        if (last >= 0) Mark(row, last, chars[i]);
        continue;
      }
      if (col >= limit) break;
      const Look l = look(static_cast<int>(i));
      if (col + width > limit) {
        Put(row, col, U' ', l.k, l.reverse);
        return;
      }
      last = Put(row, col, chars[i], l.k, l.reverse, l.underline) ? col : -1;
      col += width;
    }
  }

  // Characters from col on, the access letter (index access) underlined in its colour.
  void Chars(int row, int col, std::u32string_view chars, Colors k, int access = -1,
             bool reverse = false, int limit = kScreenCols) {
    Run(row, col, limit, chars, [&](int i) {
      const bool letter = i == access;
      return Look{letter ? Colors{AccessFore(k.back), k.back} : k, reverse, letter};
    });
  }

  void Box(const Rect& r, Colors k) {
    if (r.Empty()) return;
    const int bottom = r.row + r.height - 1, right = r.col + r.width - 1;
    for (int col = r.col + 1; col < right; ++col) {
      Put(r.row, col, kHorizontal, k);
      Put(bottom, col, kHorizontal, k);
    }
    for (int row = r.row + 1; row < bottom; ++row) {
      Put(row, r.col, kVertical, k);
      Put(row, right, kVertical, k);
    }
    Put(r.row, r.col, kTopLeft, k);
    Put(r.row, right, kTopRight, k);
    Put(bottom, r.col, kBottomLeft, k);
    Put(bottom, right, kBottomRight, k);
  }

  // Writes a cell, first blanking the other half of a wide character the cell
  // was half of, so that no cell shows half a character.
  void Set(int row, int col, char32_t ch, Colors k, bool reverse, bool underline) {
    Cell& cell = screen[row][col];
    if (cell.ch == kContinuation && col > 0) {
      Blank(screen[row][col - 1]);
    } else if (col + 1 < kScreenCols && screen[row][col + 1].ch == kContinuation) {
      Blank(screen[row][col + 1]);
    }
    cell.ch = ch;
    cell.marks = {};
    cell.fore = static_cast<std::uint8_t>(k.fore & 15);
    cell.back = static_cast<std::uint8_t>(k.back & 15);
    cell.reverse = reverse;
    cell.underline = underline;
    owner[row][col] = form;
  }

  static void Blank(Cell& cell) {
    cell.ch = U' ';
    cell.marks = {};
  }

  // A shadow one cell right of and below r, where the screen has room.
  void Shade(const Rect& r) {
    auto dim = [&](int row, int col) {
      if (!kScreenRect.Contains(row, col)) return;
      Cell& cell = screen[row][col];
      cell.fore = kShadow.fore;
      cell.back = kShadow.back;
      cell.reverse = false;
      cell.underline = false;
    };
    for (int row = r.row + 1; row <= r.row + r.height; ++row) dim(row, r.col + r.width);
    for (int col = r.col + 1; col < r.col + r.width; ++col) dim(r.row + r.height, col);
  }
};

// Read-only content, the text of a disabled field, list, check box or option
// (a report only viewed shows all its fields so), is blue: readable, and
// unlike the black of content that can be changed. WCAG contrast in xterm's
// default palette, the same in 16 and 256 colours: blue #0000ee on cyan
// #00cdcd 4.75:1, on light grey #e5e5e5 7.46:1 (dark grey #7f7f7f gave
// 2.02:1 and 3.18:1). Other disabled controls, and content on other
// backgrounds, stay dark grey (light grey on dark grey).
int DisabledFore(const Control& c, int back) {
  const bool content = c.kind == Kind::TextBox || c.kind == Kind::ListBox ||
                       c.kind == Kind::CheckBox || c.kind == Kind::Option;
  if (content && (back == color::Cyan || back == color::White)) return kReadOnly;
  return back == color::Gray ? color::White : color::Gray;
}

Colors Own(const Control& c, Colors normal) {
  Colors k{c.foreColor == color::Default ? normal.fore : c.foreColor,
           c.backColor == color::Default ? normal.back : c.backColor};
  if (!c.enabled) k.fore = DisabledFore(c, k.back);
  return k;
}

// Wide enough that no caption wraps.
constexpr int kNoWrap = 1 << 20;

void DrawLabel(Painter& p, const Control& c, Colors form) {
  const Rect r = ControlRect(c);
  const Colors k = Own(c, form);
  p.Fill(r, k, c.reverse);
  const Caption caption =
      c.useMnemonic ? ParseCaption(c.caption) : Caption{text::Decode(c.caption), -1};
  const std::vector<Line> rows = WrapText(caption.text, c.wordWrap ? c.width : kNoWrap);
  for (int i = 0; i < std::min(static_cast<int>(rows.size()), c.height); ++i) {
    const Line& line = rows[i];
    p.Chars(r.row + i, r.col, std::u32string_view(caption.text).substr(line.start, line.length), k,
            caption.access - line.start, c.reverse, r.col + c.width);
  }
}

void DrawText(Painter& p, const Control& c, bool focused) {
  const Rect r = ControlRect(c);
  const Colors k = Own(c, kField);
  p.Fill(r, k, c.reverse);
  const int selFrom = focused ? c.SelStart() : 0;
  const int selTo = focused ? c.SelStart() + c.SelLength() : 0;
  // How the character at position at is drawn.
  const auto look = [&](int at) {
    const bool selected = at >= selFrom && at < selTo;
    return Look{selected ? kSelection : k, c.reverse && !selected};
  };
  const int scroll = Access::Scroll(c);
  if (!c.multiLine) {
    const std::u32string chars = ShownRow(c, 0);
    const int from = std::clamp(scroll, 0, static_cast<int>(chars.size()));
    p.Run(r.row, r.col, r.col + c.width, std::u32string_view(chars).substr(from),
          [&](int i) { return look(from + i); });
    return;
  }
  // Only the rows in view are read from the text.
  const std::vector<TextRow>& rows = LayoutOf(c).rows;
  for (int i = 0; i < c.height && scroll + i < static_cast<int>(rows.size()); ++i) {
    const int start = rows[scroll + i].start;
    p.Run(r.row + i, r.col, r.col + c.width, ShownRow(c, scroll + i),
          [&](int j) { return look(start + j); });
  }
}

void DrawList(Painter& p, const Control& c, bool focused) {
  const Rect r = ControlRect(c);
  const Colors k = Own(c, kField);
  p.Fill(r, k, c.reverse);
  const int rows = std::max(1, c.height);
  const int count = c.ListCount();
  const bool overflow = count > rows;
  const int textWidth = overflow ? c.width - 1 : c.width;
  for (int i = 0; i < rows && c.topIndex + i < count; ++i) {
    const int item = c.topIndex + i;
    const bool current = item == c.ListIndex() && c.enabled;
    const Colors line = current ? (focused ? kSelection : kQuietCurrent) : k;
    p.Fill(Rect{r.row + i, r.col, 1, textWidth}, line, c.reverse && !current);
    p.Chars(r.row + i, r.col, text::Decode(c.List(item)), line, -1, c.reverse && !current,
            r.col + textWidth);
  }
  if (!overflow) return;
  const int col = r.col + c.width - 1;
  const Colors bar{color::Blue, k.back};
  const int track = rows - 2;
  const int thumb = track <= 1 ? 0 : c.topIndex * (track - 1) / std::max(1, count - rows);
  for (int i = 0; i < rows; ++i) {
    const char32_t ch = i == 0           ? kArrowUp
                        : i == rows - 1  ? kArrowDown
                        : i - 1 == thumb ? kThumb
                                         : kTrack;
    p.Put(r.row + i, col, ch, bar);
  }
}

void DrawCheck(Painter& p, const Control& c, bool focused, Colors form) {
  const Rect r = ControlRect(c);
  const Colors k = Own(c, form);
  p.Fill(r, k, c.reverse);
  const int row = r.row + (std::max(1, c.height) - 1) / 2;
  const bool option = c.kind == Kind::Option;
  const char32_t mark = c.Value() == 0 ? U' ' : option ? kBullet : U'X';
  const std::u32string box =
      option ? std::u32string{U'(', mark, U')'} : std::u32string{U'[', mark, U']'};
  const Caption caption = ParseCaption(c.caption);
  const bool captionShows = !caption.text.empty() && c.width > 4;
  const Colors lit = focused ? kSelection : k;
  p.Chars(row, r.col, box, captionShows ? k : lit, -1, c.reverse);
  if (captionShows) p.Chars(row, r.col + 4, caption.text, lit, caption.access, c.reverse);
}

void DrawButton(Painter& p, const Control& c, bool focused) {
  const Rect r = ControlRect(c);
  Colors k = Own(c, kButton);
  if (focused && c.enabled) k.fore = color::BrightWhite;
  p.Fill(r, k, c.reverse);
  const Caption caption = ParseCaption(c.caption);
  std::u32string label = caption.text;
  int access = caption.access;
  int row = r.row;
  if (c.height >= 3) {
    p.Box(r, k);
    row = r.row + c.height / 2;
  } else {
    label = U"< " + label + U" >";
    if (access >= 0) access += 2;
  }
  const int col = r.col + std::max(0, (c.width - text::CellCount(label)) / 2);
  p.Chars(row, col, label, k, c.enabled ? access : -1, c.reverse);
}

void DrawScrollBar(Painter& p, const Control& c) {
  const Rect r = ControlRect(c);
  const Colors k = Own(c, Colors{color::Blue, color::Cyan});
  const int thumb = ThumbRow(c);
  for (int i = 0; i < c.height; ++i) {
    char32_t ch = i - 1 == thumb ? kThumb : kTrack;
    if (i == 0) ch = kArrowUp;
    if (i == c.height - 1 && c.height >= 2) ch = kArrowDown;
    for (int col = 0; col < c.width; ++col) p.Put(r.row + i, r.col + col, ch, k, c.reverse);
  }
}

void DrawFrame(Painter& p, const Control& c, Colors form) {
  const Rect r = ControlRect(c);
  const Colors k = Own(c, form);
  p.Fill(r, k, c.reverse);
  p.Box(r, k);
  const Caption caption = ParseCaption(c.caption);
  if (!caption.text.empty()) {
    p.Chars(r.row, r.col + 1, U" " + caption.text + U" ", k, caption.access + 1, c.reverse);
  }
}

void DrawControl(Painter& p, const WindowSystem& ws, const Control& c) {
  const Colors form{c.form.foreColor, c.form.backColor};
  const bool focused = ws.Focused() == &c;
  const Rect saved = p.clip;
  p.clip = Intersect(saved, ControlRect(c));
  switch (c.kind) {
    case Kind::Label:
      DrawLabel(p, c, form);
      break;
    case Kind::TextBox:
      DrawText(p, c, focused);
      break;
    case Kind::ListBox:
      DrawList(p, c, focused);
      break;
    case Kind::CheckBox:
    case Kind::Option:
      DrawCheck(p, c, focused, form);
      break;
    case Kind::Button:
      DrawButton(p, c, focused);
      break;
    case Kind::ScrollBar:
      DrawScrollBar(p, c);
      break;
    case Kind::Frame:
      DrawFrame(p, c, form);
      break;
  }
  p.clip = saved;
}

void DrawForm(Painter& p, const WindowSystem& ws, const Form& form) {
  const Rect outer = FormRect(form);
  p.form = &form;
  p.clip = kScreenRect;
  if (form.border && form.width < kScreenCols) p.Shade(outer);
  const Colors k{form.foreColor, form.backColor};
  p.Fill(outer, k);
  if (form.border) {
    const int dim = form.backColor == color::Gray ? color::White : color::Gray;
    const Colors frame{ws.active == &form ? form.foreColor : dim, form.backColor};
    p.Box(outer, frame);
    if (form.caption.find_first_not_of(' ') != std::string::npos) {
      const std::u32string caption =
          U" " + text::Decode(text::CutToCells(form.caption, std::max(0, form.width - 4))) + U" ";
      const int col = outer.col + std::max(0, (form.width - text::CellCount(caption)) / 2);
      p.Chars(outer.row, col, caption, frame);
    }
  }
  p.clip = Intersect(ClientRect(form), kScreenRect);
  for (const auto& c : form.controls()) {
    if (c->visible && c->kind == Kind::Frame) DrawControl(p, ws, *c);
  }
  for (const auto& c : form.controls()) {
    if (c->visible && c->kind != Kind::Frame) DrawControl(p, ws, *c);
  }
}

void DrawMenuBar(Painter& p, const WindowSystem& ws) {
  p.form = nullptr;
  p.clip = kScreenRect;
  p.Fill(Rect{0, 0, 1, kScreenCols}, kBar);
  for (const auto& span : ws.TitleSpans()) {
    const MenuItem& title = *span.title;
    const bool lit = ws.menu.title == &title;
    Colors k = lit ? kBarHighlight : kBar;
    if (!title.enabled) k.fore = color::Gray;
    p.Fill(Rect{0, span.col, 1, span.width}, k);
    const Caption caption = ParseCaption(title.caption);
    p.Chars(0, span.col + 1, caption.text, k, title.enabled ? caption.access : -1);
  }
}

void DrawDropDown(Painter& p, const WindowSystem& ws) {
  const Rect d = ws.DropRect();
  if (d.Empty()) return;
  p.form = nullptr;
  p.clip = kScreenRect;
  p.Shade(d);
  p.Fill(d, kBar);
  p.Box(d, kBar);
  const std::vector<MenuItem*> items = ws.DropItems();
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const MenuItem& item = *items[i];
    const int row = d.row + 1 + i;
    if (item.separator) {
      p.Put(row, d.col, kTeeLeft, kBar);
      for (int col = d.col + 1; col < d.col + d.width - 1; ++col)
        p.Put(row, col, kHorizontal, kBar);
      p.Put(row, d.col + d.width - 1, kTeeRight, kBar);
      continue;
    }
    Colors k = i == ws.menu.item ? kBarHighlight : kBar;
    if (!item.enabled) k.fore = color::Gray;
    p.Fill(Rect{row, d.col + 1, 1, d.width - 2}, k);
    if (item.checked) p.Put(row, d.col + 1, kCheckMark, k);
    const Caption caption = ParseCaption(item.caption);
    p.Chars(row, d.col + 2, caption.text, k, item.enabled ? caption.access : -1, false,
            d.col + d.width - 1);
    const std::u32string shortcut = text::Decode(item.shortcut);
    p.Chars(row, d.col + d.width - 2 - text::CellCount(shortcut), shortcut, k);
  }
}

Caret CaretFor(const WindowSystem& ws, const Painter& p) {
  Caret caret;
  const Control* c = ws.Focused();
  if (!c || !IsTextKind(*c) || ws.MenuOpen() || ws.active != &c->form) return caret;
  const int pos = CaretOf(*c);
  const int row = c->multiLine ? RowIndexOf(LayoutOf(*c), pos) - Access::Scroll(*c) : 0;
  const int col = std::min(CellColumnOf(*c, pos), c->width - 1);
  const Rect r = ControlRect(*c);
  caret.row = r.row + row;
  caret.col = r.col + col;
  caret.visible =
      VisibleRect(*c).Contains(caret.row, caret.col) && p.owner[caret.row][caret.col] == &c->form;
  return caret;
}

}  // namespace

std::string CellText(const Cell& cell) {
  if (cell.ch == kContinuation) return {};
  std::string shown = text::Encode(cell.ch);
  for (char32_t mark : cell.marks) {
    if (mark != 0) shown += text::Encode(mark);
  }
  return shown;
}

void Compose(const WindowSystem& ws, Screen& screen, Caret& caret) {
  Painter p{screen};
  p.Fill(kScreenRect, Colors{color::White, kDesktop});
  if (ws.main) DrawMenuBar(p, ws);
  for (const Form* form : ws.stack) {
    if (form != ws.main) DrawForm(p, ws, *form);
  }
  DrawDropDown(p, ws);
  caret = CaretFor(ws, p);
}

}  // namespace ui
