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

#include "list/pr_list.h"
#include "platform/forms.h"
#include "platform/text.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "records/util.h"
#include "screens/editwin.h"
#include "screens/pr.h"
#include "shell/mainmenu.h"

namespace {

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

void SetUpAssign();
void SetUpPostpone();
void SetUpInvestigate();
void SetUpResolve();
void SetUpVerifyOrFail();
void SetUpClose();
void SetUpModify();

// The facts of each command, one row each: the menu item that starts it, the
// privilege it needs and the refusal without it, the states it starts from
// (and those it also starts from while AllowWork is 1), what another state
// is told, the person field whose step it works on (asked about when that is
// somebody else) and its own set-up once the report is locked. The state a
// command gives and its log verb go with its action code (records/constant.h),
// which the save and the log read.
struct Command {
  Action action;
  ui::MenuItem& (*item)();
  std::int16_t UserRow::*privilege;
  const char* refusal;
  StateSet from;
  StateSet fromWithWork;
  StateRefusal otherState;
  ui::Control& (*step)();  // nullptr: nobody to ask about
  const char* stepTitle;
  void (*setUp)();
};

#define ITEM(name) []() -> ui::MenuItem& { return frmMainMenu.name; }
#define FIELD(name) []() -> ui::Control& { return frmProbRpt.name; }

// clang-format off
constexpr std::array<Command, 9> kCommands{{
  {Action::Originate,   ITEM(menuOriginate),   &UserRow::Standard, "You don't have ORIGINATE privilege.",
   kAnyState,                                  0,              StateRefusal::None,        nullptr, nullptr, nullptr},
  {Action::Assign,      ITEM(menuAssign),      &UserRow::AssignPR, "You don't have ASSIGN privilege.",
   States({kNew, kPostponed}),                 0,              StateRefusal::Changed,     nullptr, nullptr, SetUpAssign},
  {Action::Postpone,    ITEM(menuPostpone),    &UserRow::AssignPR, "You don't have ASSIGN privilege.",
   States({kNew, kAssigned, kInvestigated}),   0,              StateRefusal::Postpone,    nullptr, nullptr, SetUpPostpone},
  {Action::Investigate, ITEM(menuInvestigate), &UserRow::Standard, "You don't have INVESTIGATE privilege.",
   States({kAssigned}),                        States({kNew}), StateRefusal::ChangedStop,
   FIELD(txtInvestigator), "Investigation of this PR is not assigned", SetUpInvestigate},
  {Action::Resolve,     ITEM(menuResolve),     &UserRow::Standard, "You don't have RESOLVE privilege.",
   States({kAssigned, kInvestigated, kFailed}), States({kNew}), StateRefusal::Changed,
   FIELD(txtResolver), "Resolution of this PR is not assigned", SetUpResolve},
  {Action::Verify,      ITEM(menuVerify),      &UserRow::Standard, "You don't have VERIFY privilege.",
   States({kResolved}),                        0,              StateRefusal::Changed,
   FIELD(txtVerifier), "Verification of this PR is not assigned", SetUpVerifyOrFail},
  {Action::Fail,        ITEM(menuFail),        &UserRow::Standard, "You don't have VERIFY privilege.",
   States({kResolved}),                        0,              StateRefusal::Changed,
   FIELD(txtVerifier), "Verification of this PR is not assigned", SetUpVerifyOrFail},
  {Action::Close,       ITEM(menuClose),       &UserRow::CLOSEPR,  "You don't have CLOSE privilege.",
   States({kVerified}),                        0,              StateRefusal::Changed,     nullptr, nullptr, SetUpClose},
  {Action::Modify,      ITEM(menuModify),      &UserRow::Standard, "You don't have MODIFY privilege.",
   kAnyState,                                  0,              StateRefusal::None,        nullptr, nullptr, SetUpModify},
}};
// clang-format on

#undef ITEM
#undef FIELD

const Command& CommandOf(Action action) {
  for (const Command& c : kCommands) {
    if (c.action == action) return c;
  }
  return kCommands.back();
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
  c.setUp();
  EnterEditMode();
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
  c.setUp();
  EnterEditMode();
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
  c.setUp();
  EnterEditMode();
  frmProbRpt.txtTitle.SetFocus();
}

// The windows of an edit.

void Open(std::initializer_list<ui::Control*> fields) {
  for (ui::Control* field : fields) field->enabled = true;
}

void Hide(std::initializer_list<ui::Control*> fields) {
  for (ui::Control* field : fields) field->visible = false;
}

// The text window shows a text under its caption; only the command that
// works on it may change it.
void ShowText(const char* caption, const std::string& text, bool editable) {
  frmEditWin.caption = caption;
  frmEditWin.txtInfo.SetText(text);
  ShownTextSnapshot = frmEditWin.txtInfo.Text();
  frmEditWin.txtInfo.enabled = editable;
}

// A step's own text, or its template while the text is still empty.
std::string TextOrTemplate(const std::string& text, const char* templateName) {
  return text.empty() ? ReadTemplate(templateName) : text;
}

void SetHeight(int height) {
  frmProbRpt.height = height;
  TileTextWindow();
}

bool Blank(const ui::Control& field) {
  return text::TrimRight(field.Text()).empty();
}

void SetUpAssign() {
  ProbRptForm& f = frmProbRpt;
  ShowText(kDescriptionCaption, ReportTexts.Description, false);
  SetHeight(17);
  Open({&f.chkNotify, &f.txtPriority, &f.txtInvestigator, &f.txtResolver, &f.txtVerifier,
        &f.txtHours[0], &f.txtHours[1], &f.txtHours[2], &f.txtLast});
  Hide({&f.txtHours[3], &f.txtHours[4], &f.txtHours[5], &f.txtInvDate, &f.txtResDate,
        &f.txtVerDate});
  f.txtStatus.SetText("Assigned");
  if (WorkflowOptions.WhenToClose != kCloseWhenResolved && Blank(f.txtVerifier)) {
    f.txtVerifier.SetText(ProblemRecord.Originator);
  }
  f.txtInvestigator.SetFocus();
}

void SetUpPostpone() {
  ShowText(kDescriptionCaption, ReportTexts.Description, false);
  SetHeight(17);
  frmProbRpt.txtStatus.SetText("Postponed");
}

void SetUpInvestigate() {
  ProbRptForm& f = frmProbRpt;
  SetHeight(17);
  ShowText(kInvestigationCaption, TextOrTemplate(ReportTexts.Investigation, "INV.TEM"), true);
  Open({&f.txtHours[3], &f.txtHours[1], &f.txtHours[2], &f.txtLast});
  Hide({&f.txtHours[4], &f.txtHours[5], &f.txtResDate, &f.txtVerDate});
  f.txtInvDate.SetText(TodayText());
  f.txtStatus.SetText("Investigated");
  if (Blank(f.txtInvestigator)) f.txtInvestigator.SetText(CurrentUser);
  f.txtHours[3].SetFocus();
}

void SetUpResolve() {
  ProbRptForm& f = frmProbRpt;
  ShowText(kResolutionCaption, TextOrTemplate(ReportTexts.Resolution, "RES.TEM"), true);
  SetHeight(17);
  Open({&f.txtHours[4], &f.txtHours[2], &f.txtLast});
  Hide({&f.txtHours[5], &f.txtVerDate});
  f.txtResDate.SetText(TodayText());
  f.txtStatus.SetText("Resolved");
  if (Blank(f.txtResolver)) f.txtResolver.SetText(CurrentUser);
  f.txtHours[4].SetFocus();
}

void SetUpVerifyOrFail() {
  ProbRptForm& f = frmProbRpt;
  ShowText(kVerificationCaption, TextOrTemplate(ReportTexts.Verification, "VER.TEM"), true);
  SetHeight(17);
  Open({&f.txtHours[5], &f.txtLast});
  f.txtVerDate.SetText(TodayText());
  f.txtStatus.SetText(CurrentAction == Action::Fail ? "Failed" : "Verified");
  if (Blank(f.txtVerifier)) f.txtVerifier.SetText(CurrentUser);
  f.txtHours[5].SetFocus();
}

void SetUpClose() {
  ProbRptForm& f = frmProbRpt;
  ShowText(kDescriptionCaption, ReportTexts.Description, false);
  SetHeight(19);
  Open({&f.txtCloser});
  f.txtCloseDate.SetText(TodayText());
  f.txtCloser.SetText(CurrentUser);
  f.txtStatus.SetText("Closed");
  f.txtCloser.SetFocus();
}

// Modify opens the rows of every step the report has reached, and offers the
// states up to the furthest it has reached.
struct ModifyLevel {
  StateSet reachedBy;
  std::initializer_list<const char*> states;  // appended to the status list
  int height;                                 // 0: as before
};

void SetUpModify() {
  ProbRptForm& f = frmProbRpt;
  Open({&f.txtTitle, &f.txtOriginator, &f.txtOrigDate, &f.txtProbType, &f.txtPriority, &f.txtDetect,
        &f.chkNotify, &f.chkAttachment, &f.txtLast});
  SetHeight(11);
  const std::array<std::initializer_list<ui::Control*>, 5> opens = {{
      {&f.txtInvestigator, &f.txtResolver, &f.txtVerifier, &f.txtHours[0], &f.txtHours[1],
       &f.txtHours[2], &f.txtStatus},
      {&f.txtHours[3], &f.txtInvDate},
      {&f.txtHours[4], &f.txtResDate},
      {&f.txtHours[5], &f.txtVerDate},
      {&f.txtCloser, &f.txtCloseDate},
  }};
  const std::array<ModifyLevel, 5> levels = {{
      {kAnyState & ~States({kNew}), {"New", "Assigned", "Postponed"}, 17},
      {States({kInvestigated, kResolved, kFailed, kVerified, kClosed}), {"Investigated"}, 0},
      {States({kResolved, kFailed, kVerified, kClosed}), {"Resolved"}, 0},
      {States({kFailed, kVerified, kClosed}), {"Verified", "Failed"}, 0},
      {States({kClosed}), {"Closed"}, 19},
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
    for (const char* state : levels[i].states) f.lstStatus.AddItem(state);
    if (!reached) continue;
    Open(opens[i]);
    if (levels[i].height != 0) SetHeight(levels[i].height);
  }
  ShowText(kDescriptionCaption, ReportTexts.Description, true);
  TileTextWindow();
}

void BeginOriginate() {
  ProbRptForm& f = frmProbRpt;
  const Command& c = CommandOf(Action::Originate);
  if (!HasPrivilege(c)) return;
  CurrentAction = Action::Originate;
  SetHeight(11);
  frmEditWin.caption = kDescriptionCaption;
  ClearReportForm();
  ProblemRecord = PrRecord{};
  f.txtNumber.SetText("TBD");
  f.txtStatus.SetText("New");
  f.txtOriginator.SetText(CurrentUser);
  f.txtOrigDate.SetText(TodayText());
  f.txtProject.SetText(CurrentProject);
  EnterEditMode();
  Open({&f.txtTitle, &f.txtOriginator, &f.txtProbType, &f.txtPriority, &f.txtDetect, &f.chkNotify,
        &f.chkAttachment, &frmEditWin.txtInfo, &f.txtLast});
  ShowText(kDescriptionCaption, ReadTemplate("DES.TEM"), true);
  f.txtTitle.SetFocus();
}

}  // namespace

void StartCommand(Action action) {
  const Command& c = CommandOf(action);
  if (!WritesAllowed()) return;
  switch (action) {
    case Action::Originate:
      return BeginOriginate();
    case Action::Postpone:
      return RunPostpone(c);
    case Action::Modify:
      return RunModify(c);
    default:
      return RunWorkStep(c);
  }
}

void BeginAssign() {
  StartCommand(Action::Assign);
}
void BeginPostpone() {
  StartCommand(Action::Postpone);
}
void BeginInvestigate() {
  StartCommand(Action::Investigate);
}
void BeginResolve() {
  StartCommand(Action::Resolve);
}
void BeginVerifyOrFail(const std::string& statusName) {
  StartCommand(statusName == "Failed" ? Action::Fail : Action::Verify);
}
void BeginClose() {
  StartCommand(Action::Close);
}
void BeginModify() {
  StartCommand(Action::Modify);
}

void OfferCommands(bool haveReport, PrStatus status) {
  for (const Command& c : kCommands) {
    ui::MenuItem& item = c.item();
    if (c.action == Action::Originate) {
      item.enabled = true;
    } else if (c.action == Action::Modify) {
      item.enabled = haveReport;  // in any state, a damaged one too: Modify repairs it
    } else {
      // The menu offers work on a New report only while AllowWork is 1; the
      // command itself accepts any value but 0.
      item.enabled = haveReport && StartsFrom(c, status, WorkflowOptions.AllowWork == 1);
    }
  }
}

void WireCommands() {
  for (const Command& c : kCommands) {
    const Action action = c.action;
    c.item().onClick = [action] { StartCommand(action); };
  }
}
