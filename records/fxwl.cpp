// The report record, its table and its text file.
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

void InsertNewReport(store::Table& shared, PrRecord& record) {
  const long count = shared.RecordCount();
  if (count >= kMaxReports) {
    throw store::Error(shared.Path(), "The project already holds " + std::to_string(kMaxReports) +
                                          " problem reports, the most it can hold.");
  }
  record.Number = static_cast<std::int16_t>(count + 1);
  shared.Insert(RowOf(record));
}

// A report that Originate has not yet numbered is inserted; once numbered, a
// retried save updates that same row, so it never creates a second report.
bool WriteReport() {
  const bool insert = CurrentAction == Action::Originate && ProblemRecord.Number <= 0;
  PrRecord record = ProblemRecord;
  try {
    auto shared = store::Table::Open(ProjectDbPath, PrDataTable(), store::Access::ReadWrite);
    shared->SetIndex("IdxNumber");
    shared->Write([&] {
      if (insert) {
        InsertNewReport(*shared, record);
      } else {
        if (!shared->Seek(std::int64_t{record.Number})) {
          throw store::Error(ProjectDbPath, "The report is not in the file.");
        }
        shared->Update(RowOf(record));
      }
    });
  } catch (const store::Error& e) {
    const std::string which =
        insert ? "The new problem report" : "Problem report " + NumberText(record.Number);
    ShowFileError(which + " could not be saved to file ", ProjectDbPath, e.description);
    return false;
  }
  ProblemRecord.Number = record.Number;
  RemakeLocalCopy();
  return true;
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
  const std::string path = fs::Join(ProjectDirOf(CurrentProject), "transact.log");
  std::string error;
  const std::string line = LogLine(ProblemRecord.Number, CurrentAction, CurrentUser, fs::Now());
  if (fs::AppendLine(path, line, &error)) return true;
  ShowFileError("The change was saved, but it could not be added to the transaction log ", path,
                error);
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
  const std::string path = ReportTextPath(ProblemRecord.Number);
  const std::string content = FormatReportTexts(ReportTexts);
  std::string error;
  bool written = false;
  if (ReportLock && ReportLock->Path() == path) {
    written = ReportLock->Replace(content, &error);
  } else if (auto lock = fs::EditLock::Take(path, &error)) {
    written = lock->Replace(content, &error);
  }
  if (!written) {
    ShowFileError("The texts of problem report " + NumberText(ProblemRecord.Number) +
                      " could not be saved to file ",
                  path, error);
  }
  return written;
}

void ResetReport() {
  ProblemRecord = PrRecord{};
  ReportTexts = ReportTextSet{};
}
