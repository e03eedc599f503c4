// The problem list model: the reports of the current project that pass the
// selection, in the order of the sort key, walked on the report table (PR_Data
// of this workstation's local copy of the project database). There is no
// array of reports: counts and steps read the table record by record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/tablestore.h"

// The report table: PR_Data of the local copy, open while a project is
// current; its current row is the current report.
extern std::unique_ptr<store::Table> ReportTable;

// Positions count up to 32767 reports and the End Of List line after them.
using ListPosition = int;

extern ListPosition SelectedCount;    // reports that pass the selection
extern ListPosition CurrentPosition;  // 1..SelectedCount; 0 Start Of List, +1 End Of List
extern ListPosition CurrentRow;       // the list window row (0..21) of the current line
extern int ScrollGuard;               // writes of the scroll bar by the model are ignored
extern std::string LocalCopyPath;     // "db" + hhmmss + ".tmp", chosen once per run

// The lines shown in place of a report before the first and after the last.
inline constexpr std::string_view kStartOfList = "Start Of List";
inline constexpr std::string_view kEndOfList = "End Of List";

// Builds the list from scratch on a fresh local copy and shows the list window.
void OpenProblemList();
// Recounts on the open local copy and redraws near the old place.
void RefreshProblemList();
// Closes the report table and deletes the local copy (at Exit).
void CloseProblemList();
// Closes the report table, copies the shared project database over the local
// copy (the copy box on failure: retry or end) and opens the report table again.
void RemakeLocalCopy();
// CloseProblemList, then forgets the local copy's name and the list state, as
// at program start.
void ResetProblemList();

// The report table's index for the sort key in frmSelect.txtSortKey.
void ApplySortKey();
// The reports of the table that pass MatchesSelection; leaves the cursor at
// the end of the table.
ListPosition CountSelected();
// Tests ProblemRecord against the criteria of frmSelect.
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
// attachment and notify flags and the last transaction's date; 78 characters.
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
