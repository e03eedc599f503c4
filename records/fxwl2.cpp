// The local copy of the project database, the edit lock and the placing of
// the text window.
//
// The local copy is private to this workstation and disposable: it is made
// anew from the shared database when the list opens, before each command and
// after each save, and deleted at Exit.
#include "records/fxwl2.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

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
// The local copy is marked as this run's while it lives, so that the next
// start in this folder can tell it from the copy of a run that was killed.
std::unique_ptr<fs::InUseMark> LocalCopyMark;

// The database a copy was made from ahead of its use (PrepareLocalCopy);
// empty once used or when none was.
std::string PreparedFrom;

// The shared database the copies are made from, held open so that a refresh
// can tell whether anybody has committed since the copy it has (CopiedFrom
// and CopiedVersion; empty and 0 when the copy in place is of no known
// version).
std::unique_ptr<store::Source> Shared;
std::string CopiedFrom;
std::int64_t CopiedVersion = 0;
bool CopyIsCurrent();

// The signal-time removal slots of the copy and the file a new copy is made
// in.
constexpr int kCopySlot = 0, kFreshSlot = 1;

// "db" + six digits + ".tmp", the names local copies are given.
bool IsLocalCopyName(std::string_view name) {
  if (name.size() != 12 || !name.starts_with("db") || !name.ends_with(".tmp")) return false;
  return std::all_of(name.begin() + 2, name.begin() + 8,
                     [](char c) { return c >= '0' && c <= '9'; });
}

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
    if (fs::CreateNewFile(name, nullptr, true)) {
      LocalCopyMark = fs::InUseMark::Take(name);
      return name;
    }
    if (!fs::FileExists(name) && !fs::DirExists(name)) break;
  }
  return CopyNameAt(start);
}

// Removes the copies (and their half-made successors) that runs which ended
// without Exit left in the current folder; a copy a living run marks stays,
// and no file of another naming is touched.
void RemoveStaleLocalCopies() {
  for (const std::string& name : fs::ListFiles(fs::CurrentDir())) {
    if (!IsLocalCopyName(name) || !fs::RemoveIfUnused(name)) continue;
    for (const char* rest : {".new", "-journal", ".new-journal"}) fs::DeleteFile(name + rest);
  }
}

void PlaceTextWindow(int top) {
  frmEditWin.top = top;
  frmEditWin.height = kDesktopRows - top;
  frmEditWin.txtInfo.height = frmEditWin.height - 2;
}

}  // namespace

namespace {

// The file a new copy is made in before it takes the copy's place.
std::string FreshCopyPath() {
  return LocalCopyPath + ".new";
}

// Copies the shared database into a fresh file, puts it in the copy's place
// and opens the report table on it. On failure the file that failed and the
// cause; the old copy then stays as it was.
bool TryRemakeLocalCopy(const std::string& source, std::string& failedPath, std::string& cause) {
  if (LocalCopyPath.empty()) {
    RemoveStaleLocalCopies();
    LocalCopyPath = ClaimLocalCopyName();
    fs::RemoveOnSignal(kCopySlot, fs::Join(fs::CurrentDir(), LocalCopyPath));
    fs::RemoveOnSignal(kFreshSlot, fs::Join(fs::CurrentDir(), FreshCopyPath()));
  }
  const std::string fresh = FreshCopyPath();
  CopiedFrom.clear();
  std::int64_t version = 0;
  try {
    if (!Shared || Shared->Path() != source) Shared = store::Source::Open(source);
    version = Shared->CopyTo(fresh);
  } catch (const store::Error& e) {
    Shared.reset();
    fs::DeleteFile(fresh);
    failedPath = e.path == fresh ? LocalCopyPath : e.path;
    cause = e.description;
    return false;
  }
  // The copy is this user's own, and marked as this run's once in place.
  if (!fs::MakeOwnerOnly(fresh, &cause) || !fs::RenameFile(fresh, LocalCopyPath, &cause)) {
    fs::DeleteFile(fresh);
    failedPath = LocalCopyPath;
    return false;
  }
  LocalCopyMark = fs::InUseMark::Take(LocalCopyPath);
  CopiedFrom = source;
  CopiedVersion = version;
  try {
    ReportTable = store::Table::Open(LocalCopyPath, PrDataTable(), store::Access::Scratch);
    ReportTable->SetIndex(ReportOrder);
  } catch (const store::Error& e) {
    ReportTable.reset();
    failedPath = LocalCopyPath;
    cause = e.description;
    return false;
  }
  return true;
}

}  // namespace

bool PrepareLocalCopy(const std::string& projectDb) {
  std::string path, cause;
  PreparedFrom = TryRemakeLocalCopy(projectDb, path, cause) ? projectDb : "";
  return !PreparedFrom.empty();
}

void RemakeLocalCopy() {
  if (ReportTable && !PreparedFrom.empty() && PreparedFrom == ProjectDbPath) {
    PreparedFrom.clear();
    ReportTable->SetIndex(ReportOrder);
    return;
  }
  PreparedFrom.clear();
  for (std::string path, cause; !TryRemakeLocalCopy(ProjectDbPath, path, cause);) {
    if (ShowFileError("Can't access file ", path, cause, ui::Buttons::AbortRetryIgnore) !=
        ui::Answer::Retry) {
      ui::EndProgram(1);
    }
  }
}

bool RemakeLocalCopyAfterSave() {
  std::string path, cause;
  if (TryRemakeLocalCopy(ProjectDbPath, path, cause)) return true;
  ShowFileError(
      "The report was saved, but this workstation's copy of the project database could not be "
      "made anew in file ",
      path, cause);
  return false;
}

