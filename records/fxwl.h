// The report record and its texts: the PR_Data row of the current report
// (ProblemRecord), its four long texts (ReportTexts) and the text file that
// holds them, the reading of the current row and the writing of a report to
// the shared project database.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/forms.h"
#include "platform/tablestore.h"
#include "records/constant.h"

// One PR_Data row. Text fields hold their values blank-padded to the column
// width, as stored.
struct PrRecord {
  std::int16_t Number = 0;
  std::string Title;
  std::int16_t Priority = 0;
  PrStatus Status = 0;
  std::string PType;
  std::string Detect;
  std::int16_t Notify = 0;
  std::int16_t Attachment = 0;
  std::string Originator;
  std::string Investigator;
  std::string Resolver;
  std::string Verifier;
  std::string Closer;
  double ODate = 0;
  double IDate = 0;
  double RDate = 0;
  double VDate = 0;
  double CDate = 0;
  double TranDate = 0;
  std::int16_t Est_IHours = 0;
  std::int16_t Act_IHours = 0;
  std::int16_t Est_RHours = 0;
  std::int16_t Act_RHours = 0;
  std::int16_t Est_VHours = 0;
  std::int16_t Act_VHours = 0;
};

// PR_Data's columns in their stored order, each bound to its member. The
// table's definition, the reading and writing of rows, the form transfer and
// the printout all loop over this one list.
inline constexpr std::array<store::Field<PrRecord>, 25> kPrColumns{{
    {"Number", &PrRecord::Number},
    {"Title", &PrRecord::Title, kTitleWidth},
    {"Priority", &PrRecord::Priority},
    {"Status", &PrRecord::Status},
    {"PType", &PrRecord::PType, kTypeWidth},
    {"Detect", &PrRecord::Detect, kDetectWidth},
    {"Notify", &PrRecord::Notify},
    {"Attachment", &PrRecord::Attachment},
    {"Originator", &PrRecord::Originator, kNameWidth},
    {"Investigator", &PrRecord::Investigator, kNameWidth},
    {"Resolver", &PrRecord::Resolver, kNameWidth},
    {"Verifier", &PrRecord::Verifier, kNameWidth},
    {"Closer", &PrRecord::Closer, kNameWidth},
    {"ODate", &PrRecord::ODate},
    {"IDate", &PrRecord::IDate},
    {"RDate", &PrRecord::RDate},
    {"VDate", &PrRecord::VDate},
    {"CDate", &PrRecord::CDate},
    {"TranDate", &PrRecord::TranDate},
    {"Est_IHours", &PrRecord::Est_IHours},
    {"Act_IHours", &PrRecord::Act_IHours},
    {"Est_RHours", &PrRecord::Est_RHours},
    {"Act_RHours", &PrRecord::Act_RHours},
    {"Est_VHours", &PrRecord::Est_VHours},
    {"Act_VHours", &PrRecord::Act_VHours},
}};
static_assert(store::BindsEveryMember(kPrColumns));

extern PrRecord ProblemRecord;

// The four long texts of the current report; lines are separated by CR LF.
struct ReportTextSet {
  std::string Description;
  std::string Investigation;
  std::string Resolution;
  std::string Verification;
};
extern ReportTextSet ReportTexts;

// PR_Data: its columns and the four indexes.
const store::TableDef& PrDataTable();

store::Row RowOf(const PrRecord& record);  // padded and cut to the column widths
PrRecord RecordOf(const store::Row& row);
void ReadRecord(const store::Row& row, PrRecord& record);  // in place, reusing storage

// A report number in the "0000" form: four digits, more when needed.
std::string NumberText(int number);

// "Not a valid PR" and -1 when the report table has no current row, else 0.
int CheckCurrentReport();
// Reads the current row of the report table into ProblemRecord.
void ReadCurrentReport();
// Reads the current row and shows it in the data form.
void LoadCurrentReport();

