// Each control's own behaviour for keys, presses, drags, clicks and the
// wheel: list boxes, check boxes, option buttons, buttons and scroll bars
// here; text fields in forms_edit.cpp.
#include <algorithm>

#include "platform/forms_system.h"
#include "platform/text.h"

namespace ui {

using detail::Access;

namespace {

WindowSystem& System() {
  return WindowSystem::Get();
}

// Never less than one, so a control of no height still gives the paging and clamping below a
// usable row count.
int ItemRows(const Control& c) {
  return std::max(1, c.height);
}

// The items shown leave the last column to the scroll indicator when they overflow.
bool Overflows(const Control& c) {
  return c.ListCount() > ItemRows(c);
}

// Moves the view only; the selection stays. The inner max gives 0 when the items fit, and 20 items
// in 6 rows stop at a topIndex of 14.
void ScrollList(Control& c, int rows) {
  c.topIndex = std::clamp(c.topIndex + rows, 0, std::max(0, c.ListCount() - ItemRows(c)));
}

// An index of -1, nothing selected, is a valid start: Up, Down and PgUp then all land on item 0.
void ListKey(Control& c, int code, char32_t ch) {
  const int n = c.ListCount();
  if (n == 0) return;
  const int i = c.ListIndex();
  // One less than the rows shown, so an item of the old page stays in view.
  const int page = std::max(1, ItemRows(c) - 1);
  int next = i;
  switch (code) {
    case key::Up:
      next = std::max(0, i - 1);
      break;
    case key::Down:
      next = std::min(n - 1, i + 1);
      break;
    case key::PgUp:
      next = std::max(0, i - page);
      break;
    case key::PgDn:
      next = std::min(n - 1, std::max(0, i) + page);
      break;
    case key::Home:
      next = 0;
      break;
    case key::End:
      next = n - 1;
      break;
    default:
      if (ch <= U' ' || ch == 0x7F) return;
      // A letter jumps to the next item that starts with it, going round.
      for (int step = 1; step <= n; ++step) {
        // The search starts after the current item and tries that item last, at step n. With 5
        // items and index 3 the order is 4, 0, 1, 2, 3.
        const int at = (std::max(i, -1) + step) % n;
        const std::u32string item = text::Decode(c.List(at));
        if (!item.empty() && FoldCase(item[0]) == FoldCase(ch)) {
          next = at;
          break;
        }
      }
  }
  if (next != i) c.SetListIndex(next);
}

void ListPress(Control& c, int row, int col, bool second) {
  const int rows = ItemRows(c);
  if (Overflows(c) && col == c.width - 1) {
    if (row == 0) {
      ScrollList(c, -1);
    } else if (row == rows - 1) {
      ScrollList(c, 1);
    } else {
      // Between the arrows the upper half pages back and the lower half forward: of 6 rows, 1 and
      // 2 go back, 3 and 4 forward.
      ScrollList(c, row < rows / 2 ? -rows : rows);
    }
    return;
  }
  const int item = c.topIndex + row;
  if (row < 0 || item >= c.ListCount()) return;
  const bool changed = item != c.ListIndex();
  // Set directly, so that onClick is decided here: a first press raises it even on the item
  // already selected, the second press of a double click only if it lands on another item.
  Access::ListIndex(c) = item;
  EnsureItemVisible(c);
  if ((changed || !second) && c.onClick) c.onClick();
}

struct Thumb {
  int track;  // rows between the arrows
  int row;    // thumb's row within the track
};

// min may be greater than max, and std::clamp needs its bounds in order.
int Low(const Control& c) {
  return std::min(c.min, c.max);
}
int High(const Control& c) {
  return std::max(c.min, c.max);
}

// Scales the value to the track, rounding to the nearest row. With height 12, range 0 to 100 and
// value 50, the track is 10 and the row (50 * 9 + 50) / 100 = 5. The early return also keeps an
// empty range from dividing by zero.
Thumb ThumbOf(const Control& c) {
  const int track = std::max(0, c.height - 2);
  const int span = High(c) - Low(c);
  const int value = std::clamp(c.Value(), Low(c), High(c));
  if (track <= 1 || span == 0) return {track, 0};
  const long long offset = static_cast<long long>(value - Low(c)) * (track - 1);
  return {track, static_cast<int>((offset + span / 2) / span)};
}

// A value outside the range is first brought to the nearer end, so the step counts from there.
void ScrollStep(Control& c, int delta) {
  c.SetValue(std::clamp(c.Value(), Low(c), High(c)) + delta);
}

void ScrollKey(Control& c, int code) {
  switch (code) {
    case key::Up:
    case key::Left:
      return ScrollStep(c, -c.smallChange);
    case key::Down:
    case key::Right:
      return ScrollStep(c, c.smallChange);
    case key::PgUp:
      return ScrollStep(c, -c.largeChange);
    case key::PgDn:
      return ScrollStep(c, c.largeChange);
    case key::Home:
      return c.SetValue(c.min);
    case key::End:
      return c.SetValue(c.max);
    default:
      return;
  }
}

void ScrollPress(Control& c, int row) {
  if (c.height >= 2 && row == 0) return ScrollStep(c, -c.smallChange);
  if (c.height >= 2 && row == c.height - 1) return ScrollStep(c, c.smallChange);
  const Thumb thumb = ThumbOf(c);
  const int at = row - 1;
  if (at < thumb.row) return ScrollStep(c, -c.largeChange);
  if (at > thumb.row) return ScrollStep(c, c.largeChange);
  // A press on the thumb changes no value; it only lets ScrollDrag act on the moves that follow.
  System().mouse.thumb = true;
}

// The inverse of ThumbOf, also rounded. On a track of 10 with range 0 to 100, row 6 is track row 5
// and gives (500 + 4) / 9 = 56, which ThumbOf puts back on row 5. Rows beyond the track count as
// its ends.
void ScrollDrag(Control& c, int row) {
  if (!System().mouse.thumb) return;
  const Thumb thumb = ThumbOf(c);
  if (thumb.track <= 1) return;
  const int at = std::clamp(row - 1, 0, thumb.track - 1);
  const long long span = High(c) - Low(c);
  c.SetValue(Low(c) + static_cast<int>((at * span + (thumb.track - 1) / 2) / (thumb.track - 1)));
}

// Arrow keys on an option button move to the next option of its group.
void OptionMove(Control& c, int step) {
  std::vector<Control*> group;
  for (const auto& owned : c.form.controls()) {
    Control* other = owned.get();
    if (other->kind == Kind::Option && other->group == c.group && System().CanFocus(*other)) {
      group.push_back(other);
    }
  }
  // Stable, so options with equal tabIndex keep their order in the form.
  std::stable_sort(group.begin(), group.end(),
                   [](const Control* a, const Control* b) { return a->tabIndex < b->tabIndex; });
  auto place = std::find(group.begin(), group.end(), &c);
  // The option itself is missing from the group when it can't take the focus.
  if (place == group.end() || group.size() < 2) return;
  const int n = static_cast<int>(group.size());
  // Adding n keeps the remainder from going negative: of 3 options, a step of -1 from the first
  // gives (0 - 1 + 3) % 3 = 2, the last.
  Control* next = group[(static_cast<int>(place - group.begin()) + step + n) % n];
  System().Focus(c.form, next);
  // Asked after Focus, so it judges the option as the focus change left it.
  if (System().Live(*next)) next->SetValue(1);
}

int ArrowStep(int code) {
  if (code == key::Up || code == key::Left) return -1;
  if (code == key::Down || code == key::Right) return 1;
  return 0;
}

}  // namespace

// Counted from the row below the top arrow: 0 is the control's own row 1.
int ThumbRow(const Control& scrollBar) {
  return ThumbOf(scrollBar).row;
}

// Scrolls no further than needed: with 6 rows from item 0, selecting item 8 makes topIndex 3. The
// last clamp also pulls the view back when the list has become shorter.
void EnsureItemVisible(Control& c) {
  if (c.kind != Kind::ListBox) return;
  const int rows = ItemRows(c);
  const int i = c.ListIndex();
  if (i >= 0 && i < c.topIndex) c.topIndex = i;
  if (i >= c.topIndex + rows) c.topIndex = i - rows + 1;
  c.topIndex = std::clamp(c.topIndex, 0, std::max(0, c.ListCount() - rows));
}

void ControlKey(Control& c, int code, int shiftState, char32_t ch) {
  switch (c.kind) {
    case Kind::TextBox:
      return TextKey(c, code, shiftState, ch);
    case Kind::ListBox:
      // Shift is let through, so a capital letter can still search.
      if (shiftState & (shift::Ctrl | shift::Alt)) return;
      return ListKey(c, code, ch);
    case Kind::CheckBox:
      if (ch == U' ') c.SetValue(c.Value() ? 0 : 1);
      return;
    case Kind::Option:
      if (ch == U' ') return c.SetValue(1);
      if (ArrowStep(code) != 0 && shiftState == 0) OptionMove(c, ArrowStep(code));
      return;
    case Kind::Button:
      if (ch == U' ' || ch == U'\r') return System().Press(c);
      // In a box, the arrows go from button to button.
      if (AsBox(&c.form) && ArrowStep(code) != 0) System().TabMove(c.form, ArrowStep(code) < 0);
      return;
    case Kind::ScrollBar:
      return ScrollKey(c, code);
    case Kind::Label:
    case Kind::Frame:
      return;
  }
}

// Only the kinds that need the position act on the press; the others wait for ControlClick.
void ControlPress(Control& c, int row, int col, int shiftState, bool second) {
  switch (c.kind) {
    case Kind::TextBox:
      return TextPress(c, row, col, (shiftState & shift::Shift) != 0);
    case Kind::ListBox:
      return ListPress(c, row, col, second);
    case Kind::ScrollBar:
      return ScrollPress(c, row);
    default:
      return;
  }
}

void ControlDrag(Control& c, int row, int col) {
  // Extending keeps the anchor, so the selection follows the mouse.
  if (c.kind == Kind::TextBox) TextPress(c, row, col, true);
  if (c.kind == Kind::ScrollBar) ScrollDrag(c, row);
}

void ControlClick(Control& c) {
  switch (c.kind) {
    case Kind::Button:
      return System().Press(c);
    case Kind::CheckBox:
      return c.SetValue(c.Value() ? 0 : 1);
    case Kind::Option:
      return c.SetValue(1);
    case Kind::ListBox:
      return;  // the press has raised Click already
    default:
      if (c.onClick) c.onClick();
  }
}

// For these kinds the second click counts as a plain one, so two quick clicks toggle a check box
// twice; their onDblClick isn't called.
void ControlDblClick(Control& c) {
  if (c.kind == Kind::Button || c.kind == Kind::CheckBox || c.kind == Kind::Option) {
    return ControlClick(c);
  }
  if (c.onDblClick) c.onDblClick();
}

// A control's onWheel replaces the built-in scrolling altogether.
void ControlWheel(Control& c, int rows) {
  if (c.onWheel) return c.onWheel(rows);
  if (c.kind == Kind::ListBox) return ScrollList(c, rows);
  // Only the direction of rows counts here, not its size.
  if (c.kind == Kind::ScrollBar) return ScrollStep(c, rows < 0 ? -c.smallChange : c.smallChange);
  if (c.kind == Kind::TextBox && c.multiLine) {
    const int count = static_cast<int>(LayoutOf(c).rows.size());
    // Moves the view without the caret, which may end up out of sight.
    int& scroll = Access::Scroll(c);
    scroll = std::clamp(scroll + rows, 0, std::max(0, count - std::max(1, c.height)));
  }
}

}  // namespace ui
