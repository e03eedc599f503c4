// The local copy of the project database, the edit lock and the placing of
// the text window.
//
// The local copy is private to this workstation and disposable: it is made
// from the shared database when the list opens and brought up to date before
// each command and after each save, and deleted at Exit.
//
// Bringing it up to date costs what changed. Every save commits, with its
// row, a change row: its place in the change sequence and the database's
// change counter before that commit. The copy remembers the counter and the
// last sequence number it holds. A refresh reads, in one read of the shared
// database, the counter now and the change rows after the copy's; when they
// run on without a gap, counter by counter up to the counter now (the rows
// of one write sharing its counter), every commit since the copy was a save,
// and the copy takes just the rows of the numbers they name (report rows,
// pending records, change rows). Otherwise (a writer that keeps no sequence,
// such as a setup dialog or a tool, a restore, a damaged table, a copy older
// than the kept changes) the copy is made whole. A database replaced under
// the workstation (another file at its path) is opened anew and copied whole.
#include "records/fxwl2.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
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
std::uint32_t CopiedCounter = 0;  // the shared database's change counter the copy holds
std::int32_t CopiedSeq = 0;       // the last change row the copy holds
bool CopyIsCurrent();
bool CatchUpLocalCopy();

// The copy's own pending records and change rows, beside the report table.
std::unique_ptr<store::Table> PendingCopy, ChangesCopy;

// The shared database's tables a refresh reads, on the source's connection,
// kept from one refresh to the next (opening them costs more than the reads
// of a few changes). They are read only inside the source's read, which
// ends every read it began, so they hold no lock between refreshes. Gone
// with every whole copy and every new source.
std::optional<ProjectTables> RefreshTables;

// Why the current project is read-only; empty while it may be written. The
// folder it was decided for, so the list opening again asks nothing.
std::string ReadOnly;
std::string LocksCheckedFor;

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
    // A name another run let go of meanwhile is tried again; one that cannot
    // be made while nothing has it means the folder refuses new files.
    for (int tries = 0; tries < 2; ++tries) {
      if (auto mark = fs::InUseMark::Create(name)) {
        LocalCopyMark = std::move(mark);
        return name;
      }
      if (fs::KindOf(name) != fs::PathKind::Missing) break;
      if (tries == 1) return CopyNameAt(start);
    }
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

// Whether the locks of a folder reach the other workstations, or an
// administrator said they do (FXWL_TRUST_LOCKS=1); otherwise the file system
// in fileSystem.
bool LocksTrusted(const std::string& dir, std::string* fileSystem) {
  if (fs::LocksReachOtherClients(dir, fileSystem)) return true;
  return fs::Env("FXWL_TRUST_LOCKS") == std::optional<std::string>("1");
}

// Makes the pending records and change rows in a shared database that has
// none yet, so that copies hold them from the start. A database that may not
// be written keeps without: its copies are then always made whole.
void EnsureSharedTables() {
  const std::string& path = Shared->Path();
  if (!ReadOnly.empty() || !LocksTrusted(path.substr(0, path.rfind('/')), nullptr)) return;
  try {
    Shared->OpenTable(PendingTable());
    Shared->OpenTable(ChangesTable());
  } catch (const store::Error&) {
  }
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
  RefreshTables.reset();
  store::Source::Copy copied;
  try {
    if (!Shared || Shared->Path() != source || !Shared->StillAtPath()) {
      Shared = store::Source::Open(source);
    }
    EnsureSharedTables();
    copied = Shared->CopyTo(fresh, {&PrDataTable(), &PendingTable(), &ChangesTable()});
  } catch (const store::Error& e) {
    Shared.reset();
    fs::DeleteFile(fresh);
    failedPath = e.path == fresh ? LocalCopyPath : e.path;
    cause = e.description;
    return false;
  }
  // The copy is this user's own, and marked as this run's before it takes
  // the copy's name, so no other run in this folder takes it for a copy left
  // by a killed run.
  std::unique_ptr<fs::InUseMark> mark;
  if (!fs::MakeOwnerOnly(fresh, &cause) || !(mark = fs::InUseMark::Take(fresh, &cause)) ||
      !fs::RenameFile(fresh, LocalCopyPath, &cause)) {
    fs::DeleteFile(fresh);
    failedPath = LocalCopyPath;
    return false;
  }
  LocalCopyMark = std::move(mark);
  try {
    ReportTable = store::Table::Open(LocalCopyPath, PrDataTable(), store::Access::Scratch);
    ReportTable->SetIndex(ReportOrder);
    PendingCopy = store::Table::OpenBeside(*ReportTable, PendingTable());
    ChangesCopy = store::Table::OpenBeside(*ReportTable, ChangesTable());
    CopiedSeq = LastChange(*ChangesCopy);
    CopiedCounter = copied.counter;
  } catch (const store::Error& e) {
    ReportTable.reset();
    PendingCopy.reset();
    ChangesCopy.reset();
    failedPath = LocalCopyPath;
    cause = e.description;
    return false;
  }
  CopiedFrom = source;
  CopiedVersion = copied.version;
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
  // A copy of this database already held takes what changed since, as before
  // a command: the list opening again costs no whole copy.
  if (CopyIsCurrent() || CatchUpLocalCopy()) {
    ReportTable->SetIndex(ReportOrder);
    return;
  }
  for (std::string path, cause; !TryRemakeLocalCopy(ProjectDbPath, path, cause);) {
    if (ShowFileError("Can't access file ", path, cause, ui::Buttons::AbortRetryIgnore) !=
        ui::Answer::Retry) {
      ui::EndProgram(1);
    }
  }
}

