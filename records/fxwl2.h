// FXWL2: the local copy of the project database and the report table opened
// on it, the edit lock of the report being changed, and the placing of the
// windows for an edit.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/tablestore.h"
#include "records/fxwl.h"
#include "records/pending.h"

// The report table: PR_Data of this workstation's local copy, open while a
// project is current. The problem list walks it; its current row is the
// current report.
extern std::unique_ptr<store::Table> ReportTable;
extern std::string LocalCopyPath;  // "db" + hhmmss + ".tmp", chosen once per run

// Brings the local copy to the shared project database as it stands and opens
// the report table on it, in the order last set: a copy of the same database
// takes the rows changed since (as before a command); any other is copied
// over whole. The copy is made beside
// the old one and then put in its place, so a failed copy leaves the old one
// whole. Nothing goes on without a copy: a failure shows the file that failed
// with its cause, and Retry copies again while Abort and Ignore end the
// program.
void RemakeLocalCopy();
// Makes the local copy of a project's database ahead of its use, without a
// word: the start-up prepares it so while the password is checked. The next
// RemakeLocalCopy of that same database opens the list on it instead of
// copying again. false when it could not be made; RemakeLocalCopy then copies
// as ever, and tells why when it fails again.
bool PrepareLocalCopy(const std::string& projectDb);
// The tables of the shared project database a save writes, on one
// connection: the connection the copy was made from while the local copy is
// of the current project (so a refresh can tell whether anybody else
// committed since), else a connection of their own. Throws store::Error.
ProjectTables OpenSharedProjectTables();
// After a save, which stands whatever becomes of the copy: the copy takes
// the changed rows, or is made anew; a failure is told with the file and its
// cause, and the old copy serves until the next refresh. false when the copy
// was not brought up to date.
bool BringLocalCopyUpToDate();
// The texts a save of a report committed but has not yet written to its
// text file, as the file's lines; false when no save of it is pending.
bool PendingTextLines(int number, std::vector<std::string>& lines);
// Completes the saves other workstations committed and left pending (killed,
// or failed and cancelled), for each report whose edit lock is free; what
// cannot be completed now waits for the next refresh. Nothing while the
// project is read-only.
void CompletePendingSaves();

// The index the report table is walked in; kept when the copy is made anew.
void SetReportOrder(std::string_view indexName);
// Closes the report table and deletes the local copy, on every way out of
// the program: Exit, the end after a failure, and a signal (the copy is
// registered for removal then). A copy left by a killed run is removed by the
// next start in the same folder, unless a living run marks it as its own.
void CloseLocalCopy();

// Brings the local copy up to date (by the changed rows while the change
// sequence can tell them, else whole), completes the saves left pending, and
// reads the current report again by its number, so that a command sees what
// other workstations saved; the data form shows the report as read. When the number is no longer in
// the copy (the program deletes no report: the database was restored or damaged) the user is told
// and false is returned: the caller shows the list again.
bool RefreshLocalDatabase();

// Whether another workstation has saved the current report since it was
// read as `seen` (by RefreshLocalDatabase): asked once the lock is held, when
// nobody else can save it any more. Unchanged costs a look at the shared
// database's change counter while nobody has committed; otherwise the row is
// read from the shared database and compared whole: StatusChanged when its
// state differs (or the report is gone), Changed when only other columns do.
// Unreadable after the failure was told.
enum class SharedReport { Unchanged, StatusChanged, Changed, Unreadable };
SharedReport CompareWithShared(const PrRecord& seen);

// The lock held on the current report's text file while a command changes
// the report; empty when none is held.
extern std::unique_ptr<fs::EditLock> ReportLock;
// Takes the edit lock of the current report (its text file, made when
// missing). false after "Problem report NNNN is being modified by another
// user." when another workstation holds it, or after the file and the cause
// when the file cannot be opened or locked (permissions, a link in its
// place).
bool LockReport();
// A lock is held for the current report.
bool ReportLocked();
// Before the save of a report's edit: a lock whose hold was lost meanwhile (a
// server home's session cut, the server restarted) is taken again, and the
// report must still be as it was when the lock was first taken; otherwise
// false, told, and the edit stays as it is (Save again asks anew). true at
// once while the lock holds.
bool KeepReportLock();
// Releases the edit lock by closing its file.
void ReleaseReportLock();

// Empties the data form's report fields, its check boxes, the text window and
// the four texts; the project, the number and the state are the caller's.
void ClearReportForm();

// A template of the current project ("DES.TEM", "INV.TEM", "RES.TEM",
// "VER.TEM"): every line followed by CR LF, the last one too; "" when there
// is no such file.
std::string ReadTemplate(const std::string& name);

// Puts the windows into edit mode once a command has set up its edit: the
// menu bar offers Save, Edit, Window and Cancel, the text takes its editing
// colour, the list gives way to the text window and the data form over it.
void EnterEditMode();
// What edit mode asks of the windows above: the main window hands in the
// switch of its menu bar, the list window its hiding. Either may be unset (a
// test of the records alone).
extern void (*ShowEditMenus)();
extern void (*HideProblemList)();

// The text window below the data form, filling the desktop's other rows.
void TileTextWindow();
// The text window over the whole desktop.
void MaximizeTextWindow();

// Releases the lock, closes the copy and forgets its name and the order, as
// at program start.
void ResetLocalCopy();

// Whether the current project may be written. At the opening of a project the
// file system of its folder is asked whether its locks reach the other
// workstations; where they do not (a FUSE mount such as sshfs), the project
// is kept read-only, said plainly once, unless FXWL_TRUST_LOCKS is 1 (set by
// an administrator who knows the locks of that share are shared).
void CheckSharedLocks();
// true when the project may be written; otherwise tells why and gives false.
// Every command that writes asks first.
bool WritesAllowed();
// Why the project is read-only; empty when it may be written.
const std::string& ReadOnlyReason();
