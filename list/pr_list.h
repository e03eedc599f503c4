// The problem list model: the reports of the current project that pass the
// selection, in the order of the sort key, walked on the report table (PR_Data
// of this workstation's local copy of the project database). There is no
// array of reports: counts and steps read the table record by record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/tablestore.h"

// The report table: PR_Data of the local copy, open while a project is
// current; its current row is the current report.
extern std::unique_ptr<store::Table> ReportTable;

extern std::int16_t SelectedCount;    // reports that pass the selection
extern std::int16_t CurrentPosition;  // 1..SelectedCount; 0 Start Of List, +1 End Of List
extern std::int16_t CurrentRow;       // the list window row (0..21) of the current line
extern std::int16_t ScrollGuard;      // writes of the scroll bar by the model are ignored
extern std::string LocalCopyPath;     // "db" + hhmmss + ".tmp", chosen once per run

// Builds the list from scratch on a fresh local copy and shows the list window.
void OpenProblemList();
// Recounts on the open local copy and redraws near the old place.
void RefreshProblemList();
// Closes the report table and deletes the local copy (at Exit).
void CloseProblemList();
// Closes the report table, copies the shared project database over the local
// copy (the copy box on failure: retry or end) and opens the report table again.
void RemakeLocalCopy();

void ApplySortKey();
std::int16_t CountSelected();
bool MatchesSelection();
void FirstSelected();
void NextSelected();
void PreviousSelected();
void MoveToPosition(std::int16_t& target);
std::string FormatListLine();
void ShowListPage(std::int16_t& top, std::int16_t& target);
void LineDown();
void LineUp();
