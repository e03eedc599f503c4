// The report commands of the EditPR menu. A report moves through eight
// states; each command makes one move (Modify makes any):
//
//   New           Assign -> Assigned, Postpone -> Postponed, and while the
//                 project's AllowWork is 1 Investigate -> Investigated and
//                 Resolve -> Resolved
//   Assigned      Investigate -> Investigated, Resolve -> Resolved,
//                 Postpone -> Postponed
//   Investigated  Resolve -> Resolved, Postpone -> Postponed
//   Resolved      Verify -> Verified, Fail -> Failed
//   Failed        Resolve -> Resolved
//   Verified      Close -> Closed
//   Postponed     Assign -> Assigned
//   Closed        none but Modify
//
// The save may close a report at once (after Resolve while reports close when
// resolved, and after every Verify), and Modify is the only way out of
// Closed. A command only prepares an edit: Save writes the report, Cancel
// drops it (the main window's).
//
// Each command: its privilege, then a current report, then the report read
// again from a fresh copy of the shared database and its state checked,
// then (for the work steps) a question when the step is somebody else's,
// then the edit lock, then the report compared once more with the shared
// database (another workstation may have saved it before the lock was
// taken), then its own set-up of the windows. Postpone and Modify take the
// lock before the fresh read. Every refusal changes nothing; those after the
// fresh read show the list again with what it read.
#include "workflow/editpr.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "list/pr_list.h"
#include "platform/forms.h"
#include "platform/text.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "records/util.h"
#include "screens/editwin.h"
#include "screens/pr.h"

