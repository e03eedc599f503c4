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

#include "list/pr_list.h"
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

std::int16_t Short(const store::Row& row, std::size_t column) {
  return static_cast<std::int16_t>(row.Int(column));
}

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
  using store::Type;
  static const store::TableDef def{"PR_Data",
                                   {
                                       {"Number", Type::Int16},
                                       {"Title", Type::Text, kTitleWidth},
                                       {"Priority", Type::Int16},
                                       {"Status", Type::Int16},
                                       {"PType", Type::Text, kTypeTextWidth},
                                       {"Detect", Type::Text, kTypeTextWidth},
                                       {"Notify", Type::Int16},
                                       {"Attachment", Type::Int16},
                                       {"Originator", Type::Text, kNameWidth},
                                       {"Investigator", Type::Text, kNameWidth},
                                       {"Resolver", Type::Text, kNameWidth},
                                       {"Verifier", Type::Text, kNameWidth},
                                       {"Closer", Type::Text, kNameWidth},
                                       {"ODate", Type::Double},
                                       {"IDate", Type::Double},
                                       {"RDate", Type::Double},
                                       {"VDate", Type::Double},
                                       {"CDate", Type::Double},
                                       {"TranDate", Type::Double},
                                       {"Est_IHours", Type::Int16},
                                       {"Act_IHours", Type::Int16},
                                       {"Est_RHours", Type::Int16},
                                       {"Act_RHours", Type::Int16},
                                       {"Est_VHours", Type::Int16},
                                       {"Act_VHours", Type::Int16},
                                   },
                                   {
                                       {"IdxNumber", "Number", true},
                                       {"IdxStatus", "Status", false},
                                       {"IdxPriority", "Priority", false},
                                       {"IdxTranDate", "TranDate", false},
                                   }};
  return def;
}

store::Row RowOf(const PrRecord& r) {
  using std::int64_t;
  return {{int64_t{r.Number},
           text::PadRight(r.Title, kTitleWidth),
           int64_t{r.Priority},
           int64_t{r.Status},
           text::PadRight(r.PType, kTypeTextWidth),
           text::PadRight(r.Detect, kTypeTextWidth),
           int64_t{r.Notify},
           int64_t{r.Attachment},
           text::PadRight(r.Originator, kNameWidth),
           text::PadRight(r.Investigator, kNameWidth),
           text::PadRight(r.Resolver, kNameWidth),
           text::PadRight(r.Verifier, kNameWidth),
           text::PadRight(r.Closer, kNameWidth),
           r.ODate,
           r.IDate,
           r.RDate,
           r.VDate,
           r.CDate,
           r.TranDate,
           int64_t{r.Est_IHours},
           int64_t{r.Act_IHours},
           int64_t{r.Est_RHours},
           int64_t{r.Act_RHours},
           int64_t{r.Est_VHours},
           int64_t{r.Act_VHours}}};
}

// Fills a record in place, so a walk over many rows reuses the strings
// storage instead of allocating for every row.
void ReadRecord(const store::Row& row, PrRecord& r) {
  r.Number = Short(row, 0);
  r.Title.assign(row.Text(1));
  r.Priority = Short(row, 2);
  r.Status = Short(row, 3);
  r.PType.assign(row.Text(4));
  r.Detect.assign(row.Text(5));
  r.Notify = Short(row, 6);
  r.Attachment = Short(row, 7);
  r.Originator.assign(row.Text(8));
  r.Investigator.assign(row.Text(9));
  r.Resolver.assign(row.Text(10));
  r.Verifier.assign(row.Text(11));
  r.Closer.assign(row.Text(12));
  r.ODate = row.Real(13);
  r.IDate = row.Real(14);
  r.RDate = row.Real(15);
  r.VDate = row.Real(16);
  r.CDate = row.Real(17);
  r.TranDate = row.Real(18);
  r.Est_IHours = Short(row, 19);
  r.Act_IHours = Short(row, 20);
  r.Est_RHours = Short(row, 21);
  r.Act_RHours = Short(row, 22);
  r.Est_VHours = Short(row, 23);
  r.Act_VHours = Short(row, 24);
}

PrRecord RecordOf(const store::Row& row) {
  PrRecord r;
  ReadRecord(row, r);
  return r;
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
  ProblemRecord = RecordOf(ReportTable->Read());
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
  ProjectDbPath = ProjectDbPathOf(CurrentProject);
  const bool insert = CurrentAction == 1 && ProblemRecord.Number <= 0;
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
    ui::MsgBox(which + " could not be saved to file " + text::MakeValidUtf8(ProjectDbPath) +
                   "\r\n\r\n" + e.description,
               ui::Buttons::Ok, "Error");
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

std::string LogLine(int number, int action, const std::string& user) {
  static constexpr const char* kVerbs[] = {"",         "originated", "assigned", "investigated",
                                           "resolved", "failed",     "verified", "postponed",
                                           "closed",   "modified"};
  const char* verb = action >= 1 && action <= 9 ? kVerbs[action] : "";
  const fs::Clock now = fs::Now();
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.hour, now.minute, now.second);
  return TodayLogText() + " " + time + "  PR " + NumberText(number) + " was " + verb + " by " +
         user + ".";
}

bool AppendLogLine() {
  const std::string path = fs::Join(ProjectDirOf(CurrentProject), "transact.log");
  std::string error;
  if (fs::AppendLine(path, LogLine(ProblemRecord.Number, CurrentAction, CurrentUser), &error)) {
    return true;
  }
  ui::MsgBox("The change was saved, but the transaction log " + text::MakeValidUtf8(path) +
                 " could not be written.\r\n\r\n" + error,
             ui::Buttons::Ok, "Error");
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
  if (!fs::ReadLines(path, lines)) {
    ui::MsgBox("Can't open file " + text::MakeValidUtf8(path));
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
    ui::MsgBox("The texts of problem report " + NumberText(ProblemRecord.Number) +
                   " could not be saved to file " + text::MakeValidUtf8(path) + "\r\n\r\n" + error,
               ui::Buttons::Ok, "Error");
  }
  return written;
}
