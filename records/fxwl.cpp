// The report record, its table and the save.
//
// A report is one PR_Data row; browsing reads the report table (the local
// copy), saving writes the shared table and makes the local copy anew.
// Numbers are dense from 1: no command deletes a report, so the next number is
// the count of rows plus one, counted inside the insert's write transaction.
// The text file is records/fxwl_texts.cpp's, the transaction log
// records/fxwl_log.cpp's, and the data form's fields records/fxwl_form.cpp's.
//
// The save (WriteReport) writes a report's row, its texts and its log line
// so that each report is at every moment wholly as before or wholly as saved:
//   1. One write transaction of the shared database, so that no other
//      workstation writes between the steps:
//      a. a new report is numbered: the count of rows plus one, or the
//         number after the highest when a lost row left that one taken;
//      b. the row is inserted or updated;
//      c. the pending record is written beside it: the texts, and the log
//         lines still owed (an earlier record's, then this save's line);
//      d. the change goes into the change sequence; the transaction commits.
//   2. With the report's edit lock (a new report's is taken now) the pending
//      record is completed: a text file of the new number left by no stored
//      report is moved aside; the text file is replaced whole; the lines the
//      log lacks are appended; the record is removed (in a write that adds a
//      change too).
//   3. This workstation's local copy takes the changed rows (the copy's own
//      rule, records/fxwl2.cpp).
// Invariants:
//   - no log line is written and no new text file made before the row it
//     belongs to has committed;
//   - a committed row whose texts or line are not yet written keeps its
//     pending record, and View and the printouts read the texts from it;
//   - whoever next meets a pending record whose report's edit lock is free
//     completes it: this save's Save again, any workstation's refresh, a
//     start-up. Completing is repeatable: the texts are written whole again
//     and a line the log already holds is not appended twice.
// So a crash (kill -9) at any moment leaves, once any workstation has run
// again, each report wholly as before (nothing committed) or wholly as saved
// with exactly one log line, and no pending record.
// A failure in step 1 is told once with its cause and undoes nothing; the
// user stays in the edit with every text, and Save again repeats it (a new
// report is numbered once). A failure in step 2 (a log busy beyond a few
// seconds, a folder that refuses writes) is told, the row stands with its
// pending record, the edit keeps the report's lock (a new report's too) so
// nobody else changes it meanwhile, and Save again writes the row and texts
// again and owes the log this save's line once; Cancel releases the lock,
// and the record is completed then or by the next workstation that meets it.
// Step 3 is this workstation's own business: its failure is told, the save
// stands, and the next refresh copies.
// Where the home keeps the texts and the log in its database (a server home),
// step 2 runs inside step 1's transaction, on its connection: the row, the
// texts, the line and the change commit together or not at all, the pending
// record is made and removed within it, and a failure of any part rolls all
// back and is told as a failed save (Save again repeats the whole).
#include "records/fxwl.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/files.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "records/pending.h"
#include "records/util.h"

PrRecord ProblemRecord;

const store::TableDef& PrDataTable() {
  static const store::TableDef def = store::DefineTable("PR_Data", kPrColumns,
                                                        {
                                                            {"IdxNumber", "Number", true},
                                                            {"IdxStatus", "Status", false},
                                                            {"IdxPriority", "Priority", false},
                                                            {"IdxTranDate", "TranDate", false},
                                                        });
  return def;
}

store::Row RowOf(const PrRecord& record) {
  return store::RowOf(kPrColumns, record);
}

void ReadRecord(const store::Row& row, PrRecord& record) {
  store::ReadRow(kPrColumns, row, record);
}

PrRecord RecordOf(const store::Row& row) {
  PrRecord record;
  ReadRecord(row, record);
  return record;
}

std::string NumberText(int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", number);
  return digits;
}

int CheckCurrentReport() {
  if (!ReportTable || ReportTable->AtBOF() || ReportTable->AtEOF()) {
    ui::MsgBox("Not a valid PR");
    return -1;
  }
  return 0;
}

void ReadCurrentReport() {
  ReadRecord(ReportTable->Read(), ProblemRecord);
}

void LoadCurrentReport() {
  ReadCurrentReport();
  RecordToForm();
}