namespace {

ProbRptForm& f = frmProbRpt;

// A set of report states, one bit per state.
using StateSet = unsigned;
constexpr StateSet States(std::initializer_list<PrStatus> states) {
  StateSet set = 0;
  for (PrStatus s : states) set |= 1u << s;
  return set;
}
constexpr StateSet kAnyState =
    States({kNew, kAssigned, kInvestigated, kResolved, kFailed, kVerified, kPostponed, kClosed});

// What a report in a state the command does not start from is told.
enum class StateRefusal {
  None,         // every state will do
  Changed,      // "The status of problem NNNN has been changed by another user"
  ChangedStop,  // the same with a full stop
  Postpone,     // "You may not postpone problem number NNNN"
};

// Which texts a command lets the user change.
enum class Edits { Nothing, ShownText, EveryText };

// Who signs the step: the field that takes the user's name.
enum class Sign { No, WhenBlank, Always };

// How a command shows the texts: the one in the text window, what may be
// changed, the template it starts from while still empty, and the last text
// the Window menu offers (the texts of later steps are not yet written).
struct TextSetUp {
  ReportText shown;
  Edits edits;
  const char* templateName;  // nullptr: none
  ReportText lastOffered;
};

void NameOriginatorVerifier();
void OpenReachedSteps();

// A field of the data form.
using Field = ui::Control& (*)();

// The facts of each command, one row each. Starting: the privilege it needs
// and the refusal without it, the states it starts from (and those it also
// starts from while AllowWork is 1), what another state is told, and the
// person field whose step it works on (asked about when that is somebody
// else). Its edit: the fields it opens and hides, the data window's height,
// the field dated today and the one signed with the user's name, the field
// that takes the focus, its texts, and what a row cannot say. The state it
// gives (shown by its name) and its log verb go with its action code
// (records/constant.h), which the save and the log read.
struct Command {
  Action action;
  std::int16_t UserRow::*privilege;
  const char* refusal;
  StateSet from;
  StateSet fromWithWork;
  StateRefusal otherState;
  Field step;  // nullptr: nobody to ask about
  const char* stepTitle;
  std::vector<Field> opens;
  std::vector<Field> hides;
  int height;
  Field dated;
  Field signer;
  Sign sign;
  Field focus;  // nullptr: where it was
  TextSetUp texts;
  void (*more)();  // nullptr: nothing more
};

using RT = ReportText;

// The data form's fields are found when used: the form is made anew at a
// restart, and its fields with it.
#define FIELD(name) []() -> ui::Control& { return frmProbRpt.name; }

// Verify and Fail are one step with two outcomes: the same row but for the
// state each gives.
Command VerificationStep(Action action) {
  // clang-format off
  return {.action = action, .privilege = &UserRow::Standard,
   .refusal = "You don't have VERIFY privilege.",
   .from = States({kResolved}), .fromWithWork = 0, .otherState = StateRefusal::Changed,
   .step = FIELD(txtVerifier), .stepTitle = "Verification of this PR is not assigned",
   .opens = {FIELD(txtHours[5]), FIELD(txtLast)}, .hides = {}, .height = 17,
   .dated = FIELD(txtVerDate), .signer = FIELD(txtVerifier), .sign = Sign::WhenBlank,
   .focus = FIELD(txtHours[5]),
   .texts = {RT::Verification, Edits::ShownText, "VER.TEM", RT::Verification}, .more = nullptr};
  // clang-format on
}

// clang-format off
const std::array<Command, 9> kCommands{{
  {.action = Action::Originate, .privilege = &UserRow::Standard,
   .refusal = "You don't have ORIGINATE privilege.",
   .from = kAnyState, .fromWithWork = 0, .otherState = StateRefusal::None,
   .step = nullptr, .stepTitle = nullptr,
   .opens = {FIELD(txtTitle), FIELD(txtOriginator), FIELD(txtProbType), FIELD(txtPriority), FIELD(txtDetect),
             FIELD(chkNotify), FIELD(chkAttachment), FIELD(txtLast)},
   .hides = {}, .height = 11,
   .dated = FIELD(txtOrigDate), .signer = FIELD(txtOriginator), .sign = Sign::Always, .focus = FIELD(txtTitle),
   .texts = {RT::Description, Edits::ShownText, "DES.TEM", RT::Description}, .more = nullptr},
  {.action = Action::Assign, .privilege = &UserRow::AssignPR,
   .refusal = "You don't have ASSIGN privilege.",
   .from = States({kNew, kPostponed}), .fromWithWork = 0, .otherState = StateRefusal::Changed,
   .step = nullptr, .stepTitle = nullptr,
   .opens = {FIELD(chkNotify), FIELD(txtPriority), FIELD(txtInvestigator), FIELD(txtResolver), FIELD(txtVerifier),
             FIELD(txtHours[0]), FIELD(txtHours[1]), FIELD(txtHours[2]), FIELD(txtLast)},
   .hides = {FIELD(txtHours[3]), FIELD(txtHours[4]), FIELD(txtHours[5]), FIELD(txtInvDate), FIELD(txtResDate),
             FIELD(txtVerDate)},
   .height = 17,
   .dated = nullptr, .signer = nullptr, .sign = Sign::No, .focus = FIELD(txtInvestigator),
   .texts = {RT::Description, Edits::Nothing, nullptr, RT::Description},
   .more = NameOriginatorVerifier},
  {.action = Action::Postpone, .privilege = &UserRow::AssignPR,
   .refusal = "You don't have ASSIGN privilege.",
   .from = States({kNew, kAssigned, kInvestigated}), .fromWithWork = 0,
   .otherState = StateRefusal::Postpone,
   .step = nullptr, .stepTitle = nullptr,
   .opens = {}, .hides = {}, .height = 17,
   .dated = nullptr, .signer = nullptr, .sign = Sign::No, .focus = nullptr,
   .texts = {RT::Description, Edits::Nothing, nullptr, RT::Verification}, .more = nullptr},
  {.action = Action::Investigate, .privilege = &UserRow::Standard,
   .refusal = "You don't have INVESTIGATE privilege.",
   .from = States({kAssigned}), .fromWithWork = States({kNew}),
   .otherState = StateRefusal::ChangedStop,
   .step = FIELD(txtInvestigator), .stepTitle = "Investigation of this PR is not assigned",
   .opens = {FIELD(txtHours[3]), FIELD(txtHours[1]), FIELD(txtHours[2]), FIELD(txtLast)},
   .hides = {FIELD(txtHours[4]), FIELD(txtHours[5]), FIELD(txtResDate), FIELD(txtVerDate)},
   .height = 17,
   .dated = FIELD(txtInvDate), .signer = FIELD(txtInvestigator), .sign = Sign::WhenBlank,
   .focus = FIELD(txtHours[3]),
   .texts = {RT::Investigation, Edits::ShownText, "INV.TEM", RT::Investigation}, .more = nullptr},
  {.action = Action::Resolve, .privilege = &UserRow::Standard,
   .refusal = "You don't have RESOLVE privilege.",
   .from = States({kAssigned, kInvestigated, kFailed}), .fromWithWork = States({kNew}),
   .otherState = StateRefusal::Changed,
   .step = FIELD(txtResolver), .stepTitle = "Resolution of this PR is not assigned",
   .opens = {FIELD(txtHours[4]), FIELD(txtHours[2]), FIELD(txtLast)},
   .hides = {FIELD(txtHours[5]), FIELD(txtVerDate)},
   .height = 17,
   .dated = FIELD(txtResDate), .signer = FIELD(txtResolver), .sign = Sign::WhenBlank,
   .focus = FIELD(txtHours[4]),
   .texts = {RT::Resolution, Edits::ShownText, "RES.TEM", RT::Resolution}, .more = nullptr},
  VerificationStep(Action::Verify),
  VerificationStep(Action::Fail),
  {.action = Action::Close, .privilege = &UserRow::CLOSEPR,
   .refusal = "You don't have CLOSE privilege.",
   .from = States({kVerified}), .fromWithWork = 0, .otherState = StateRefusal::Changed,
   .step = nullptr, .stepTitle = nullptr,
   .opens = {FIELD(txtCloser)}, .hides = {}, .height = 19,
   .dated = FIELD(txtCloseDate), .signer = FIELD(txtCloser), .sign = Sign::Always, .focus = FIELD(txtCloser),
   .texts = {RT::Description, Edits::Nothing, nullptr, RT::Verification}, .more = nullptr},
  {.action = Action::Modify, .privilege = &UserRow::Standard,
   .refusal = "You don't have MODIFY privilege.",
   .from = kAnyState, .fromWithWork = 0, .otherState = StateRefusal::None,
   .step = nullptr, .stepTitle = nullptr,
   .opens = {FIELD(txtTitle), FIELD(txtOriginator), FIELD(txtOrigDate), FIELD(txtProbType), FIELD(txtPriority),
             FIELD(txtDetect), FIELD(chkNotify), FIELD(chkAttachment), FIELD(txtLast)},
   .hides = {}, .height = 11,
   .dated = nullptr, .signer = nullptr, .sign = Sign::No, .focus = FIELD(txtTitle),
   .texts = {RT::Description, Edits::EveryText, nullptr, RT::Verification},
   .more = OpenReachedSteps},
}};
// clang-format on

#undef FIELD

// nullptr for an action that is no command (viewing).
const Command* FindCommand(Action action) {
  for (const Command& c : kCommands) {
    if (c.action == action) return &c;
  }
  return nullptr;
}

const Command& CommandOf(Action action) {
  const Command* c = FindCommand(action);
  return c != nullptr ? *c : kCommands.back();
}

bool StartsFrom(const Command& c, PrStatus status, bool allowWork) {
  const StateSet from = c.from | (allowWork ? c.fromWithWork : 0);
  return status >= kNew && status <= kClosed && (from & (1u << status)) != 0;
}

bool HasPrivilege(const Command& c) {
  if (UserRecord.*c.privilege != 0) return true;
  ui::MsgBox(c.refusal);
  return false;
}

void TellOtherState(const Command& c) {
  const std::string number = NumberText(ProblemRecord.Number);
  switch (c.otherState) {
    case StateRefusal::Changed:
      ui::MsgBox("The status of problem " + number + " has been changed by another user");
      break;
    case StateRefusal::ChangedStop:
      ui::MsgBox("The status of problem " + number + " has been changed by another user.");
      break;
    case StateRefusal::Postpone:
      ui::MsgBox("You may not postpone problem number " + number);
      break;
    case StateRefusal::None:
      break;
  }
}

// Asks before working on a step named for somebody else (or for nobody).
bool AskIfNotAssigned(const ui::Control& field, const char* title) {
  if (text::CollateEqual(field.Text(), CurrentUser)) return true;
  return ui::MsgBox(std::string(title) + "\r\nto you (" + CurrentUser +
                        ").\r\n\r\nDo you want to continue?",
                    ui::Buttons::YesNo) == ui::Answer::Yes;
}

// The lock is held: a report another workstation saved since the fresh read
// is not edited over.
bool StillAsRead(const Command& c, const PrRecord& read) {
  const SharedReport changed = CompareWithShared(read);
  switch (changed) {
    case SharedReport::Unchanged:
      return true;
    case SharedReport::StatusChanged:
    case SharedReport::Changed:
      ReleaseReportLock();
      // A change of the state is told as the state check tells it; any
      // other change as what it is.
      if (changed == SharedReport::StatusChanged) {
        ui::MsgBox("The status of problem " + NumberText(read.Number) +
                   (c.otherState == StateRefusal::ChangedStop
                        ? " has been changed by another user."
                        : " has been changed by another user"));
      } else {
        ui::MsgBox("Problem report " + NumberText(read.Number) +
                   " has been changed by another user.");
      }
      RefreshLocalDatabase();
      RefreshProblemList();
      return false;
    case SharedReport::Unreadable:
      ReleaseReportLock();
      RefreshProblemList();
      return false;
  }
  return false;
}

// Takes the lock and then reads the texts, so they are the texts of the
// report as it is locked.
bool LockAndReadTexts() {
  if (!LockReport()) return false;
  ReadReportTexts();
  return true;
}

// The windows of an edit.

void Open(const std::vector<ui::Control*>& fields) {
  for (ui::Control* field : fields) field->enabled = true;
}

void Open(const std::vector<Field>& fields) {
  for (Field field : fields) field().enabled = true;
}

void SetHeight(int height) {
  f.height = height;
  TileTextWindow();
}

bool Blank(const ui::Control& field) {
  return text::TrimRight(field.Text()).empty();
}

struct TextOfReport {
  const char* caption;
  std::string ReportTextSet::*member;
};

TextOfReport TextOf(ReportText which) {
  switch (which) {
    case ReportText::Description:
      return {kDescriptionCaption, &ReportTextSet::Description};
    case ReportText::Investigation:
      return {kInvestigationCaption, &ReportTextSet::Investigation};
    case ReportText::Resolution:
      return {kResolutionCaption, &ReportTextSet::Resolution};
    case ReportText::Verification:
      return {kVerificationCaption, &ReportTextSet::Verification};
  }
  return {kDescriptionCaption, &ReportTextSet::Description};
}

// The text window shows the command's text under its caption (a step's
// template while its text is still empty); only a command that changes it
// enables it.
void ShowText(const TextSetUp& texts) {
  const TextOfReport shown = TextOf(texts.shown);
  const std::string& text = ReportTexts.*shown.member;
  frmEditWin.caption = shown.caption;
  frmEditWin.txtInfo.SetText(
      text.empty() && texts.templateName != nullptr ? ReadTemplate(texts.templateName) : text);
  ShownTextSnapshot = frmEditWin.txtInfo.Text();
  frmEditWin.txtInfo.enabled = texts.edits != Edits::Nothing;
}

// Sets the windows up as the command's row says, and enters the edit.
void SetUpEdit(const Command& c) {
  SetHeight(c.height);
  Open(c.opens);
  for (Field field : c.hides) field().visible = false;
  ShowText(c.texts);
  if (const PrStatus gives = StateGivenBy(c.action); gives != kNoStatus) {
    f.txtStatus.SetText(StatusName(gives));
  }
  if (c.dated != nullptr) c.dated().SetText(TodayText());
  if (c.sign == Sign::Always || (c.sign == Sign::WhenBlank && Blank(c.signer()))) {
    c.signer().SetText(CurrentUser);
  }
  if (c.more != nullptr) c.more();
  EnterEditMode();
  if (c.focus != nullptr) c.focus().SetFocus();
}

// Assign names the originator as verifier when nobody is named, unless
// reports close when resolved and so are never verified.
void NameOriginatorVerifier() {
  if (WorkflowOptions.WhenToClose != kCloseWhenResolved && Blank(f.txtVerifier)) {
    f.txtVerifier.SetText(ProblemRecord.Originator);
  }
}

// Modify opens the rows of every step the report has reached, and offers the
// states up to the furthest it has reached.
struct ModifyLevel {
  StateSet reachedBy;
  std::vector<ui::Control*> opens;
  std::vector<PrStatus> states;  // appended to the status list
  int height;                    // 0: as before
};

void OpenReachedSteps() {
  const std::array<ModifyLevel, 5> levels = {{
      {kAnyState & ~States({kNew}),
       {&f.txtInvestigator, &f.txtResolver, &f.txtVerifier, &f.txtHours[0], &f.txtHours[1],
        &f.txtHours[2], &f.txtStatus},
       {kNew, kAssigned, kPostponed},
       17},
      {States({kInvestigated, kResolved, kFailed, kVerified, kClosed}),
       {&f.txtHours[3], &f.txtInvDate},
       {kInvestigated},
       0},
      {States({kResolved, kFailed, kVerified, kClosed}),
       {&f.txtHours[4], &f.txtResDate},
       {kResolved},
       0},
      {States({kFailed, kVerified, kClosed}),
       {&f.txtHours[5], &f.txtVerDate},
       {kVerified, kFailed},
       0},
      {States({kClosed}), {&f.txtCloser, &f.txtCloseDate}, {kClosed}, 19},
  }};
  // A stored state that is none of the eight is repaired here: every state is
  // offered, but only the rows of the first step open, since how far the
  // report went is unknown (a later Modify opens the rest).
  const PrStatus status = ProblemRecord.Status;
  const bool known = status >= kNew && status <= kClosed;
  ClearList(f.lstStatus);
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const bool reached = known ? (levels[i].reachedBy & (1u << status)) != 0 : i == 0;
    if (known && !reached) break;
    for (const PrStatus state : levels[i].states) f.lstStatus.AddItem(StatusName(state));
    if (!reached) continue;
    Open(levels[i].opens);
    if (levels[i].height != 0) SetHeight(levels[i].height);
  }
}