SharedReports OpenSharedReports() {
  SharedReports shared;
  if (ReportTable && Shared && CopiedFrom == ProjectDbPath) {
    shared.table = Shared->OpenTable(PrDataTable());
    shared.onCopySource = true;
  } else {
    shared.table = store::Table::Open(ProjectDbPath, PrDataTable(), store::Access::ReadWrite);
  }
  return shared;
}

bool NobodyElseCommitted(const SharedReports& shared) {
  return shared.onCopySource && CopyIsCurrent();
}

bool SaveRowInLocalCopy(const PrRecord& saved) {
  try {
    ReportTable->SetIndex("IdxNumber");
    ReportTable->Write([&] {
      if (ReportTable->Seek(std::int64_t{saved.Number})) {
        ReportTable->Update(RowOf(saved));
      } else {
        ReportTable->Insert(RowOf(saved));
      }
    });
    ReportTable->SetIndex(ReportOrder);
    return true;
  } catch (const store::Error&) {
    CopiedFrom.clear();  // the next refresh copies
    return false;
  }
}

void SetReportOrder(std::string_view indexName) {
  ReportOrder = indexName;
  if (ReportTable) ReportTable->SetIndex(ReportOrder);
}

void CloseLocalCopy() {
  ReportTable.reset();
  Shared.reset();
  CopiedFrom.clear();
  if (LocalCopyPath.empty()) return;
  fs::DeleteFile(LocalCopyPath);
  LocalCopyMark.reset();
  LocalCopyPath.clear();
  fs::RemoveOnSignal(kCopySlot, "");
  fs::RemoveOnSignal(kFreshSlot, "");
}

namespace {

// The copy in place is the shared database as it stands: nobody has
// committed since it was made.
bool CopyIsCurrent() {
  if (!ReportTable || !Shared || CopiedFrom != ProjectDbPath) return false;
  try {
    return Shared->Version() == CopiedVersion;
  } catch (const store::Error&) {
    return false;  // the copy then tells why
  }
}

}  // namespace

bool RefreshLocalDatabase() {
  ShowStatus("Refreshing local database");
  const int number = ProblemRecord.Number;
  if (!CopyIsCurrent()) RemakeLocalCopy();
  ReportTable->SetIndex("IdxNumber");
  const bool found = ReportTable->Seek(std::int64_t{number});
  if (found) ReadCurrentReport();
  ReportTable->SetIndex(ReportOrder);
  ShowStatus("");
  if (!found) {
    ui::MsgBox("Problem report " + NumberText(number) +
               " is no longer in the project database, which may have been restored or "
               "damaged.\r\nThe list is shown again.");
    return false;
  }
  RecordToForm();
  return true;
}

SharedReport CompareWithShared(const PrRecord& seen) {
  if (CopyIsCurrent()) return SharedReport::Unchanged;
  try {
    auto shared = store::Table::Open(ProjectDbPath, PrDataTable(), store::Access::ReadOnly);
    shared->SetIndex("IdxNumber");
    if (!shared->Seek(std::int64_t{seen.Number})) return SharedReport::Changed;
    return shared->Read().values == RowOf(seen).values ? SharedReport::Unchanged
                                                       : SharedReport::Changed;
  } catch (const store::Error& e) {
    ShowFileError("Can't read file ", e.path, e.description);
    return SharedReport::Unreadable;
  }
}

bool LockReport() {
  ReportLock = fs::EditLock::Take(ReportTextPath(ProblemRecord.Number));
  if (ReportLock) return true;
  ui::MsgBox("Problem report " + NumberText(ProblemRecord.Number) +
             " is being modified by another user.");
  return false;
}

void ClearReportForm() {
  ProbRptForm& f = frmProbRpt;
  for (ui::Control* field :
       {&f.txtTitle, &f.txtPriority, &f.txtDetect, &f.txtProbType, &f.txtOriginator, &f.txtOrigDate,
        &f.txtInvestigator, &f.txtResolver, &f.txtVerifier, &f.txtInvDate, &f.txtResDate,
        &f.txtVerDate, &f.txtCloser, &f.txtCloseDate, &frmEditWin.txtInfo}) {
    field->SetText("");
  }
  for (ui::Control& hours : f.txtHours) hours.SetText("");
  f.chkAttachment.SetValue(0);
  f.chkNotify.SetValue(0);
  ReportTexts = ReportTextSet{};
}

std::string ReadTemplate(const std::string& name) {
  const std::string path = fs::Join(ProjectDirOf(CurrentProject), name);
  if (fs::KindOf(path) == fs::PathKind::Missing) return "";
  std::vector<std::string> lines;
  std::string cause;
  if (!fs::ReadLines(path, lines, &cause)) {
    ShowFileError("Can't open file ", path, cause, ui::Buttons::Ok, "");
    return "";
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

bool ReportLocked() {
  return ReportLock != nullptr;
}

void ReleaseReportLock() {
  ReportLock.reset();
}

// Plain pointers, constant-initialized, so a window's constructor in another
// file may set them whatever the order of construction.
void (*ShowEditMenus)() = nullptr;
void (*HideProblemList)() = nullptr;

void EnterEditMode() {
  if (ShowEditMenus != nullptr) ShowEditMenus();
  frmEditWin.txtInfo.foreColor = ui::color::Black;
  if (HideProblemList != nullptr) HideProblemList();
  ui::Show(frmEditWin);
  ui::Show(frmProbRpt);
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
  PreparedFrom.clear();
  ReportOrder = "IdxNumber";
}
