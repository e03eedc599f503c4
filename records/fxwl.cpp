// The report record, its table, its text file and the save.
//
// A report is one PR_Data row; browsing reads the report table (the local
// copy), saving writes the shared table and makes the local copy anew.
// Numbers are dense from 1: no command deletes a report, so the next number is
// the count of rows plus one, counted inside the insert's write transaction.
//
// The text file holds four sections, each its marker line and its text:
//   $DESCRIPTION:  $INVESTIGATION:  $RESOLUTION:  $VERIFICATION:
// with CR LF line ends. A text line that reads as a marker, or as a marker
// behind more "$"s ("$$DESCRIPTION:"), is stored with one "$" more and read
// back with one less, so no text ends its section early; every other line is
// stored as it is. It is rewritten whole through the edit lock, so a
// reader or a crash sees the old texts or the new ones, never a mixture.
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
#include "records/fxwl.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "platform/files.h"
#include "platform/forms.h"
#include "platform/text.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "records/pending.h"
#include "records/util.h"
#include "screens/editwin.h"
#include "screens/pr.h"
#include "screens/poplist.h"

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
std::optional<SaveFailure> CompleteSave(ProjectTables& t, int number, bool onlyThisLine) {
  const std::string path = ReportTextPath(number);
  if (ReportLock && ReportLock->Path() == path) {
    return CompletePending(t, ReportLock, number, onlyThisLine);
  }
  std::string cause;
  std::unique_ptr<fs::EditLock> lock = TakeNewReportLock(number, cause);
  if (!lock) return SaveFailure{TextsSaveFailure(number), path, cause};
  std::optional<SaveFailure> failure = CompletePending(t, lock, number, onlyThisLine);
  if (failure && lock) ReportLock = std::move(lock);
  return failure;
}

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

bool WriteReport() {
  const bool originate = CurrentAction == Action::Originate;
  const bool insert = originate && Saving.numbered == 0;
  PrRecord record = ProblemRecord;
  if (originate && !insert) record.Number = static_cast<std::int16_t>(Saving.numbered);
  const std::string texts = FormatReportTexts(ReportTexts);
  std::optional<ProjectTables> shared;
  bool onlyThisLine = false;
  try {
    shared = OpenSharedProjectTables();
    shared->reports->SetIndex("IdxNumber");
    shared->reports->Write([&] { onlyThisLine = WriteRow(*shared, record, insert, texts); });
  } catch (const store::Error& e) {
    const std::string which =
        insert ? "The new problem report" : "Problem report " + NumberText(record.Number);
    ShowFileError(which + " could not be saved to file ", e.path.empty() ? ProjectDbPath : e.path,
                  e.description);
    return false;
  }
  if (insert) Saving.numbered = record.Number;
  Saving.lineRecorded = true;
  ProblemRecord.Number = record.Number;
  // The report is stored: the form shows its number even when a later step
  // fails and the edit stays open for Save again.
  frmProbRpt.txtNumber.SetText(NumberText(record.Number));
  const std::optional<SaveFailure> failure = CompleteSave(*shared, record.Number, onlyThisLine);
  shared.reset();
  BringLocalCopyUpToDate();
  if (failure) {
    ShowFileError(failure->what, failure->path, failure->cause);
    return false;
  }
  // A copy that could not be brought up to date was told; the save stands.
  return true;
}

void ForgetSaveProgress() {
  Saving = SaveProgress{};
}

