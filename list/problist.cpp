// The problem list window frmProbList, under the menu bar. Shown by the list
// model when it opens the list and whenever a report or dialog closes; hidden
// while a report or the select or template dialog is open. It changes nothing
// but the list position.
//
// Layout: the 24-row window fills the desktop under the menu bar; its inside
// holds the 22 lines of 78 characters. The window is one column wider than
// the screen, so its right border lies off the screen and the scroll bar
// takes its place in the last screen column. txt sits under the lines, on the
// bottom border, where it is never drawn: it only holds the keyboard focus.
#include "list/problist.h"

#include <cstdlib>
#include <string_view>

#include "list/pr_list.h"

ProbListForm frmProbList;
std::function<void()> OnViewRequested;

namespace {

using ui::Kind;

constexpr int kLastRow = kListRows - 1;

// A line that shows no report cannot be chosen.
bool ShowsReport(const ui::Control& row) {
  const std::string_view caption = row.caption;
  return !caption.empty() && caption != kStartOfList && caption != kEndOfList;
}

void ChooseLine(int i) {
  if (!ShowsReport(*frmProbList.lblProblem[i])) {
    ui::Beep();
    return;
  }
  SetLineHighlight(CurrentRow, false);
  SetLineHighlight(i, true);
  for (int d = i - CurrentRow; d > 0; --d) NextSelected();
  for (int d = i - CurrentRow; d < 0; ++d) PreviousSelected();
  CurrentRow = i;
}

// Only the current line is viewed: a double click on End Of List views when it
// is the current line (and View refuses it), on any other empty line nothing.
void lblProblem_DblClick(int i) {
  ChooseLine(i);
  if (CurrentRow == i && OnViewRequested) OnViewRequested();
}

void txt_KeyUp(int keyCode, int shiftState) {
  const int p = CurrentPosition, r = CurrentRow, n = SelectedCount;
  const bool ctrl = (shiftState & ui::shift::Ctrl) != 0;
  auto show = [](ListPosition top, ListPosition target) { ShowListPage(top, target); };
  auto end = [&] { n <= kLastRow ? show(1, n) : show(n - 20, n); };
  switch (keyCode) {
    case ui::key::Down:
      return LineDown();
    case ui::key::Up:
      return LineUp();
    case ui::key::Home:
      return show(1, 1);
    case ui::key::End:
      return end();
    case ui::key::PgDn:
      if (ctrl || n <= kLastRow) return end();
      if (p - r + 21 >= n) return show(p - r, n);  // the last report is on screen
      if (p - r + 42 >= n) return r == kLastRow ? show(n - 20, n) : show(n - 20, r + n - 20);
      return show(p - r + 22, p + 22);
    case ui::key::PgUp:
      if (ctrl) return show(1, 1);
      if (p - r - 21 <= 0) return p <= 21 || r == 0 ? show(0, 1) : show(0, r);
      return show(p - r - 22, p - 22);
    default:
      return;
  }
}

// Moves line by line to a position; stops at either end of the table.
void StepTo(int v) {
  for (int before = -1; CurrentPosition > v && CurrentPosition != before;) {
    before = CurrentPosition;
    LineUp();
  }
  for (int before = -1; CurrentPosition < v && CurrentPosition != before;) {
    before = CurrentPosition;
    LineDown();
  }
}

// A move of a few lines (the arrows, the wheel) steps there line by line, so
// the list scrolls instead of jumping a page at the window's edge. A farther
// target on screen moves the highlight; one off screen is shown from the top,
// or with the last report on the last row but one when fewer follow it.
void scrVertical_Change() {
  if (ScrollGuard++ == 0) {
    const int v = frmProbList.scrVertical.Value();
    const int top = CurrentPosition - CurrentRow;
    const int n = SelectedCount;
    const bool step = std::abs(v - CurrentPosition) <= frmProbList.scrVertical.smallChange;
    if (step || (top <= v && v <= top + 20)) {
      StepTo(v);
    } else {
      ListPosition newTop = v;
      if (n - v < 20) newTop = n < 21 ? 0 : n - 20;
      ListPosition target = v;
      ShowListPage(newTop, target);
    }
  }
  --ScrollGuard;
}

}  // namespace

ProbListForm::ProbListForm()
    : ui::Form("frmProbList", "Problem List", 0, 0, 24, 81,
               {
                   // clang-format off
                   // name         kind             row col h   w   tab caption index
                   {"lblProblem",  Kind::Label,     0,  0,  1,  78, 1,  "", 0},
                   {"lblProblem",  Kind::Label,     1,  0,  1,  78, 2,  "", 1},
                   {"lblProblem",  Kind::Label,     2,  0,  1,  78, 3,  "", 2},
                   {"lblProblem",  Kind::Label,     3,  0,  1,  78, 4,  "", 3},
                   {"lblProblem",  Kind::Label,     4,  0,  1,  78, 5,  "", 4},
                   {"lblProblem",  Kind::Label,     5,  0,  1,  78, 6,  "", 5},
                   {"lblProblem",  Kind::Label,     6,  0,  1,  78, 7,  "", 6},
                   {"lblProblem",  Kind::Label,     7,  0,  1,  78, 8,  "", 7},
                   {"lblProblem",  Kind::Label,     8,  0,  1,  78, 9,  "", 8},
                   {"lblProblem",  Kind::Label,     9,  0,  1,  78, 10, "", 9},
                   {"lblProblem",  Kind::Label,     10, 0,  1,  78, 11, "", 10},
                   {"lblProblem",  Kind::Label,     11, 0,  1,  78, 12, "", 11},
                   {"lblProblem",  Kind::Label,     12, 0,  1,  78, 13, "", 12},
                   {"lblProblem",  Kind::Label,     13, 0,  1,  78, 14, "", 13},
                   {"lblProblem",  Kind::Label,     14, 0,  1,  78, 15, "", 14},
                   {"lblProblem",  Kind::Label,     15, 0,  1,  78, 16, "", 15},
                   {"lblProblem",  Kind::Label,     16, 0,  1,  78, 17, "", 16},
                   {"lblProblem",  Kind::Label,     17, 0,  1,  78, 18, "", 17},
                   {"lblProblem",  Kind::Label,     18, 0,  1,  78, 19, "", 18},
                   {"lblProblem",  Kind::Label,     19, 0,  1,  78, 20, "", 19},
                   {"lblProblem",  Kind::Label,     20, 0,  1,  78, 21, "", 20},
                   {"lblProblem",  Kind::Label,     21, 0,  1,  78, 22, "", 21},
                   {"txt",         Kind::TextBox,   22, 0,  1,  11, 23, ""},
                   {"scrVertical", Kind::ScrollBar, 0,  78, 22, 1,  0,  ""},
                   // clang-format on
               }),
      lblProblem{},
      txt((*this)["txt"]),
      scrVertical((*this)["scrVertical"]) {
  for (int i = 0; i < kListRows; ++i) {
    lblProblem[i] = &at("lblProblem", i);
    lblProblem[i]->onClick = [i] { ChooseLine(i); };
    lblProblem[i]->onDblClick = [i] { lblProblem_DblClick(i); };
  }
  // The keys only move the list: nothing is typed into the field.
  txt.onKeyPress = [](int& keyAscii) { keyAscii = 0; };
  txt.onKeyUp = txt_KeyUp;
  scrVertical.tabStop = false;
  scrVertical.smallChange = 3;
  scrVertical.largeChange = kListRows;
  scrVertical.onChange = scrVertical_Change;
  // A press on the scroll bar leaves the keys with txt.
  scrVertical.onGotFocus = [] { frmProbList.txt.SetFocus(); };
}
