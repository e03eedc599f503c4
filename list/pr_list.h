// The problem list model: the reports of the current project that pass the
// selection, in the order of the sort key, walked on the report table (PR_Data
// of this workstation's local copy of the project database). There is no
// array of reports: the table store counts them and the steps move its
// cursor, past the reports the selection leaves out.
#pragma once

#include <string>
#include <string_view>

#include "records/fxwl2.h"

// Positions count up to 32767 reports and the End Of List line after them.
using ListPosition = int;

// The lines of the list window.
inline constexpr int kListRows = 22;

extern ListPosition SelectedCount;    // reports that pass the selection
extern ListPosition CurrentPosition;  // 1..SelectedCount; 0 Start Of List, +1 End Of List
extern ListPosition CurrentRow;       // the list window row (0..21) of the current line
extern int ScrollGuard;               // writes of the scroll bar by the model are ignored

// The top position of the last page of a list of n reports: the last report
// on the last line but one, End Of List under it.
constexpr ListPosition LastPageTop(ListPosition n) {
  return n - (kListRows - 2);
}

// The lines shown in place of a report before the first and after the last.
inline constexpr std::string_view kStartOfList = "Start Of List";
inline constexpr std::string_view kEndOfList = "End Of List";

// Builds the list from scratch on a fresh local copy and shows the list window.
void OpenProblemList();
// Recounts on the open local copy and redraws near the old place.
void RefreshProblemList();
// Forgets the list's positions, as at program start.
void ResetProblemList();

// Walks the report table in the order of the sort key in frmSelect.txtSortKey.
void ApplySortKey();
// The reports of the table that pass the selection of frmSelect, counted by
// the table store and the in-text search over the whole table; leaves the
// cursor at the end of the table.
ListPosition CountSelected();
// Tests ProblemRecord alone against the criteria of frmSelect: the rule the
// count applies to every row at once. The program always counts; this one
// report test is the reference the tests hold the count to.
bool MatchesSelection();
// Stepping keeps the cursor on the CurrentPosition-th selected report, at the
// start of the table for 0 and at its end for SelectedCount + 1, with the
// report in ProblemRecord and the scroll bar's value following (unless
// ScrollGuard was raised).
void FirstSelected();
void NextSelected();
void PreviousSelected();
// Steps to a position, kept between 0 and SelectedCount + 1.
void MoveToPosition(ListPosition& target);
// The list line of ProblemRecord: number, status letter, priority, title,
// attachment and notify flags and the last transaction's date; 78 cells.
std::string FormatListLine();
// Fills the 22 lines from position top (0 or less: "Start Of List" first) and
// makes target current, kept among the lines shown; both are written back as
// used.
void ShowListPage(ListPosition& top, ListPosition& target);
// One line down or up, scrolling the lines at the window's edge; the bell at
// either end of the table.
void LineDown();
void LineUp();
// The current line is shown in reverse video.
void SetLineHighlight(int row, bool on);
