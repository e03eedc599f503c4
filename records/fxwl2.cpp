// The local copy of the project database, the edit lock and the placing of
// the text window.
//
// The local copy is private to this workstation and disposable: it is made
// anew from the shared database when the list opens, before each command and
// after each save, and deleted at Exit.
#include "records/fxwl2.h"

#include <cstdio>

#include "platform/forms.h"
#include "records/fxwl.h"
#include "records/global.h"
#include "records/util.h"
#include "screens/editwin.h"
#include "screens/pr.h"

std::unique_ptr<store::Table> ReportTable;
std::string LocalCopyPath;
std::unique_ptr<fs::EditLock> ReportLock;

namespace {

constexpr int kDesktopRows = 24;
constexpr int kSecondsPerDay = 24 * 60 * 60;

std::string ReportOrder = "IdxNumber";

// The name for a time of day, in seconds since midnight.
std::string CopyNameAt(int seconds) {
  char name[32];
  std::snprintf(name, sizeof name, "db%02d%02d%02d.tmp", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return name;
}

// Claims a name in the current directory that no other running copy holds, by
// creating the file exclusively: from the current time, a second later for
// each name taken. When the directory refuses new files, the name of now is
// kept and the copy itself reports the failure.
std::string ClaimLocalCopyName() {
  const fs::Clock now = fs::Now();
  const int start = ((now.hour * 60 + now.minute) * 60 + now.second) % kSecondsPerDay;
  for (int step = 0; step < kSecondsPerDay; ++step) {
    const std::string name = CopyNameAt((start + step) % kSecondsPerDay);
    if (fs::CreateNewFile(name)) return name;
    if (!fs::FileExists(name) && !fs::DirExists(name)) break;
  }
  return CopyNameAt(start);
}

void PlaceTextWindow(int top) {
  frmEditWin.top = top;
  frmEditWin.height = kDesktopRows - top;
  frmEditWin.txtInfo.height = frmEditWin.height - 2;
}

}  // namespace

// A copy that cannot be opened gets the copy's own box, and Retry copies again.
void RemakeLocalCopy() {
  if (LocalCopyPath.empty()) LocalCopyPath = ClaimLocalCopyName();
  ReportTable.reset();
  for (;;) {
    CopyDatabaseFile(ProjectDbPath, LocalCopyPath);
    try {
      ReportTable = store::Table::Open(LocalCopyPath, PrDataTable(), store::Access::ReadWrite);
      break;
    } catch (const store::Error& e) {
      if (ShowFileError("Can't access file ", LocalCopyPath, e.description,
                        ui::Buttons::AbortRetryIgnore) != ui::Answer::Retry) {
        ui::EndProgram(1);
      }
    }
  }
  ReportTable->SetIndex(ReportOrder);
}

void SetReportOrder(std::string_view indexName) {
  ReportOrder = indexName;
  if (ReportTable) ReportTable->SetIndex(ReportOrder);
}

void CloseLocalCopy() {
  ReportTable.reset();
  if (!LocalCopyPath.empty()) fs::DeleteFile(LocalCopyPath);
}

bool ReportLocked() {
  return ReportLock != nullptr;
}

void ReleaseReportLock() {
  ReportLock.reset();
}

void TileTextWindow() {
  PlaceTextWindow(frmProbRpt.height);
}

void MaximizeTextWindow() {
  PlaceTextWindow(0);
}

void ResetLocalCopy() {
  ReleaseReportLock();
  CloseLocalCopy();
  LocalCopyPath.clear();
  ReportOrder = "IdxNumber";
}
