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

#include <algorithm>
#include <string_view>

#include "list/pr_list.h"
#include "records/fxwl2.h"

ProbListForm frmProbList;
std::function<void()> OnViewRequested;

namespace {

constexpr int kLastRow = kListRows - 1;

// A line that shows no report cannot be chosen.
bool ShowsReport(const ui::Control& row) {
  const std::string_view caption = row.caption;
  return !caption.empty() && caption != kStartOfList && caption != kEndOfList;
}

void ChooseLine(int i) {
  if (!ShowsReport(frmProbList.lblProblem[i])) {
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

// Pages move by all their lines; a page that would reach the end shows the
// last page instead.
void txt_KeyUp(int keyCode, int shiftState) {
  const int p = CurrentPosition, r = CurrentRow, n = SelectedCount;
  const int top = p - r;
  const bool ctrl = (shiftState & ui::shift::Ctrl) != 0;
  auto show = [](ListPosition first, ListPosition target) { ShowListPage(first, target); };
  auto end = [&] { n <= kLastRow ? show(1, n) : show(LastPageTop(n), n); };
  switch (keyCode) {
    case ui::key::Down:
      return LineDown();
    case ui::key::Up:
      return LineUp();
    case ui::key::Enter:  // views the current line's report, as a double click does
      if (OnViewRequested) OnViewRequested();
      return;
    case ui::key::Home:
      return show(1, 1);
    case ui::key::End:
      return end();
    case ui::key::PgDn:
      if (ctrl || n <= kLastRow) return end();
      if (top + kLastRow >= n) return show(top, n);  // the last report is on screen
      if (top + 2 * kLastRow >= n) {
        return r == kLastRow ? show(LastPageTop(n), n) : show(LastPageTop(n), r + LastPageTop(n));
      }
      return show(top + kListRows, p + kListRows);
    case ui::key::PgUp:
      if (ctrl) return show(1, 1);
      if (top - kLastRow <= 0) return p <= kLastRow || r == 0 ? show(0, 1) : show(0, r);
      return show(top - kListRows, p - kListRows);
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

// A target on screen (rows 0 to 20) moves the highlight line by line; one off
// screen is shown as the top line, or with the last report on the last row
// but one when fewer follow it.
void scrVertical_Change() {
  if (ScrollGuard++ == 0) {
    const int v = frmProbList.scrVertical.Value();
    const int top = CurrentPosition - CurrentRow;
    const int n = SelectedCount;
    if (top <= v && v <= top + kListRows - 2) {
      StepTo(v);
    } else {
      ListPosition newTop = v;
      if (n - v < kListRows - 2) newTop = n < kLastRow ? 0 : LastPageTop(n);
      ListPosition target = v;
      ShowListPage(newTop, target);
    }
  }
  --ScrollGuard;
}

}  // namespace

ProbListForm::ProbListForm() : ui::Form("frmProbList", "Problem List", 0, 0, kListRows + 2, 81) {
  for (int i = 0; i < kListRows; ++i) {
    lblProblem[i].wordWrap = false;  // a wider line (report 10000 on) loses its end, not its date
    lblProblem[i].onClick = [i] { ChooseLine(i); };
    lblProblem[i].onDblClick = [i] { lblProblem_DblClick(i); };
  }
  // The keys only move the list: nothing is typed into the field.
  txt.onKeyPress = [](int& keyAscii) { keyAscii = 0; };
  HideProblemList = [] { ui::Hide(frmProbList); };
  txt.onKeyUp = txt_KeyUp;
  scrVertical.tabStop = false;
  scrVertical.largeChange = kListRows;
  scrVertical.onChange = scrVertical_Change;
  // The wheel scrolls three lines at a time, also past the window's edge.
  scrVertical.onWheel = [](int rows) {
    StepTo(std::clamp(CurrentPosition + rows, 0, SelectedCount + 1));
  };
  // A press on the scroll bar leaves the keys with txt.
  scrVertical.onGotFocus = [] { frmProbList.txt.SetFocus(); };
}

void ResetListWindow() {
  ui::Renew(frmProbList);
  OnViewRequested = nullptr;
}