// The form transfer. Each field of the data form shows one column of the
// record in its own way; the column is found through the record's binding,
// so the member is named once, there.
namespace {

enum class Shown {
  Text,      // the stored text, blank-padded; stored cut or padded to the width
  Number,    // "0000"; never read back
  Priority,  // the priority list's entry of that number; read from its first digit
  Status,    // the state's name; read by its first letter
  Check,     // the check box's value
  Date,      // dd-mmm-yy, empty for 0; read with ParseDate, 0 for an empty text
  Hours,     // right-aligned in four characters; read rounded to a whole number
};

struct FormField {
  const char* column;
  Shown shown;
  ui::Control& (*field)();
};

#define FIXWELL_FIELD(control) []() -> ui::Control& { return frmProbRpt.control; }

// In the order a save copies them into the record.
const FormField kFormFields[] = {
    {"Title", Shown::Text, FIXWELL_FIELD(txtTitle)},
    {"Number", Shown::Number, FIXWELL_FIELD(txtNumber)},
    {"Priority", Shown::Priority, FIXWELL_FIELD(txtPriority)},
    {"Status", Shown::Status, FIXWELL_FIELD(txtStatus)},
    {"PType", Shown::Text, FIXWELL_FIELD(txtProbType)},
    {"Detect", Shown::Text, FIXWELL_FIELD(txtDetect)},
    {"Notify", Shown::Check, FIXWELL_FIELD(chkNotify)},
    {"Attachment", Shown::Check, FIXWELL_FIELD(chkAttachment)},
    {"Originator", Shown::Text, FIXWELL_FIELD(txtOriginator)},
    {"Investigator", Shown::Text, FIXWELL_FIELD(txtInvestigator)},
    {"Resolver", Shown::Text, FIXWELL_FIELD(txtResolver)},
    {"Verifier", Shown::Text, FIXWELL_FIELD(txtVerifier)},
    {"Closer", Shown::Text, FIXWELL_FIELD(txtCloser)},
    {"ODate", Shown::Date, FIXWELL_FIELD(txtOrigDate)},
    {"IDate", Shown::Date, FIXWELL_FIELD(txtInvDate)},
    {"RDate", Shown::Date, FIXWELL_FIELD(txtResDate)},
    {"VDate", Shown::Date, FIXWELL_FIELD(txtVerDate)},
    {"CDate", Shown::Date, FIXWELL_FIELD(txtCloseDate)},
    {"Est_IHours", Shown::Hours, FIXWELL_FIELD(txtHours[0])},
    {"Act_IHours", Shown::Hours, FIXWELL_FIELD(txtHours[3])},
    {"Est_RHours", Shown::Hours, FIXWELL_FIELD(txtHours[1])},
    {"Act_RHours", Shown::Hours, FIXWELL_FIELD(txtHours[4])},
    {"Est_VHours", Shown::Hours, FIXWELL_FIELD(txtHours[2])},
    {"Act_VHours", Shown::Hours, FIXWELL_FIELD(txtHours[5])},
};

#undef FIXWELL_FIELD

const store::Field<PrRecord>& ColumnOf(const FormField& f) {
  for (const store::Field<PrRecord>& column : kPrColumns) {
    if (std::string_view(column.name) == f.column) return column;
  }
  throw std::logic_error(std::string("PR_Data has no column ") + f.column);
}

template <typename T>
T& Member(PrRecord& r, const store::Field<PrRecord>& column) {
  return r.*std::get<T PrRecord::*>(column.member);
}

// The priority list's entry of a priority, counted from 1; "" when the list
// has none of that number.
std::string PriorityCaption(int priority) {
  const ui::Control& list = frmProbRpt.lstPriority;
  return priority >= 1 && priority <= list.ListCount() ? list.List(priority - 1) : "";
}

void ShowField(const FormField& f, PrRecord& r) {
  const store::Field<PrRecord>& column = ColumnOf(f);
  ui::Control& field = f.field();
  switch (f.shown) {
    case Shown::Text:
      return field.SetText(Member<std::string>(r, column));
    case Shown::Number:
      return field.SetText(NumberText(Member<std::int16_t>(r, column)));
    case Shown::Priority:
      return field.SetText(PriorityCaption(Member<std::int16_t>(r, column)));
    case Shown::Status:
      return field.SetText(StatusName(Member<std::int16_t>(r, column)));
    case Shown::Check:
      return field.SetValue(Member<std::int16_t>(r, column) != 0 ? 1 : 0);
    case Shown::Date:
      return field.SetText(DateText(Member<double>(r, column)));
    case Shown::Hours:
      return field.SetText(HoursText(Member<std::int16_t>(r, column)));
  }
}

void ReadField(const FormField& f, PrRecord& r) {
  const store::Field<PrRecord>& column = ColumnOf(f);
  const ui::Control& field = f.field();
  switch (f.shown) {
    case Shown::Text:
      Member<std::string>(r, column) = text::PadRight(field.Text(), column.width);
      return;
    case Shown::Number:
      return;
    case Shown::Priority: {
      const std::string& caption = field.Text();
      const char first = caption.empty() ? ' ' : caption.front();
      Member<std::int16_t>(r, column) =
          static_cast<std::int16_t>(first >= '0' && first <= '9' ? first - '0' : 0);
      return;
    }
    case Shown::Status:
      Member<std::int16_t>(r, column) = StatusCode(field.Text());
      return;
    case Shown::Check:
      Member<std::int16_t>(r, column) = static_cast<std::int16_t>(field.Value() != 0 ? 1 : 0);
      return;
    case Shown::Date: {
      DayNumber day = 0;
      if (!field.Text().empty() && !ParseDate(field.Text(), day)) day = 0;
      Member<double>(r, column) = day;
      return;
    }
    case Shown::Hours:
      Member<std::int16_t>(r, column) = static_cast<std::int16_t>(WholeNumberValue(field.Text()));
      return;
  }
}

// What the data-entry checks call empty: the platform's comparison ignores
// trailing blanks, so a field of blanks is empty too.
bool Blank(const ui::Control& field) {
  return text::TrimRight(field.Text()).empty();
}

bool EntryError(const std::string& message) {
  ui::MsgBox(message, ui::Buttons::Ok, "Data Entry Error");
  return false;
}

// A date field that is enabled must hold a date; an empty one passes where
// the edit allows it.
bool DateFieldOk(ui::Control& field, bool emptyPasses) {
  if (!field.enabled || (emptyPasses && field.Text().empty())) return true;
  if (CheckDate(field.Text())) return true;
  field.SetFocus();
  return false;
}

// A text the command must have written: shown in the text window when empty.
bool TextGiven(const std::string& text, const char* caption, const char* message) {
  if (!text.empty()) return true;
  frmEditWin.caption = caption;
  frmEditWin.txtInfo.SetText(text);
  frmEditWin.txtInfo.enabled = true;  // the command's own text, shown for entry
  frmEditWin.txtInfo.SetFocus();
  return EntryError(message);
}

// The names of the hours fields, for the message that refuses a count too
// large to store.
constexpr const char* kHoursNames[] = {
    "estimated hours of investigation", "estimated hours of resolution",
    "estimated hours of verification",  "actual hours of investigation",
    "actual hours of resolution",       "actual hours of verification"};

}  // namespace

