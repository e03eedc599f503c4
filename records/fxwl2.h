// The edit lock of the report being changed, and the making anew of the local
// copy of the project database.
#pragma once

#include <memory>

#include "platform/files.h"

// The lock held on the current report's text file while a command changes
// the report; empty when none is held.
extern std::unique_ptr<fs::EditLock> ReportLock;
extern bool ReportLocked;

// Releases the edit lock by closing its file.
void ReleaseReportLock();