namespace {

bool RemakeLocalCopyAfterSave() {
  std::string path, cause;
  if (TryRemakeLocalCopy(ProjectDbPath, path, cause)) return true;
  ShowFileError(
      "The report was saved, but this workstation's copy of the project database could not be "
      "made anew in file ",
      path, cause);
  return false;
}

// What a refresh reads of the shared database: the counter now, the change
// rows after the copy's, and the rows and pending records of their numbers.
struct SharedChanges {
  std::uint32_t counter = 0;
  std::int64_t version = 0;
  bool told = true;  // the change rows name every commit since the copy
  std::vector<ChangeRow> changes;
  std::vector<std::pair<int, std::optional<store::Row>>> reports;
  std::vector<std::pair<int, std::optional<PendingRow>>> pending;
};

void ReadSharedChanges(ProjectTables& t, SharedChanges& read) {
  read.counter = Shared->ChangeCounter();
  read.version = Shared->Version();
  if (read.counter == CopiedCounter) return;
  t.changes->SetIndex("IdxChangeSeq");
  t.changes->SetFilter(store::AtLeast("Seq", std::int64_t{CopiedSeq + 1}));
  std::uint32_t expected = CopiedCounter;
  std::int32_t seq = CopiedSeq;
  for (t.changes->MoveFirst(); !t.changes->AtEOF(); t.changes->MoveNext()) {
    ChangeRow change;
    store::ReadRow(kChangeColumns, t.changes->Read(), change);
    // The rows of one write (an import names many reports) share its counter.
    const auto counter = static_cast<std::uint32_t>(change.Counter);
    const bool sameWrite = !read.changes.empty() && counter + 1 == expected &&
                           static_cast<std::uint32_t>(read.changes.back().Counter) == counter;
    if (change.Seq != seq + 1 || (counter != expected && !sameWrite)) {
      read.told = false;
      return;
    }
    seq = change.Seq;
    if (!sameWrite) ++expected;
    read.changes.push_back(change);
  }
  read.told = expected == read.counter;
  if (!read.told) return;
  std::set<int> numbers;
  for (const ChangeRow& change : read.changes) numbers.insert(change.Number);
  t.reports->SetIndex("IdxNumber");
  for (const int number : numbers) {
    std::optional<store::Row> row;
    if (t.reports->Seek(std::int64_t{number})) row = t.reports->Read();
    read.reports.emplace_back(number, std::move(row));
    read.pending.emplace_back(number, FindPending(*t.pending, number));
  }
}

// The copy takes the rows read, in one write of its own connection.
void ApplyToCopy(const SharedChanges& read) {
  ReportTable->SetIndex("IdxNumber");
  ReportTable->Write([&] {
    for (const auto& [number, row] : read.reports) {
      if (ReportTable->Seek(std::int64_t{number})) {
        if (row) {
          ReportTable->Update(*row);
        } else {
          ReportTable->Delete();
        }
      } else if (row) {
        ReportTable->Insert(*row);
      }
    }
    for (const auto& [number, record] : read.pending) {
      const bool held = FindPending(*PendingCopy, number).has_value();
      if (record && held) {
        PendingCopy->Update(store::RowOf(kPendingColumns, *record));
      } else if (record) {
        PendingCopy->Insert(store::RowOf(kPendingColumns, *record));
      } else if (held) {
        PendingCopy->Delete();
      }
    }
    for (const ChangeRow& change : read.changes) {
      ChangesCopy->Insert(store::RowOf(kChangeColumns, change));
    }
    // The same oldest rows go as in the shared database.
    ChangesCopy->SetFilter(
        store::AtMost("Seq", std::int64_t{read.changes.back().Seq - kKeptChanges}));
    for (ChangesCopy->MoveFirst(); !ChangesCopy->AtEOF();) ChangesCopy->Delete();
    ChangesCopy->SetFilter({});
  });
  ReportTable->SetIndex(ReportOrder);
}

// Brings the copy up to date by the rows the change sequence names; false
// when it cannot tell them (the copy is then to be made whole).
bool CatchUpLocalCopy() {
  if (!ReportTable || !PendingCopy || !ChangesCopy || !Shared || CopiedFrom != ProjectDbPath) {
    return false;
  }
  SharedChanges read;
  try {
    if (!Shared->StillAtPath()) return false;
    if (!RefreshTables) RefreshTables = OpenSharedProjectTables();
    Shared->Read([&] { ReadSharedChanges(*RefreshTables, read); });
  } catch (const store::Error&) {
    RefreshTables.reset();
    return false;
  }
  if (!read.told) return false;
  if (!read.changes.empty()) {
    try {
      ApplyToCopy(read);
    } catch (const store::Error&) {
      CopiedFrom.clear();  // half taken: the next refresh copies whole
      return false;
    }
    CopiedSeq = read.changes.back().Seq;
  }
  CopiedCounter = read.counter;
  CopiedVersion = read.version;
  return true;
}

// After this workstation's own commits, which the source's version does not
// show: the copy takes them, or is made whole without a word (a failure
// leaves the copy marked, and the next refresh copies and tells).
void FollowOwnCommits() {
  if (CatchUpLocalCopy()) return;
  std::string path, cause;
  TryRemakeLocalCopy(ProjectDbPath, path, cause);
}

}  // namespace