void RecordToForm() {
  frmProbRpt.txtProject.SetText(CurrentProject);
  for (const FormField& f : kFormFields) ShowField(f, ProblemRecord);
}

bool FormToRecord() {
  for (const FormField& f : kFormFields) ReadField(f, ProblemRecord);
  DayNumber today = 0;
  ParseDate(TodayText(), today);
  ProblemRecord.TranDate = today;
  return WriteReport();
}

bool CheckDate(std::string_view text) {
  DayNumber day = 0;
  if (ParseDate(text, day)) return true;
  return EntryError("Date must have format dd-mmm-yy");
}

// The checks in their order; the first that fails is the only one told.
bool ValidateReportForm() {
  ProbRptForm& f = frmProbRpt;
  const bool assigning = CurrentAction == Action::Assign;
  const bool modifying = CurrentAction == Action::Modify;
  if (f.txtTitle.enabled && Blank(f.txtTitle)) return EntryError("Title not entered.");
  if (f.txtOriginator.enabled && Blank(f.txtOriginator)) {
    return EntryError("Originator not entered.");
  }
  if (!DateFieldOk(f.txtOrigDate, false)) return false;
  // A report is always in one of the eight states: a status that names none
  // (a damaged report repaired in Modify) is refused, never stored as 0.
  if (f.txtStatus.enabled && StatusCode(f.txtStatus.Text()) == kNoStatus) {
    f.txtStatus.SetFocus();
    return EntryError("Status not entered.");
  }
  if (f.txtPriority.enabled && f.txtPriority.Text().empty()) {
    return EntryError("Priority not entered.");
  }
  if (f.txtProbType.enabled && f.txtProbType.Text().empty()) {
    return EntryError("Problem Type not entered.");
  }
  if (f.txtDetect.enabled && f.txtDetect.Text().empty()) {
    return EntryError("Detection Method not entered.");
  }
  if (assigning && f.txtResolver.enabled && Blank(f.txtResolver)) {
    EntryError("Resolver not entered.");
    f.txtResolver.SetFocus();
    return false;
  }
  if (assigning && f.txtVerifier.enabled && Blank(f.txtVerifier) &&
      WorkflowOptions.WhenToClose != kCloseWhenResolved) {
    f.txtVerifier.SetFocus();
    return EntryError("Verifier not entered.");
  }
  if (f.txtCloser.enabled && Blank(f.txtCloser)) {
    EntryError("Closer not entered.");
    f.txtCloser.SetFocus();
    return false;
  }
  if (!DateFieldOk(f.txtInvDate, modifying) || !DateFieldOk(f.txtResDate, false) ||
      !DateFieldOk(f.txtVerDate, modifying) || !DateFieldOk(f.txtCloseDate, false)) {
    return false;
  }
  const ReportTextSet& t = ReportTexts;
  if (CurrentAction == Action::Originate && t.Description.empty()) {
    frmEditWin.txtInfo.SetFocus();
    return EntryError("Problem Description not entered.");
  }
  if (CurrentAction == Action::Investigate &&
      !TextGiven(t.Investigation, kInvestigationCaption, "Problem Investigation not entered.")) {
    return false;
  }
  if (CurrentAction == Action::Resolve &&
      !TextGiven(t.Resolution, kResolutionCaption, "Problem Resolution not entered.")) {
    return false;
  }
  if ((CurrentAction == Action::Verify || CurrentAction == Action::Fail) &&
      !TextGiven(t.Verification, kVerificationCaption, "Problem Verification not entered.")) {
    return false;
  }
  // Hours are stored in 16 bits: a larger count is refused, never wrapped.
  for (std::size_t i = 0; i < f.txtHours.size(); ++i) {
    ui::Control& hours = f.txtHours[i];
    const long value = WholeNumberValue(hours.Text());
    if (hours.enabled && (value < INT16_MIN || value > INT16_MAX)) {
      hours.SetFocus();
      return EntryError(std::string("The ") + kHoursNames[i] +
                        " must be a whole number from -32768 to 32767.");
    }
  }
  return true;
}

