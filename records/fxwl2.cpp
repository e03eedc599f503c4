// The edit lock and the refresh of the local copy.
#include "records/fxwl2.h"

std::unique_ptr<fs::EditLock> ReportLock;
bool ReportLocked = false;

void ReleaseReportLock() {
  ReportLock.reset();
  ReportLocked = false;
}