namespace {

// The save under way, kept across a failed attempt so that Save again does
// what is missing and repeats nothing.
struct SaveProgress {
  int numbered = 0;           // the number the new report's committed row holds
  bool lineRecorded = false;  // this save's log line is committed with its pending record
};
SaveProgress Saving;

constexpr auto kNewLockWait = std::chrono::seconds(5);
constexpr auto kNewLockPoll = std::chrono::milliseconds(20);

// Steps 1a to 1d of the save, inside the shared database's write
// transaction. true when this save's line is the only one its pending record
// holds.
bool WriteRow(ProjectTables& t, PrRecord& record, bool insert, const std::string& texts) {
  if (insert) {
    record.Number = NextNumber(*t.reports);
    t.reports->Insert(RowOf(record));
  } else if (!t.reports->Seek(std::int64_t{record.Number})) {
    throw store::Error(t.reports->Path(), "The report is not in the file.");
  } else {
    t.reports->Update(RowOf(record));
  }
  std::optional<std::string> line;
  if (!Saving.lineRecorded) line = LogLine(record.Number, CurrentAction, CurrentUser, fs::Now());
  const bool onlyThisLine =
      RecordPending(t, record.Number, CurrentAction, texts, line, fs::SizeOf(TransactionLogPath()));
  RecordChange(t, record.Number);
  return onlyThisLine;
}

// The lock a new report's completion writes its text file under. Another
// workstation's refresh may hold it for a moment, completing the record
// itself; the record is then gone when the lock comes free.
std::unique_ptr<fs::EditLock> TakeNewReportLock(int number, std::string& cause) {
  const auto deadline = std::chrono::steady_clock::now() + kNewLockWait;
  for (;;) {
    bool elsewhere = false;
    auto lock = fs::EditLock::Take(ReportTextPath(number), &cause, &elsewhere);
    if (lock || !elsewhere || std::chrono::steady_clock::now() >= deadline) return lock;
    std::this_thread::sleep_for(kNewLockPoll);
  }
}

// Step 2 of the save, under the report's own lock or, for a new report, the
// lock taken for it. A new report whose save could not be completed keeps
// its lock as the edit's own until the edit ends, so no other workstation
// changes it before Save again.
std::optional<SaveFailure> CompleteSave(ProjectTables& t, int number, bool onlyThisLine,
                                        bool keepNewLock) {
  const std::string path = ReportTextPath(number);
  if (ReportLock && ReportLock->Path() == path) {
    return CompletePending(t, ReportLock, number, onlyThisLine);
  }
  std::string cause;
  std::unique_ptr<fs::EditLock> lock = TakeNewReportLock(number, cause);
  if (!lock) return SaveFailure{TextsSaveFailure(number), path, cause};
  std::optional<SaveFailure> failure = CompletePending(t, lock, number, onlyThisLine);
  if (failure && lock && keepNewLock) ReportLock = std::move(lock);
  return failure;
}

// A completion that failed inside the write, which then rolls back.
struct CompletionFailed {};

}  // namespace

std::int16_t NextNumber(store::Table& shared) {
  const long count = shared.RecordCount();
  const auto full = [&](const std::string& why) {
    return store::Error(shared.Path(), why + "The project already holds " +
                                           std::to_string(kMaxReports) +
                                           " problem reports, the most it can hold.");
  };
  if (count >= kMaxReports) throw full("");
  const std::int16_t next = static_cast<std::int16_t>(count + 1);
  shared.SetIndex("IdxNumber");
  if (!shared.Seek(std::int64_t{next})) return next;
  // A row was lost (the table is damaged or was edited by hand): the count
  // no longer gives a free number, so the number after the highest is used.
  shared.MoveLast();
  const long highest = shared.Read().Int(0);
  if (highest >= kMaxReports) {
    throw full("The table PR_Data is damaged: it holds " + std::to_string(count) +
               " reports, but number " + NumberText(next) + " is taken and no number after " +
               NumberText(static_cast<int>(highest)) + " is free. ");
  }
  return static_cast<std::int16_t>(highest + 1);
}

void InsertNewReport(store::Table& shared, PrRecord& record) {
  record.Number = NextNumber(shared);
  shared.Insert(RowOf(record));
}

