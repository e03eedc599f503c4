// The report record, its table, its text file and the save.
//
// A report is one PR_Data row; browsing reads the report table (the local
// copy), saving writes the shared table and makes the local copy anew.
// Numbers are dense from 1: no command deletes a report, so the next number is
// the count of rows plus one, counted inside the insert's write transaction.
//
// The text file holds four sections, each its marker line and its text:
//   $DESCRIPTION:  $INVESTIGATION:  $RESOLUTION:  $VERIFICATION:
// with CR LF line ends. It is rewritten whole through the edit lock, so a
// reader or a crash sees the old texts or the new ones, never a mixture.
//
// The save (WriteReport) writes a report's row, its texts and its log line,
// in this order:
//   1. In one write transaction of the shared database, so that no other
//      workstation writes between the steps:
//      a. a new report is numbered;
//      b. a new report's text file is written whole;
//      c. the log line is appended;
//      d. the row is inserted or updated, and the transaction commits.
//   2. An existing report's text file is replaced whole, under its edit lock.
//   3. This workstation's local copy is made anew.
// What a crash (kill -9) at any moment leaves:
//   - before 1d commits: at most a log line for a save that did not commit,
//     and for a new report a text file under a number no row holds yet (the
//     next new report takes the number and writes its own texts over it);
//   - between 1d and 2: an existing report's previous texts with its new row.
//   A committed row always has a whole text file and its log line.
// A failure of steps 1 and 2 is told once with its cause and undoes nothing;
// the user stays in the edit with every text, and Save again repeats what may
// be repeated (the row written, the texts replaced) and skips what may not: a
// new report is numbered once and the log line appended once. Step 3 is this
// workstation's own business: its failure is told, the save stands, and the
// old copy serves until the next refresh.
#include "records/fxwl.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/forms.h"
#include "platform/text.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "records/util.h"

PrRecord ProblemRecord;
ReportTextSet ReportTexts;

namespace {

constexpr const char* kDescriptionMarker = "$DESCRIPTION:";
constexpr const char* kInvestigationMarker = "$INVESTIGATION:";
constexpr const char* kResolutionMarker = "$RESOLUTION:";
constexpr const char* kVerificationMarker = "$VERIFICATION:";

void AppendLine(std::string& text, const std::string& line) {
  if (text.empty()) {
    text = line;
  } else {
    text += "\r\n";
    text += line;
  }
}

}  // namespace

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
}

namespace {

// The save under way, kept across a failed attempt so that Save again does
// what is missing and repeats nothing.
struct SaveProgress {
  int numbered = 0;  // the number the new report's committed row holds
  int logged = 0;    // the report whose log line this save has appended
};
SaveProgress Saving;

// A step of the save that failed, told by WriteReport once it is over.
struct StepFailure {
  std::string what, path, cause;
};

std::string LogPath() {
  return fs::Join(ProjectDirOf(CurrentProject), "transact.log");
}

// Writes the texts of a report whole; the cause when it fails. A report's own
// lock is used while held, else the file is locked for the write.
bool ReplaceTexts(int number, std::string& cause) {
  const std::string path = ReportTextPath(number);
  const std::string content = FormatReportTexts(ReportTexts);
  if (ReportLock && ReportLock->Path() == path) return ReportLock->Replace(content, &cause);
  auto lock = fs::EditLock::Take(path, &cause);
  return lock && lock->Replace(content, &cause);
}

std::string TextsFailure(int number) {
  return "The texts of problem report " + NumberText(number) + " could not be saved to file ";
}

// The number of a new report: the count of rows plus one, counted inside the
// write that inserts it.
std::int16_t NextNumber(store::Table& shared) {
  const long count = shared.RecordCount();
  if (count >= kMaxReports) {
    throw store::Error(shared.Path(), "The project already holds " + std::to_string(kMaxReports) +
                                          " problem reports, the most it can hold.");
  }
  return static_cast<std::int16_t>(count + 1);
}

// Steps 1a to 1d of the save, inside the shared table's write transaction.
void WriteRow(store::Table& shared, PrRecord& record, bool insert) {
  if (insert) {
    record.Number = NextNumber(shared);
    std::string cause;
    if (!ReplaceTexts(record.Number, cause)) {
      throw StepFailure{TextsFailure(record.Number), ReportTextPath(record.Number), cause};
    }
  } else if (!shared.Seek(std::int64_t{record.Number})) {
    throw store::Error(shared.Path(), "The report is not in the file.");
  }
  if (Saving.logged != record.Number) {
    std::string cause;
    const std::string line = LogLine(record.Number, CurrentAction, CurrentUser, fs::Now());
    if (!fs::AppendLine(LogPath(), line, &cause)) {
      throw StepFailure{"Problem report " + NumberText(record.Number) +
                            " was not saved: its line could not be added to the transaction log ",
                        LogPath(), cause};
    }
    Saving.logged = record.Number;
  }
  if (insert) {
    shared.Insert(RowOf(record));
  } else {
    shared.Update(RowOf(record));
  }
}

}  // namespace