// The common order, for every command but Originate, Postpone and Modify.
void RunWorkStep(const Command& c) {
  if (!HasPrivilege(c)) return;
  if (CheckCurrentReport() != 0) return;
  CurrentAction = c.action;
  if (!RefreshLocalDatabase()) return RefreshProblemList();
  if (!StartsFrom(c, ProblemRecord.Status, WorkflowOptions.AllowWork != 0)) {
    TellOtherState(c);
    return RefreshProblemList();
  }
  if (c.step != nullptr && !AskIfNotAssigned(c.step(), c.stepTitle)) {
    return RefreshProblemList();
  }
  const PrRecord read = ProblemRecord;
  if (!LockAndReadTexts()) return RefreshProblemList();
  if (!StillAsRead(c, read)) return;
  SetUpEdit(c);
}

// Postpone takes the lock first, and shows the list again before it refuses.
void RunPostpone(const Command& c) {
  CurrentAction = c.action;
  if (!HasPrivilege(c)) return;
  if (CheckCurrentReport() != 0) return;
  if (!LockAndReadTexts()) return;
  if (!RefreshLocalDatabase()) {
    ReleaseReportLock();
    return RefreshProblemList();
  }
  if (!StartsFrom(c, ProblemRecord.Status, false)) {
    ReleaseReportLock();
    RefreshProblemList();
    return TellOtherState(c);
  }
  SetUpEdit(c);
}