ProjectTables OpenSharedProjectTables() {
  std::unique_ptr<store::Source> own;
  store::Source* source = Shared.get();
  // A database replaced under the workstation (a restore) is written where
  // it now is, and a thing planted in its place is named by the open.
  if (!ReportTable || !Shared || CopiedFrom != ProjectDbPath || !Shared->StillAtPath()) {
    own = store::Source::Open(ProjectDbPath);
    source = own.get();
  }
  // The tables keep the connection open after the source goes.
  return ProjectTables{source->OpenTable(PrDataTable()), source->OpenTable(PendingTable()),
                       source->OpenTable(ChangesTable())};
}

bool BringLocalCopyUpToDate() {
  return CatchUpLocalCopy() || RemakeLocalCopyAfterSave();
}

bool PendingTextLines(int number, std::vector<std::string>& lines) {
  if (!PendingCopy) return false;
  try {
    const std::optional<PendingRow> record = FindPending(*PendingCopy, number);
    if (!record) return false;
    lines = TextFileLines(record->Texts);
    return true;
  } catch (const store::Error&) {
    return false;
  }
}

void CompletePendingSaves() {
  if (!ReadOnly.empty() || !PendingCopy) return;
  std::vector<int> numbers;
  try {
    PendingCopy->SetIndex("IdxPendingNumber");
    for (PendingCopy->MoveFirst(); !PendingCopy->AtEOF(); PendingCopy->MoveNext()) {
      numbers.push_back(static_cast<int>(PendingCopy->Read().Int(0)));
    }
  } catch (const store::Error&) {
    return;
  }
  if (numbers.empty()) return;
  bool completed = false;
  try {
    ProjectTables t = OpenSharedProjectTables();
    for (const int number : numbers) {
      const std::string path = ReportTextPath(number);
      if (ReportLock && ReportLock->Path() == path) continue;  // this workstation's own edit
      std::unique_ptr<fs::EditLock> lock = fs::EditLock::Take(path);
      if (!lock) continue;  // its saver is still at it, or it waits for a later refresh
      CompletePending(t, lock, number, false);
      completed = true;
    }
  } catch (const store::Error&) {
  }
  if (completed) FollowOwnCommits();
}