namespace {

// One write of the shared report table, which opens it for the write; what
// fails in it (the table, or a completion the write makes and records in
// failure) is told as "WHICH could not be saved to file ...", and false.
bool WriteShared(std::optional<ProjectTables>& shared, const std::string& which,
                 const std::optional<SaveFailure>& failure, const std::function<void()>& write) {
  try {
    shared = OpenSharedProjectTables();
    shared->reports->SetIndex("IdxNumber");
    shared->reports->Write([&] {
      write();
      if (failure) throw CompletionFailed{};
    });
  } catch (const CompletionFailed&) {
    ShowFileError(which + " could not be saved to file ", failure->path, failure->cause);
    return false;
  } catch (const store::Error& e) {
    ShowFileError(which + " could not be saved to file ", e.path.empty() ? ProjectDbPath : e.path,
                  e.description);
    return false;
  }
  return true;
}

// After the write: the local copy takes it, and a completion that failed
// after the write (the text file or the log) is told.
bool EndSharedWrite(std::optional<ProjectTables>& shared,
                    const std::optional<SaveFailure>& failure) {
  shared.reset();
  BringLocalCopyUpToDate();
  if (!failure) return true;
  ShowFileError(failure->what, failure->path, failure->cause);
  return false;
}

}  // namespace

bool WriteReport() {
  const bool originate = CurrentAction == Action::Originate;
  const bool insert = originate && Saving.numbered == 0;
  PrRecord record = ProblemRecord;
  if (originate && !insert) record.Number = static_cast<std::int16_t>(Saving.numbered);
  if (!originate && !KeepReportLock()) return false;
  const std::string texts = FormatReportTexts(ReportTexts);
  // Where the texts and the log are kept in the database, step 2 runs inside
  // step 1's transaction: the save is one transaction, whole or absent, and
  // its pending record never outlives it.
  const bool oneTransaction = fs::WrittenWithTableWrites(TransactionLogPath());
  std::optional<ProjectTables> shared;
  bool onlyThisLine = false;
  std::optional<SaveFailure> failure;
  const std::string which =
      insert ? "The new problem report" : "Problem report " + NumberText(record.Number);
  const bool written = WriteShared(shared, which, failure, [&] {
    onlyThisLine = WriteRow(*shared, record, insert, texts);
    if (oneTransaction) failure = CompleteSave(*shared, record.Number, onlyThisLine, false);
  });
  if (!written) return false;
  if (insert) Saving.numbered = record.Number;
  Saving.lineRecorded = true;
  ProblemRecord.Number = record.Number;
  if (!oneTransaction) failure = CompleteSave(*shared, record.Number, onlyThisLine, true);
  // A copy that could not be brought up to date was told; the save stands.
  return EndSharedWrite(shared, failure);
}

bool WriteNewReports(std::vector<NewReport>& reports) {
  if (reports.empty()) return true;
  const bool oneTransaction = fs::WrittenWithTableWrites(TransactionLogPath());
  std::optional<ProjectTables> shared;
  std::optional<SaveFailure> failure;
  std::vector<int> numbers;
  numbers.reserve(reports.size());
  const auto complete = [&] {
    for (const NewReport& r : reports) {
      failure = CompleteSave(*shared, r.record.Number, false, false);
      if (failure) return;
    }
  };
  const bool written = WriteShared(shared, "The reports", failure, [&] {
    numbers.clear();
    std::int64_t logEnd = fs::SizeOf(TransactionLogPath());
    for (NewReport& r : reports) {
      InsertNewReport(*shared->reports, r.record);
      std::string lines;
      for (const LoggedStep& step : r.log) {
        lines += (lines.empty() ? "" : "\r\n") +
                 LogLine(r.record.Number, step.action, step.user, step.at);
      }
      // The reports' lines go into the log in their order, so each
      // report's are looked for only after the earlier ones'.
      RecordPending(*shared, r.record.Number, Action::Originate, FormatReportTexts(r.texts),
                    lines.empty() ? std::nullopt : std::optional<std::string>(lines), logEnd);
      if (!lines.empty()) logEnd += static_cast<std::int64_t>(lines.size()) + 2;
      numbers.push_back(r.record.Number);
    }
    RecordChanges(*shared, numbers);
    if (oneTransaction) complete();
  });
  if (!written) return false;
  if (!oneTransaction) failure = CompleteNewReports(*shared, numbers);
  return EndSharedWrite(shared, failure);
}

void ForgetSaveProgress() {
  Saving = SaveProgress{};
}

void ResetReport() {
  ProblemRecord = PrRecord{};
  ReportTexts = ReportTextSet{};
  ForgetSaveProgress();
}
