// The data form and the record: the transfer of a report between
// ProblemRecord and the fields of frmProbRpt, the data-entry checks of a save,
// and the pick lists of the form's choice fields. The module's reaches into
// the data form stand here.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/forms.h"
#include "platform/text.h"
#include "records/fxwl.h"
#include "records/global.h"
#include "records/util.h"
#include "screens/editwin.h"
#include "screens/poplist.h"
#include "screens/pr.h"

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

std::string HoursOutOfRange(std::size_t field) {
  return std::string("The ") + kHoursNames[field] + " must be a whole number from -32768 to 32767.";
}

void RecordToForm() {
  frmProbRpt.txtProject.SetText(CurrentProject);
  for (const FormField& f : kFormFields) ShowField(f, ProblemRecord);
}

bool FormToRecord() {
  for (const FormField& f : kFormFields) ReadField(f, ProblemRecord);
  DayNumber today = 0;
  ParseDate(TodayText(), today);
  ProblemRecord.TranDate = today;
  const bool saved = WriteReport();
  // A new report is stored once it has its number: the form shows it also
  // when a later step failed and the edit stays open for Save again.
  if (ProblemRecord.Number != 0) frmProbRpt.txtNumber.SetText(NumberText(ProblemRecord.Number));
  return saved;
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
  if (f.txtTitle.enabled && Blank(f.txtTitle)) return EntryError(entry::kTitle);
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
    return EntryError(entry::kPriority);
  }
  if (f.txtProbType.enabled && f.txtProbType.Text().empty()) {
    return EntryError(entry::kProblemType);
  }
  if (f.txtDetect.enabled && f.txtDetect.Text().empty()) {
    return EntryError(entry::kDetection);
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
      return EntryError(HoursOutOfRange(i));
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
