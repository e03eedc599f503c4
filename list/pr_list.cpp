// The problem list model. The report table is PR_Data of this workstation's
// local copy of the project database; the list is computed from it on demand.
#include "list/pr_list.h"

#include "platform/files.h"

std::unique_ptr<store::Table> ReportTable;
std::int16_t SelectedCount = 0;
std::int16_t CurrentPosition = 0;
std::int16_t CurrentRow = 0;
std::int16_t ScrollGuard = 0;
std::string LocalCopyPath;

void OpenProblemList() {}

void CloseProblemList() {
  ReportTable.reset();
  if (!LocalCopyPath.empty()) fs::DeleteFile(LocalCopyPath);
}

void RemakeLocalCopy() {}