// Modify takes the lock first and works in every state.
void RunModify(const Command& c) {
  if (!HasPrivilege(c)) return;
  if (CheckCurrentReport() != 0) return;
  CurrentAction = c.action;
  if (!LockAndReadTexts()) return;
  if (!RefreshLocalDatabase()) {
    ReleaseReportLock();
    return RefreshProblemList();
  }
  SetUpEdit(c);
}

// Originate starts from an empty form of the current project.
void RunOriginate(const Command& c) {
  if (!HasPrivilege(c)) return;
  CurrentAction = c.action;
  ClearReportForm();
  ProblemRecord = PrRecord{};
  f.txtNumber.SetText("TBD");
  f.txtProject.SetText(CurrentProject);
  SetUpEdit(c);
}

}  // namespace

void StartCommand(Action action) {
  const Command& c = CommandOf(action);
  if (!WritesAllowed()) return;
  switch (action) {
    case Action::Originate:
      return RunOriginate(c);
    case Action::Postpone:
      return RunPostpone(c);
    case Action::Modify:
      return RunModify(c);
    default:
      return RunWorkStep(c);
  }
}

bool HasPrivilegeFor(Action action) {
  return HasPrivilege(CommandOf(action));
}

bool CommandOffered(Action action, bool haveReport, PrStatus status) {
  const Command& c = CommandOf(action);
  if (action == Action::Originate) return true;
  // Modify in any state, a damaged one too: Modify repairs it.
  if (action == Action::Modify) return haveReport;
  // The menu offers work on a New report only while AllowWork is 1; the
  // command itself accepts any value but 0.
  return haveReport && StartsFrom(c, status, WorkflowOptions.AllowWork == 1);
}

bool CommandOffersText(Action action, ReportText text) {
  const Command* c = FindCommand(action);
  return c == nullptr || text <= c->texts.lastOffered;
}

bool CommandChangesText(Action action, ReportText text) {
  const Command* c = FindCommand(action);
  if (c == nullptr) return true;  // viewing: read-only by the view itself
  return c->texts.edits == Edits::EveryText ||
         (c->texts.edits == Edits::ShownText && c->texts.shown == text);
}

const char* NotAssignedQuestion(Action action) {
  const Command* c = FindCommand(action);
  return c == nullptr ? nullptr : c->stepTitle;
}

void ShowFieldsCommandsHide() {
  for (const Command& c : kCommands) {
    for (Field field : c.hides) field().visible = true;
  }
}