// Saves ProblemRecord and ReportTexts (the order and rule of a save stand in
// records/fxwl.cpp): an originate not yet numbered inserts a new report with
// the next free number; every other save, and Save again after an originate
// that numbered its report, updates that report's row. false after the
// failure has been told; Save again completes what is missing.
bool WriteReport();
// A step of a report's history as its transaction log line tells it.
struct LoggedStep {
  Action action = Action::Originate;
  std::string user;
  fs::Clock at{};
};
// A report to be added whole: its row, its texts and the steps its log lines
// tell, oldest first.
struct NewReport {
  PrRecord record;
  ReportTextSet texts;
  std::vector<LoggedStep> log;
};
// Adds reports after those the project holds, numbered in their order, as
// many originations saved in one write of the shared database: every row
// with its pending record (its texts, its log lines) commits together or not
// at all, then the records are completed (CompleteNewReports; on a server
// home inside the write, each as a save's is). The numbers are put
// in the records. false after the failure was told: a failed write commits
// nothing; a completion that failed leaves its report's record for the next
// workstation that meets it.
bool WriteNewReports(std::vector<NewReport>& reports);
// Forgets the progress of the save under way, as each edit ends.
void ForgetSaveProgress();
// Inserts a record as a new report of an open shared table, numbering it.
// Throws store::Error when the project is full or its numbers are damaged.
void InsertNewReport(store::Table& shared, PrRecord& record);
// The number a new report gets inside the write that inserts it: the count
// of rows plus one, which is free while no row was lost; else the number
// after the highest. Throws store::Error, naming the damage, when none is
// left.
std::int16_t NextNumber(store::Table& shared);

// Moves the report between ProblemRecord and the data form: each field shows
// its column as the form shows it (dates dd-mmm-yy, hours in four characters,
// the priority's caption, the state's name) and is read back so; TranDate
// becomes today. FormToRecord ends with WriteReport.
void RecordToForm();
bool FormToRecord();
// The data-entry checks of a save, in their order: the first that fails shows
// its message (titled "Data Entry Error"), puts the focus where the field is,
// and gives false. Only enabled fields are checked.
bool ValidateReportForm();
// The texts of those checks that a report read from elsewhere (an import)
// must pass too, so both tell a fault in the same words.
namespace entry {
inline constexpr const char kTitle[] = "Title not entered.";
inline constexpr const char kPriority[] = "Priority not entered.";
inline constexpr const char kProblemType[] = "Problem Type not entered.";
inline constexpr const char kDetection[] = "Detection Method not entered.";
}  // namespace entry
// Hours are stored in 16 bits: the refusal of a count for txtHours[field].
std::string HoursOutOfRange(std::size_t field);
// true when the text is a date; otherwise "Date must have format dd-mmm-yy"
// and false.
bool CheckDate(std::string_view text);

// Opens the pick-list pop-up for a form field, filled from a list that holds
// the field's allowed values and sorted: directly below the field, or ending
// on the row above it, as wide as the field and four more, and up to ten
// entries high (longer lists scroll). A pop-up that would run off the desktop
// opens on the other side of the field. The entry equal to the field's text is
// selected (the first one for an empty field; none when nothing matches). A
// disabled field gets nothing; a field with an empty list gets the focus and
// the bell, and no pop-up.
void OpenPickListBelow(ui::Control& field, const ui::Control& list);
void OpenPickListAbove(ui::Control& field, const ui::Control& list);

// Appends the line of the current report's change to the project's
// transaction log: "mm-dd-yyyy hh:mm:ss  PR 0042 was assigned by NAME." false
// after a message. (The save appends its own line.)
bool AppendLogLine();
// The log line of a command on a report by a user at a moment.
std::string LogLine(int number, Action action, const std::string& user, const fs::Clock& at);

// The text file of a report: the project directory, the number, ".PR".
std::string ReportTextPath(int number);
// The current project's transaction log.
std::string TransactionLogPath();
// What a failure to write a report's texts is told as, before the file.
std::string TextsSaveFailure(int number);
// The file's content for a set of texts, and the texts read back from lines.
std::string FormatReportTexts(const ReportTextSet& texts);
ReportTextSet ParseReportTexts(const std::vector<std::string>& lines);

// Reads the texts of ProblemRecord.Number; a file that cannot be opened is
// reported with its cause and gives four empty texts.
void ReadReportTexts();
// Writes ReportTexts to the file of ProblemRecord.Number, replacing it whole
// under the edit lock (taken for the write when none is held). false after a
// message; the texts stay in memory.
bool WriteReportTexts();

// Forgets the current report and its texts, as at program start.
void ResetReport();
