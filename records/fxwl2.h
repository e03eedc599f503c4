// The edit lock of the report being changed, the making anew of the local
// copy before a command, and the placing of the windows for an edit.
#pragma once

#include <memory>

#include "platform/files.h"

// The lock held on the current report's text file while a command changes
// the report; empty when none is held.
extern std::unique_ptr<fs::EditLock> ReportLock;
extern bool ReportLocked;

// Releases the edit lock by closing its file.
void ReleaseReportLock();

// The text window below the data form, filling the desktop's other rows.
void TileTextWindow();
// The text window over the whole desktop.
void MaximizeTextWindow();