// The pick list. Places are worked out in desktop cells (the 24 rows under
// the menu bar) from where the field's form stands and where the field stands
// in the form's client area.
namespace {

constexpr int kScreenRows = 25, kScreenCols = 80;
constexpr int kDesktopRows = kScreenRows - 1;

enum class PickSide { Below, Above };

// A form as high as the screen starts on the menu bar's row, one above the
// desktop's first.
int DesktopRowOf(const ui::Control& field) {
  const ui::Form& form = field.form;
  const int formRow = form.height >= kScreenRows ? form.top - 1 : form.top;
  return formRow + (form.border ? 1 : 0) + field.top;
}

int DesktopColOf(const ui::Control& field) {
  return field.form.left + (field.form.border ? 1 : 0) + field.left;
}

// The pop-up's top row: on the side asked for when it fits there, else on
// the other side of the field, so that the field stays in sight.
int PickListTop(int fieldRow, int height, PickSide side) {
  const int below = fieldRow + 1;
  const int above = fieldRow - height;
  const bool belowFits = below + height <= kDesktopRows;
  const bool aboveFits = above >= 0;
  const int top = side == PickSide::Below ? (belowFits || !aboveFits ? below : above)
                                          : (aboveFits || !belowFits ? above : below);
  return std::clamp(top, 0, kDesktopRows - height);
}

// The list fills the pop-up inside its frame.
void OpenPickList(ui::Control& field, const ui::Control& list, PickSide side) {
  if (!field.enabled) return;
  field.SetFocus();
  // Nothing to choose from: the bell says so, and the field keeps its text.
  if (list.ListCount() == 0) return ui::Beep();
  PopForm& pop = frmPop;
  pop.width = std::min(field.width + 4, kScreenCols);
  pop.left = std::clamp(DesktopColOf(field), 0, kScreenCols - pop.width);
  pop.lst.width = pop.width - 2;
  CopyList(list, pop.lst);
  pop.height = std::min(pop.lst.ListCount() + 2, kPopMaxHeight);
  pop.lst.height = pop.height - 2;
  pop.top = PickListTop(DesktopRowOf(field), pop.height, side);
  // A field of blanks is as empty as the collating comparison finds it.
  if (text::TrimRight(field.Text()).empty()) {
    pop.lst.SetListIndex(0);
  } else {
    SelectListItem(pop.lst, field.Text());
  }
  pop.field = &field;
  ui::Show(pop);
}

}  // namespace

void OpenPickListBelow(ui::Control& field, const ui::Control& list) {
  OpenPickList(field, list, PickSide::Below);
}

