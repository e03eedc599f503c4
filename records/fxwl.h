// The report record and its texts: the PR_Data row of the current report
// (ProblemRecord), its four long texts (ReportTexts) and the text file that
// holds them, the reading of the current row and the writing of a report to
// the shared project database.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/tablestore.h"

// One PR_Data row, its 25 columns in stored order. Text fields hold their
// values blank-padded to the column width, as stored.
struct PrRecord {
  std::int16_t Number = 0;
  std::string Title;
  std::int16_t Priority = 0;
  std::int16_t Status = 0;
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

inline constexpr int kTitleWidth = 56;
inline constexpr int kNameWidth = 25;
inline constexpr int kTypeTextWidth = 30;
// Numbers are 16-bit: a project holds at most this many reports.
inline constexpr int kMaxReports = 32767;

extern PrRecord ProblemRecord;

// The four long texts of the current report; lines are separated by CR LF.
struct ReportTextSet {
  std::string Description;
  std::string Investigation;
  std::string Resolution;
  std::string Verification;
};
extern ReportTextSet ReportTexts;

// PR_Data: 25 columns in their stored order and the four indexes.
const store::TableDef& PrDataTable();

store::Row RowOf(const PrRecord& record);  // padded and cut to the column widths
PrRecord RecordOf(const store::Row& row);
void ReadRecord(const store::Row& row, PrRecord& record);

// A report number in the "0000" form: four digits, more when needed.
std::string NumberText(int number);

// "Not a valid PR" and -1 when the report table has no current row, else 0.
int CheckCurrentReport();
// Reads the current row of the report table into ProblemRecord.
void ReadCurrentReport();
// Reads the current row and shows it in the data form.
void LoadCurrentReport();

// Writes ProblemRecord to the shared PR_Data: a new report (originate, not yet
// numbered) is inserted with the next number, counted inside the insert's
// write so two workstations never get the same one; any other report replaces
// its row. Then the local copy is made anew. false after a message naming the
// file and the cause; nothing half-written remains.
bool WriteReport();
// Inserts a record as a new report of an open shared table, numbering it.
// Throws store::Error when the project is full.
void InsertNewReport(store::Table& shared, PrRecord& record);

// Moves the report between ProblemRecord and the data form, and checks the
// form before a save (FormToRecord ends with WriteReport).
void RecordToForm();
bool FormToRecord();
bool ValidateReportForm();

// Appends the line of the saved change to the project's transaction log:
// "mm-dd-yyyy hh:mm:ss  PR 0042 was assigned by NAME." false after a message;
// the save itself stands.
bool AppendLogLine();
// The log line of a report, an action and a user at a moment.
std::string LogLine(int number, int action, const std::string& user);

// The text file of a report: the project directory, the number, ".PR".
std::string ReportTextPath(int number);
// The file's content for a set of texts, and the texts read back from lines.
std::string FormatReportTexts(const ReportTextSet& texts);
ReportTextSet ParseReportTexts(const std::vector<std::string>& lines);

// Reads the texts of ProblemRecord.Number; a file that cannot be opened is
// reported and gives four empty texts.
void ReadReportTexts();
// Writes ReportTexts to the file of ProblemRecord.Number, replacing it whole
// while the edit lock is held. false after a message; the texts stay in memory.
bool WriteReportTexts();