void InsertNewReport(store::Table& shared, PrRecord& record) {
  record.Number = NextNumber(shared);
  shared.Insert(RowOf(record));
}

bool WriteReport() {
  const bool originate = CurrentAction == Action::Originate;
  const bool insert = originate && Saving.numbered == 0;
  PrRecord record = ProblemRecord;
  if (originate && !insert) record.Number = static_cast<std::int16_t>(Saving.numbered);
  try {
    auto shared = store::Table::Open(ProjectDbPath, PrDataTable(), store::Access::ReadWrite);
    shared->SetIndex("IdxNumber");
    shared->Write([&] { WriteRow(*shared, record, insert); });
  } catch (const store::Error& e) {
    const std::string which =
        insert ? "The new problem report" : "Problem report " + NumberText(record.Number);
    ShowFileError(which + " could not be saved to file ", ProjectDbPath, e.description);
    return false;
  } catch (const StepFailure& f) {
    ShowFileError(f.what, f.path, f.cause);
    return false;
  }
  if (insert) Saving.numbered = record.Number;
  ProblemRecord.Number = record.Number;
  if (!insert && !WriteReportTexts()) return false;
  RemakeLocalCopyAfterSave();
  return true;
}

void ForgetSaveProgress() {
  Saving = SaveProgress{};
}

// The data form's fields come with the form; until then the record is
// written as it stands.
void RecordToForm() {}
bool FormToRecord() {
  return WriteReport();
}
bool ValidateReportForm() {
  return true;
}

std::string LogLine(int number, Action action, const std::string& user, const fs::Clock& at) {
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", at.hour, at.minute, at.second);
  return LogDateText(at) + " " + time + "  PR " + NumberText(number) + " was " + LogVerb(action) +
         " by " + user + ".";
}

bool AppendLogLine() {
  std::string error;
  const std::string line = LogLine(ProblemRecord.Number, CurrentAction, CurrentUser, fs::Now());
  if (fs::AppendLine(LogPath(), line, &error)) return true;
  ShowFileError("The change was saved, but it could not be added to the transaction log ",
                LogPath(), error);
  return false;
}

std::string ReportTextPath(int number) {
  return fs::Join(ProjectDirOf(CurrentProject), NumberText(number) + ".PR");
}

std::string FormatReportTexts(const ReportTextSet& texts) {
  std::string content;
  for (const auto& [marker, body] : {std::pair{kDescriptionMarker, &texts.Description},
                                     std::pair{kInvestigationMarker, &texts.Investigation},
                                     std::pair{kResolutionMarker, &texts.Resolution},
                                     std::pair{kVerificationMarker, &texts.Verification}}) {
    content += marker;
    content += "\r\n";
    content += *body;
    content += "\r\n";
  }
  return content;
}

// Lines before the first Description marker are ignored; each marker ends the
// section before it, and no marker ends the Verification.
ReportTextSet ParseReportTexts(const std::vector<std::string>& lines) {
  ReportTextSet texts;
  std::string* section = nullptr;
  for (const std::string& line : lines) {
    if (section == nullptr) {
      if (line == kDescriptionMarker) section = &texts.Description;
    } else if (section == &texts.Description && line == kInvestigationMarker) {
      section = &texts.Investigation;
    } else if (section == &texts.Investigation && line == kResolutionMarker) {
      section = &texts.Resolution;
    } else if (section == &texts.Resolution && line == kVerificationMarker) {
      section = &texts.Verification;
    } else {
      AppendLine(*section, line);
    }
  }
  return texts;
}

void ReadReportTexts() {
  ReportTexts = {};
  const std::string path = ReportTextPath(ProblemRecord.Number);
  std::vector<std::string> lines;
  std::string error;
  if (!fs::ReadLines(path, lines, &error)) {
    ShowFileError("Can't open file ", path, error, ui::Buttons::Ok, "");
    return;
  }
  ReportTexts = ParseReportTexts(lines);
}

bool WriteReportTexts() {
  std::string cause;
  if (ReplaceTexts(ProblemRecord.Number, cause)) return true;
  ShowFileError(TextsFailure(ProblemRecord.Number), ReportTextPath(ProblemRecord.Number), cause);
  return false;
}

void ResetReport() {
  ProblemRecord = PrRecord{};
  ReportTexts = ReportTextSet{};
  ForgetSaveProgress();
}