void OpenPickListAbove(ui::Control& field, const ui::Control& list) {
  OpenPickList(field, list, PickSide::Above);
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
  if (fs::AppendLine(TransactionLogPath(), line, &error)) return true;
  ShowFileError("The change was saved, but it could not be added to the transaction log ",
                TransactionLogPath(), error);
  return false;
}

std::string ReportTextPath(int number) {
  return fs::Join(ProjectDirOf(CurrentProject), NumberText(number) + ".PR");
}

std::string TransactionLogPath() {
  return fs::Join(ProjectDirOf(CurrentProject), "transact.log");
}

std::string TextsSaveFailure(int number) {
  return "The texts of problem report " + NumberText(number) + " could not be saved to file ";
}

namespace {

// The count of "$"s before a marker's name when the line is one, 0 otherwise:
// 1 for a marker, more for a text line stored escaped.
std::size_t MarkerDollars(std::string_view line) {
  const std::size_t dollars = line.find_first_not_of('$');
  if (dollars == 0 || dollars == std::string_view::npos) return 0;
  const std::string_view name = line.substr(dollars - 1);
  for (const char* marker :
       {kDescriptionMarker, kInvestigationMarker, kResolutionMarker, kVerificationMarker}) {
    if (name == marker) return dollars;
  }
  return 0;
}

// Appends a text with a "$" before each line that reads as a marker. Lines
// are cut where the readers cut them: at LF, a CR before it dropped; the last
// one is ended by the CR LF the file puts after the text.
void AppendEscaped(std::string& content, std::string_view body) {
  for (std::size_t start = 0;;) {
    const std::size_t end = body.find('\n', start);
    std::string_view line = body.substr(start, end == std::string_view::npos ? end : end - start);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (MarkerDollars(line) > 0) content += '$';
    if (end == std::string_view::npos) {
      content += body.substr(start);
      return;
    }
    content += body.substr(start, end + 1 - start);
    start = end + 1;
  }
}

}  // namespace

std::string FormatReportTexts(const ReportTextSet& texts) {
  std::string content;
  for (const auto& [marker, body] : {std::pair{kDescriptionMarker, &texts.Description},
                                     std::pair{kInvestigationMarker, &texts.Investigation},
                                     std::pair{kResolutionMarker, &texts.Resolution},
                                     std::pair{kVerificationMarker, &texts.Verification}}) {
    content += marker;
    content += "\r\n";
    AppendEscaped(content, *body);
    content += "\r\n";
  }
  return content;
}

// Lines before the first Description marker are ignored; each marker ends the
// section before it, and no marker ends the Verification. A text line stored
// escaped loses its added "$"; a bare marker where none is due stays text, as
// files written before markers were escaped hold them.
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
    } else if (MarkerDollars(line) > 1) {
      AppendLine(*section, line.substr(1));
    } else {
      AppendLine(*section, line);
    }
  }
  return texts;
}

void ReadReportTexts() {
  ReportTexts = {};
  std::vector<std::string> lines;
  // A save whose texts are not in the file yet has them in its pending record.
  if (PendingTextLines(ProblemRecord.Number, lines)) {
    ReportTexts = ParseReportTexts(lines);
    return;
  }
  const std::string path = ReportTextPath(ProblemRecord.Number);
  std::string error;
  // The edit lock made an empty file where there was none; the report still
  // has no texts, and the file goes again unless the edit is saved.
  if (ReportLock && ReportLock->Path() == path && ReportLock->MadeFile()) {
    ShowFileError("Can't open file ", path, fs::MissingFileReason(), ui::Buttons::Ok, "");
    return;
  }
  if (!fs::ReadLines(path, lines, &error)) {
    ShowFileError("Can't open file ", path, error, ui::Buttons::Ok, "");
    return;
  }
  ReportTexts = ParseReportTexts(lines);
}

bool WriteReportTexts() {
  const std::string path = ReportTextPath(ProblemRecord.Number);
  const std::string content = FormatReportTexts(ReportTexts);
  std::string cause;
  if (ReportLock && ReportLock->Path() == path) {
    if (ReportLock->Replace(content, &cause)) return true;
  } else if (auto lock = fs::EditLock::Take(path, &cause); lock && lock->Replace(content, &cause)) {
    return true;
  }
  ShowFileError(TextsSaveFailure(ProblemRecord.Number), path, cause);
  return false;
}

void ResetReport() {
  ProblemRecord = PrRecord{};
  ReportTexts = ReportTextSet{};
  ForgetSaveProgress();
}