void SetReportOrder(std::string_view indexName) {
  ReportOrder = indexName;
  if (ReportTable) ReportTable->SetIndex(ReportOrder);
}

void CloseLocalCopy() {
  RefreshTables.reset();
  ReportTable.reset();
  PendingCopy.reset();
  ChangesCopy.reset();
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
    return Shared->Version() == CopiedVersion && Shared->StillAtPath();
  } catch (const store::Error&) {
    return false;  // the copy then tells why
  }
}

}  // namespace

bool RefreshLocalDatabase() {
  ShowStatus("Refreshing local database");
  const int number = ProblemRecord.Number;
  // A file system whose locks stay local may also serve a file it holds open
  // from a stale cache (sshfs): a read-only project is opened anew each time.
  if (!ReadOnly.empty()) {
    RefreshTables.reset();
    Shared.reset();
  }
  if (!CopyIsCurrent() && !CatchUpLocalCopy()) RemakeLocalCopy();
  CompletePendingSaves();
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
    if (!shared->Seek(std::int64_t{seen.Number})) return SharedReport::StatusChanged;
    const PrRecord now = RecordOf(shared->Read());
    if (RowOf(now).values == RowOf(seen).values) return SharedReport::Unchanged;
    return now.Status != seen.Status ? SharedReport::StatusChanged : SharedReport::Changed;
  } catch (const store::Error& e) {
    ShowFileError("Can't read file ", e.path, e.description);
    return SharedReport::Unreadable;
  }
}

namespace {

// The report as it was when its lock was taken, and whether the edit's lock
// was lost and could not be kept since.
PrRecord LockedAsRead;
bool LockLost = false;

}  // namespace

bool LockReport() {
  const std::string path = ReportTextPath(ProblemRecord.Number);
  std::string cause;
  bool elsewhere = false;
  ReportLock = fs::EditLock::Take(path, &cause, &elsewhere);
  if (ReportLock) {
    LockedAsRead = ProblemRecord;
    LockLost = false;
    return true;
  }
  if (elsewhere) {
    ui::MsgBox("Problem report " + NumberText(ProblemRecord.Number) +
               " is being modified by another user.");
  } else {
    ShowFileError("Problem report " + NumberText(ProblemRecord.Number) +
                      " cannot be locked for editing in file ",
                  path, cause);
  }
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

bool KeepReportLock() {
  if (ReportLock ? ReportLock->Valid() : !LockLost) return true;
  const PrRecord edited = ProblemRecord;
  const PrRecord asRead = LockedAsRead;
  ProblemRecord.Number = asRead.Number;
  const bool locked = LockReport();
  ProblemRecord = edited;
  LockedAsRead = asRead;
  LockLost = !locked;
  if (!locked) return false;
  // Whoever held it meanwhile may have saved the report.
  switch (CompareWithShared(asRead)) {
    case SharedReport::Unchanged:
      return true;
    case SharedReport::StatusChanged:
    case SharedReport::Changed:
      ui::MsgBox("Problem report " + NumberText(asRead.Number) +
                 " has been changed by another user.");
      break;
    case SharedReport::Unreadable:
      break;
  }
  ReleaseReportLock();
  LockLost = true;
  return false;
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

void CheckSharedLocks() {
  const std::string dir = ProjectDirOf(CurrentProject);
  if (dir == LocksCheckedFor) return;
  LocksCheckedFor = dir;
  ReadOnly.clear();
  std::string fileSystem;
  if (LocksTrusted(dir, &fileSystem)) return;
  ReadOnly = "its folder " + dir + " is on " + fileSystem +
             ", whose file locks do not reach the other workstations";
  ui::MsgBox("The project " + CurrentProject + " is open for reading only: " + ReadOnly +
             ", so two workstations could change one report at once and damage the "
             "project.\r\nBrowsing, viewing and printing work. Where every workstation shares "
             "the locks of this folder, the administrator may set FXWL_TRUST_LOCKS=1.");
}

bool WritesAllowed() {
  if (ReadOnly.empty()) return true;
  ui::MsgBox("The project " + CurrentProject + " is open for reading only: " + ReadOnly + ".");
  return false;
}

const std::string& ReadOnlyReason() {
  return ReadOnly;
}

void ResetLocalCopy() {
  ReleaseReportLock();
  CloseLocalCopy();
  ReadOnly.clear();
  LocksCheckedFor.clear();
  PreparedFrom.clear();
  ReportOrder = "IdxNumber";
}
