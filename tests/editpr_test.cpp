// The report commands: their privileges and the states they start from, the
// question when a step is somebody else's, what each puts into the windows,
// Modify's levels, the closing question of the save, a report saved by
// another workstation while a command starts, and a report's whole way from
// New to Closed with a log line for every save.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "list_fixture.h"
#include "records/fxwl2.h"
#include "screens/editwin.h"
#include "screens/pr.h"
#include "setup/config.h"
#include "shell/mainmenu.h"
#include "shell/sel_user.h"
#include "workflow/editpr.h"

namespace {

// Starts the report commands by direct calls and checks what they leave in the forms, in the
// shared table, in the text file and in the log. A test usually stores one report through
// OneReport and changes its stored state with StoredElsewhere, so that the next command has to
// read it afresh. A box that a command opens is answered during the call itself, so its ExpectBox
// must be queued beforehand. The forms, the edit lock and WorkflowOptions are shared by successive
// commands, so an edit is ended by Cancel, ReturnToList or a completed save before the next one
// starts.
class EditPRTest : public CommandTest {
 protected:
  // One report in a state, the list opened on it.
  void OneReport(PrStatus status, const std::function<void(PrRecord&)>& make = {}) {
    // The caller's function runs after the status is set, so it adds to the record and could even
    // replace the status.
    AddReports(1, [&](PrRecord& r, int) {
      r.Status = status;
      if (make) make(r);
    });
    // Writing the texts gives the report its file, without which a command would first open a box
    // about the missing file. The list is opened last so that it finds the stored report.
    WriteTexts(1, {"the description", "", "", ""});
    OpenProblemList();
  }

  // Reads the row from the shared table rather than from ProblemRecord, so a test sees what a save
  // really wrote and not what the program still holds in memory.
  static PrRecord Stored(int number) {
    auto shared = store::Table::Open(ProjectDbPath, PrDataTable());
    shared->SetIndex("IdxNumber");
    EXPECT_TRUE(shared->Seek(std::int64_t{number}));
    return RecordOf(shared->Read());
  }

  // Another workstation saves a change of report 1.
  static void StoredElsewhere(const std::function<void(PrRecord&)>& change) {
    // The change goes through a table handle of its own and leaves ProblemRecord and the open list
    // as they were. The program can learn of it only by reading the report again, which is what
    // the tests rely on.
    auto shared = store::Table::Open(ProjectDbPath, PrDataTable());
    shared->SetIndex("IdxNumber");
    ASSERT_TRUE(shared->Seek(std::int64_t{1}));
    // The whole row is read, changed and written back, so fields that the change does not name
    // keep their stored values.
    PrRecord r = RecordOf(shared->Read());
    change(r);
    shared->Write([&] { shared->Update(RowOf(r)); });
  }

  // An edit is under way only when Save is offered and the data form is showing; a refused command
  // must leave this false.
  static bool Editing() { return frmMainMenu.menuSave.visible && frmProbRpt.Visible(); }

  // Another process may take the lock: nobody holds it.
  static bool LockFree() { return fs::EditLock::Take(ReportTextPath(1)) != nullptr; }

  std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    fs::ReadLines(Home() + "/ALPHA/transact.log", lines);
    return lines;
  }
};

TEST_F(EditPRTest, WithoutItsPrivilegeACommandIsRefusedAndNothingChanges) {
  struct Case {
    Action action;
    std::int16_t UserRow::*privilege;
    const char* message;
  };
  // Six of the nine commands go by Standard. Postpone shares both the privilege and the message of
  // Assign, and Fail gives the message of Verify, so neither has a wording of its own.
  const Case cases[] = {
      {Action::Originate, &UserRow::Standard, "You don't have ORIGINATE privilege."},
      {Action::Assign, &UserRow::AssignPR, "You don't have ASSIGN privilege."},
      {Action::Postpone, &UserRow::AssignPR, "You don't have ASSIGN privilege."},
      {Action::Investigate, &UserRow::Standard, "You don't have INVESTIGATE privilege."},
      {Action::Resolve, &UserRow::Standard, "You don't have RESOLVE privilege."},
      {Action::Verify, &UserRow::Standard, "You don't have VERIFY privilege."},
      {Action::Fail, &UserRow::Standard, "You don't have VERIFY privilege."},
      {Action::Close, &UserRow::CLOSEPR, "You don't have CLOSE privilege."},
      {Action::Modify, &UserRow::Standard, "You don't have MODIFY privilege."},
  };
  OneReport(kNew);
  for (const Case& c : cases) {
    // The full row is set again for each case, because the case before took one privilege away;
    // only the one under test is then 0.
    UserRecord = {"Alice", 1, 1, 1, 1, ""};
    UserRecord.*c.privilege = 0;
    script.ExpectBox(c.message);
    StartCommand(c.action);
    EXPECT_FALSE(Editing()) << c.message;
    EXPECT_FALSE(ReportLocked());
  }
  // Assign and Postpone need only their own privilege.
  UserRecord = {"Alice", 0, 1, 0, 0, ""};
  StartCommand(Action::Assign);
  EXPECT_TRUE(Editing());
}

// Each command re-reads the report and refuses a state it does not start
// from, with its message; the list then shows the state read.
TEST_F(EditPRTest, AStateTheCommandDoesNotStartFromIsRefused) {
  struct Case {
    Action action;
    PrStatus status;
    std::int16_t allowWork;
    const char* message;  // nullptr: the command starts
  };
  const std::string changed = "The status of problem 0001 has been changed by another user";
  // The short words stand for full messages: "changed." is the text with its full stop, as
  // Investigate gives it, and "changed" is the same text without it, as Assign, Resolve, Verify
  // and Close give it. "postpone" has a text of its own.
  const Case cases[] = {
      {Action::Assign, kAssigned, 0, "changed"},
      {Action::Assign, kPostponed, 0, nullptr},
      {Action::Investigate, kNew, 0, "changed."},
      {Action::Investigate, kNew, 1, nullptr},
      {Action::Investigate, kInvestigated, 1, "changed."},
      {Action::Resolve, kFailed, 0, nullptr},
      {Action::Resolve, kVerified, 0, "changed"},
      {Action::Resolve, kNew, 1, nullptr},
      {Action::Verify, kFailed, 0, "changed"},
      {Action::Fail, kResolved, 0, nullptr},
      {Action::Close, kResolved, 0, "changed"},
      {Action::Postpone, kResolved, 0, "postpone"},
      {Action::Postpone, kInvestigated, 0, nullptr},
      {Action::Modify, kClosed, 0, nullptr},
  };
  // Alice is named for all three steps, so the question about somebody else's step cannot come up
  // and the state alone decides.
  OneReport(kNew, [](PrRecord& r) { r.Investigator = r.Resolver = r.Verifier = "Alice"; });
  for (const Case& c : cases) {
    SCOPED_TRACE(LogVerb(c.action) + std::string(" from state ") + std::to_string(c.status));
    // Ends the edit that an accepted case before this one left open, together with its lock. Only
    // then is the new state stored, behind the back of the list.
    ReturnToList();
    StoredElsewhere([&](PrRecord& r) { r.Status = c.status; });
    // With AllowWork at 1, Investigate and Resolve also start from New, which skips the
    // assignment. It does not open every state: Investigate still refuses a report that is already
    // Investigated.
    WorkflowOptions.AllowWork = c.allowWork;
    if (c.message == nullptr) {
      StartCommand(c.action);
      EXPECT_TRUE(Editing());
      EXPECT_TRUE(ReportLocked());
      continue;
    }
    const std::string message = std::string(c.message) == "postpone"
                                    ? "You may not postpone problem number 0001"
                                : std::string(c.message) == "changed." ? changed + "."
                                                                       : changed;
    script.ExpectBox(message);
    StartCommand(c.action);
    EXPECT_FALSE(Editing());
    EXPECT_FALSE(ReportLocked());
    // ReportLocked tells what this program believes it holds, while LockFree tries to take the
    // lock on the text file. Both are checked so that a refusal cannot leave the file locked
    // unnoticed.
    EXPECT_TRUE(LockFree());
    EXPECT_EQ(ProblemRecord.Status, c.status) << "the list shows the state read";
  }
}

TEST_F(EditPRTest, AStepOfSomebodyElseIsAskedAboutAndNoChangesNothing) {
  OneReport(kAssigned, [](PrRecord& r) { r.Investigator = "Bob"; });
  const std::string question =
      "Investigation of this PR is not assigned\r\nto you (Alice).\r\n\r\nDo you want to continue?";
  // No comes first because it must leave nothing behind: the second start has to meet the same
  // report and ask the same question again.
  script.ExpectBox(question, ui::Answer::No);
  StartCommand(Action::Investigate);
  EXPECT_FALSE(Editing());
  EXPECT_FALSE(ReportLocked());
  // Yes goes on and keeps the named investigator.
  script.ExpectBox(question, ui::Answer::Yes);
  StartCommand(Action::Investigate);
  EXPECT_TRUE(Editing());
  EXPECT_EQ(text::TrimRight(frmProbRpt.txtInvestigator.Text()), "Bob");
}

TEST_F(EditPRTest, TheStepsPersonIsFoundWhateverTheCaseAndPaddingAndAnEmptyOneIsFilledIn) {
  OneReport(kResolved, [](PrRecord& r) { r.Verifier = "alice"; });
  // The user and the stored verifier differ in case only, "ALICE" against "alice", and no box is
  // queued, so the match must ignore case.
  CurrentUser = "ALICE";
  StartCommand(Action::Verify);  // no question
  ASSERT_TRUE(Editing());
  // The edit has to be cancelled before the next start, since it still holds the report's lock.
  frmMainMenu.menuCancel.onClick();
  // Nobody named: asked, and Yes makes the current user the verifier.
  StoredElsewhere([](PrRecord& r) { r.Verifier = ""; });
  script.ExpectBox(
      "Verification of this PR is not assigned\r\nto you (ALICE).\r\n\r\nDo you want to continue?",
      ui::Answer::Yes);
  StartCommand(Action::Fail);
  ASSERT_TRUE(Editing());
  // An empty name is replaced by the current user as written, whereas a name already there, such
  // as Bob in the test above, survives a Yes. The new status and the date appear in the form
  // before anything is saved.
  EXPECT_EQ(frmProbRpt.txtVerifier.Text(), "ALICE");
  EXPECT_EQ(frmProbRpt.txtStatus.Text(), "Failed");
  EXPECT_EQ(frmProbRpt.txtVerDate.Text(), "05-Mar-94");
}

// What each command opens, hides and fills in, and where it puts the focus
// and the text window.
TEST_F(EditPRTest, EachCommandSetsUpItsFieldsTextAndHeight) {
  struct Case {
    Action action;
    PrStatus from;
    int height;
    const char* status;
    const char* caption;
    bool textOpen;
    std::vector<std::string> opened;  // every enabled field of the data form
    std::vector<std::string> hidden;
    std::string focus;
  };
  const std::vector<std::string> hiddenByAssign = {"txtHours(3)", "txtHours(4)", "txtHours(5)",
                                                   "txtInvDate",  "txtResDate",  "txtVerDate"};
  // Hours 0 to 2 stand with the investigator, resolver and verifier that Assign names, and 3 to 5
  // belong to the work of the three steps. Investigate thus opens its own 3 and also 1 and 2 for
  // the steps still ahead, Resolve opens 4 and 2, and Verify only 5. The hidden fields shrink the
  // same way, from six at Assign to none at Verify.
  const Case cases[] = {
      {Action::Assign,
       kNew,
       17,
       "Assigned",
       kDescriptionCaption,
       false,
       {"chkNotify", "txtPriority", "txtInvestigator", "txtHours(0)", "txtResolver", "txtHours(1)",
        "txtVerifier", "txtHours(2)", "txtLast"},
       hiddenByAssign,
       "txtInvestigator"},
      {Action::Postpone, kAssigned, 17, "Postponed", kDescriptionCaption, false, {}, {}, ""},
      {Action::Investigate,
       kAssigned,
       17,
       "Investigated",
       kInvestigationCaption,
       true,
       {"txtHours(3)", "txtHours(1)", "txtHours(2)", "txtLast"},
       {"txtHours(4)", "txtHours(5)", "txtResDate", "txtVerDate"},
       "txtHours(3)"},
      {Action::Resolve,
       kInvestigated,
       17,
       "Resolved",
       kResolutionCaption,
       true,
       {"txtHours(4)", "txtHours(2)", "txtLast"},
       {"txtHours(5)", "txtVerDate"},
       "txtHours(4)"},
      {Action::Verify,
       kResolved,
       17,
       "Verified",
       kVerificationCaption,
       true,
       {"txtHours(5)", "txtLast"},
       {},
       "txtHours(5)"},
      {Action::Close,
       kVerified,
       19,
       "Closed",
       kDescriptionCaption,
       false,
       {"txtCloser"},
       {},
       "txtCloser"},
      {Action::Originate,
       kNew,
       11,
       "New",
       kDescriptionCaption,
       true,
       {"txtTitle", "txtOriginator", "txtPriority", "txtProbType", "chkNotify", "txtDetect",
        "chkAttachment", "txtLast"},
       {},
       "txtTitle"},
  };
  // The three Alices keep the question about the step's person away. The closer Zoe is there so
  // that Close can be seen to put the current user in place of a stored name.
  OneReport(kNew, [](PrRecord& r) {
    r.Investigator = r.Resolver = r.Verifier = "Alice";
    r.Closer = "Zoe";
  });
  // A control that is not part of an array has a negative index and goes by its bare name; the
  // fourth of the hours becomes "txtHours(3)", as the table writes it.
  auto name = [](const ui::Control& c) {
    return c.index < 0 ? c.name : c.name + "(" + std::to_string(c.index) + ")";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(LogVerb(c.action));
    ReturnToList();
    StoredElsewhere([&](PrRecord& r) { r.Status = c.from; });
    StartCommand(c.action);
    ASSERT_TRUE(Editing());
    EXPECT_EQ(frmProbRpt.height, c.height);
    // The text window starts on the row where the data form ends, so a height of 17 also means a
    // top of 17. A change to one without the other would leave a gap or an overlap.
    EXPECT_EQ(frmEditWin.top, c.height);
    EXPECT_EQ(text::TrimRight(frmProbRpt.txtStatus.Text()), c.status);
    EXPECT_EQ(frmEditWin.caption, c.caption);
    EXPECT_EQ(frmEditWin.txtInfo.enabled, c.textOpen);
    std::vector<std::string> opened, hidden;
    for (const auto& control : frmProbRpt.controls()) {
      const bool field = control->kind == ui::Kind::TextBox || control->kind == ui::Kind::CheckBox;
      // Every enabled field except txtProject is collected, so a field opened by mistake fails the
      // comparison just as a missing one does. A new field on the form has to be added to the
      // cases that open it.
      if (field && control->enabled && control.get() != &frmProbRpt.txtProject)
        opened.push_back(name(*control));
      // List boxes are left out because they may be hidden at any time, also after Cancel.
      if (!control->visible && control->kind != ui::Kind::ListBox) hidden.push_back(name(*control));
    }
    std::vector<std::string> expected = c.opened;
    std::sort(expected.begin(), expected.end());
    // Both sides are sorted, so the order of the controls on the form does not matter.
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, expected);
    expected = c.hidden;
    std::sort(expected.begin(), expected.end());
    std::sort(hidden.begin(), hidden.end());
    EXPECT_EQ(hidden, expected);
    const ui::Control* focus = ui::ActiveControl();
    // Postpone opens no field and names no focus, so there is nothing to compare for it.
    if (!c.focus.empty()) {
      ASSERT_NE(focus, nullptr);
      EXPECT_EQ(name(*focus), c.focus);
    }
    if (c.action == Action::Close) {
      EXPECT_EQ(text::TrimRight(frmProbRpt.txtCloser.Text()), "Alice") << "the closer replaced";
    }
    if (c.action == Action::Originate) {
      EXPECT_EQ(frmProbRpt.txtNumber.Text(), "TBD");
      EXPECT_EQ(frmProbRpt.txtOrigDate.Text(), "05-Mar-94");
    }
    frmMainMenu.menuCancel.onClick();
    // Cancel has to show again what the command hid; otherwise the next case would start with
    // fields missing.
    for (const auto& control : frmProbRpt.controls()) {
      EXPECT_TRUE(control->visible || control->kind == ui::Kind::ListBox)
          << name(*control) << " hidden after Cancel";
    }
  }
}

TEST_F(EditPRTest, ModifyOpensTheRowsOfEveryStepReachedAndOffersTheStatesUpToIt) {
  struct Case {
    PrStatus status;
    int height;
    std::vector<std::string> states;
    bool closerOpen;
  };
  const std::vector<std::string> all = {"New",      "Assigned", "Postponed", "Investigated",
                                        "Resolved", "Verified", "Failed",    "Closed"};
  // The rows follow the state: 11 for New, 17 once the report has gone further, 19 with the
  // closer. Postponed is third of the eight, so three states are offered. For New the list is
  // empty and the status field stays shut. The values 0 and 9 lie on either side of the valid
  // range and get all eight states, but not the closer.
  const Case cases[] = {
      {kNew, 11, {}, false},
      {kPostponed, 17, {"New", "Assigned", "Postponed"}, false},
      {kFailed,
       17,
       {"New", "Assigned", "Postponed", "Investigated", "Resolved", "Verified", "Failed"},
       false},
      {kClosed, 19, all, true},
      // A state that is none of the eight: every state offered for its repair.
      {PrStatus{0}, 17, all, false},
      {PrStatus{9}, 17, all, false},
  };
  OneReport(kNew);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    ReturnToList();
    StoredElsewhere([&](PrRecord& r) { r.Status = c.status; });
    StartCommand(Action::Modify);
    ASSERT_TRUE(Editing());
    EXPECT_EQ(frmProbRpt.height, c.height);
    EXPECT_EQ(Items(frmProbRpt.lstStatus), c.states);
    EXPECT_EQ(frmProbRpt.txtStatus.enabled, !c.states.empty());
    EXPECT_EQ(frmProbRpt.txtCloser.enabled, c.closerOpen);
    EXPECT_TRUE(frmEditWin.txtInfo.enabled);
    EXPECT_TRUE(frmProbRpt.txtTitle.HasFocus());
    frmMainMenu.menuCancel.onClick();
  }
}

// The save of a report stored in no state wants one of the eight, and
// keeps the edit until it has one.
TEST_F(EditPRTest, ModifyRepairsAReportStoredInNoStateAndNeverStoresNone) {
  // Detect is filled in so that the missing status is the only thing the save can object to.
  OneReport(PrStatus{0}, [](PrRecord& r) { r.Detect = "Beta Test"; });
  StartCommand(Action::Modify);
  ASSERT_TRUE(Editing());
  EXPECT_EQ(frmProbRpt.txtStatus.Text(), "");
  script.ExpectBox("Status not entered.", ui::Answer::Ok, "Data Entry Error");
  SaveReport();
  EXPECT_TRUE(script.Done());
  ASSERT_TRUE(Editing());
  EXPECT_TRUE(frmProbRpt.txtStatus.HasFocus());
  EXPECT_EQ(Stored(1).Status, 0) << "nothing written";
  frmProbRpt.txtStatus.SetText("Assigned");
  SaveReport();
  ASSERT_FALSE(Editing());
  EXPECT_EQ(Stored(1).Status, kAssigned);
}

// The edit lock is held on the text file, but a report that has none is told
// so, and only a save makes its file.
TEST_F(EditPRTest, AReportWithoutItsTextFileIsToldAndGetsOneOnlyFromASave) {
  OneReport(kNew, [](PrRecord& r) { r.Detect = "Beta Test"; });
  const std::string path = ReportTextPath(1);
  std::filesystem::remove(path);
  // The expected text is built from the path and the system's own reason, so the test does not
  // depend on the wording of one platform.
  const std::string told = "Can't open file " + path + "\r\n\r\n" + fs::MissingFileReason();
  script.ExpectBox(told, ui::Answer::Ok, "");
  StartCommand(Action::Modify);
  ASSERT_TRUE(script.Done());
  ASSERT_TRUE(Editing());
  EXPECT_EQ(ReportTexts.Description, "");
  // The lock must hold even though the text file was removed, or two workstations could edit such
  // a report at once.
  EXPECT_FALSE(LockFree()) << "the report is locked meanwhile";
  frmMainMenu.menuCancel.onClick();
  EXPECT_FALSE(std::filesystem::exists(path)) << "Cancel leaves no file";
  EXPECT_TRUE(LockFree());
  EXPECT_FALSE(std::filesystem::exists(path)) << "nor does a lock taken and given up";

  script.ExpectBox(told, ui::Answer::Ok, "");
  StartCommand(Action::Modify);
  ASSERT_TRUE(script.Done()) << "told again";
  frmEditWin.txtInfo.SetText("written again");
  SaveReport();
  ASSERT_FALSE(Editing());
  // The texts are read back from the file, so the check cannot be met by what the edit left in
  // memory.
  ReadReportTexts();
  EXPECT_EQ(ReportTexts.Description, "written again");
}

// The resolver follows an investigator chosen from the users, so that Save
// may come at once.
TEST_F(EditPRTest, AssignSavesAtOnceAfterTheInvestigatorIsChosenFromThePickList) {
  for (const char* name : {"Alice", "Bob"}) {
    frmSelUser.lstUsers.AddItem(text::PadRight(name, kNameWidth));
  }
  OneReport(kNew);
  StartCommand(Action::Assign);
  ASSERT_TRUE(Editing());
  ASSERT_TRUE(frmProbRpt.txtInvestigator.HasFocus());
  // From the investigator's field, two Downs land on Bob, the second of the two names, and Enter
  // takes him. Saving is the very next step, so the resolver must already have been filled in by
  // then.
  script.Key(ui::key::Down)
      .Key(ui::key::Down)
      .Key(ui::key::Enter)
      .Then([] { SaveReport(); })
      .Then([] { ui::EndProgram(0); });
  // EndProgram leaves ui::Run as an exception, so the throw is the normal end of the script here.
  EXPECT_THROW(ui::Run(), ui::ProgramEnd);
  EXPECT_TRUE(script.Done());
  ASSERT_FALSE(Editing());
  EXPECT_EQ(text::TrimRight(Stored(1).Investigator), "Bob");
  EXPECT_EQ(text::TrimRight(Stored(1).Resolver), "Bob");
}

TEST_F(EditPRTest, AssignNamesTheOriginatorVerifierUnlessReportsCloseWhenResolved) {
  OneReport(kNew, [](PrRecord& r) { r.Originator = "Olga"; });
  WorkflowOptions.WhenToClose = kCloseWhenResolved;
  StartCommand(Action::Assign);
  EXPECT_EQ(text::TrimRight(frmProbRpt.txtVerifier.Text()), "");
  // WhenToClose is read as the command starts, so the first edit is cancelled and Assign started
  // anew for the changed option to show.
  frmMainMenu.menuCancel.onClick();
  WorkflowOptions.WhenToClose = kCloseSeparately;
  StartCommand(Action::Assign);
  // The 4 letters of the name and 21 blanks make 25 characters: the name is put into the field
  // padded, which is why other checks trim before they compare.
  EXPECT_EQ(frmProbRpt.txtVerifier.Text(), std::string("Olga") + std::string(21, ' '));
  // The save wants a resolver.
  script.ExpectBox("Resolver not entered.", ui::Answer::Ok, "Data Entry Error");
  SaveReport();
  EXPECT_TRUE(Editing());
  EXPECT_TRUE(frmProbRpt.txtResolver.HasFocus());
}

// The closing question of the save: after Resolve only while reports close
// when resolved, after every Verify, never after Fail.
TEST_F(EditPRTest, TheSaveAsksToCloseAfterVerifyAndAfterResolveWhenReportsCloseThen) {
  struct Case {
    Action action;
    std::int16_t whenToClose;
    bool asked;
  };
  const Case cases[] = {
      {Action::Resolve, kCloseWhenResolved, true}, {Action::Resolve, kCloseWhenVerified, false},
      {Action::Verify, kCloseWhenResolved, true},  {Action::Verify, kCloseWhenVerified, true},
      {Action::Verify, kCloseSeparately, true},    {Action::Fail, kCloseWhenResolved, false},
  };
  OneReport(kAssigned, [](PrRecord& r) { r.Investigator = r.Resolver = r.Verifier = "Alice"; });
  for (const Case& c : cases) {
    SCOPED_TRACE(LogVerb(c.action) + std::string(" when to close ") +
                 std::to_string(c.whenToClose));
    // Resolve starts from Assigned, Verify and Fail from Resolved. The closer is cleared because a
    // Yes in an earlier case stored Alice there, which would spoil the check for an empty closer.
    StoredElsewhere([&](PrRecord& r) {
      r.Status = c.action == Action::Resolve ? kAssigned : kResolved;
      r.Closer = "";
    });
    WorkflowOptions.WhenToClose = c.whenToClose;
    StartCommand(c.action);
    ASSERT_TRUE(Editing());
    frmEditWin.txtInfo.SetText("what was done");
    if (c.asked) script.ExpectBox("Do you want to close the PR?", ui::Answer::Yes);
    SaveReport();
    ASSERT_FALSE(Editing());
    const PrRecord stored = Stored(1);
    // A Yes stores Closed in place of the state the command gives, so a single save covers both
    // steps. Without the question the command's own state is stored and the closer stays empty.
    EXPECT_EQ(stored.Status, c.asked ? kClosed : StateGivenBy(c.action));
    EXPECT_EQ(text::TrimRight(stored.Closer), c.asked ? "Alice" : "");
  }
}

// Between the fresh read and the lock nothing is held: a save another
// workstation makes then is found once the lock is taken, and stays.
TEST_F(EditPRTest, AReportSavedElsewhereBeforeTheLockIsNotEditedOver) {
  // Bob is named so that the question comes up. While it waits for its answer, the script gets its
  // turn to save the other change, after the command's read and before its lock.
  OneReport(kAssigned, [](PrRecord& r) { r.Investigator = "Bob"; });
  script.Then([] { StoredElsewhere([](PrRecord& r) { r.Title = "saved by Bob meanwhile"; }); })
      .ExpectBox(
          "Investigation of this PR is not assigned\r\nto you (Alice).\r\n\r\nDo you "
          "want to continue?",
          ui::Answer::Yes)
      .ExpectBox("Problem report 0001 has been changed by another user.");
  StartCommand(Action::Investigate);
  EXPECT_FALSE(Editing());
  EXPECT_FALSE(ReportLocked());
  EXPECT_TRUE(LockFree());
  EXPECT_EQ(text::TrimRight(Stored(1).Title), "saved by Bob meanwhile");
  // The refusal also refreshes the record in memory, so the list does not go on showing the old
  // title.
  EXPECT_EQ(text::TrimRight(ProblemRecord.Title), "saved by Bob meanwhile") << "read again";
}

// New to Closed through every step, each save in the log.
TEST_F(EditPRTest, AReportGoesFromNewToClosedWithALogLineForEverySave) {
  OpenProblemList();
  StartCommand(Action::Originate);
  frmProbRpt.txtTitle.SetText("Printer hangs");
  frmProbRpt.txtPriority.SetText("3 Major");
  frmProbRpt.txtProbType.SetText("Hardware");
  frmProbRpt.txtDetect.SetText("Beta Test");
  frmEditWin.txtInfo.SetText("It hangs.");
  // The number is given out by the save, not when the edit starts; the first report of an empty
  // table gets 1, shown as 0001.
  script.ExpectBox("Your problem report has been assigned number 0001");
  SaveReport();
  ASSERT_FALSE(Editing());
  EXPECT_EQ(Stored(1).Status, kNew);

  StartCommand(Action::Assign);
  frmProbRpt.txtInvestigator.SetText("Alice");
  frmProbRpt.txtResolver.SetText("Alice");
  SaveReport();
  for (Action step : {Action::Investigate, Action::Resolve, Action::Verify}) {
    StartCommand(step);
    ASSERT_TRUE(Editing()) << LogVerb(step);
    frmEditWin.txtInfo.SetText(std::string("text of ") + LogVerb(step));
    // A Yes here would close the report at once and leave the separate Close below no Verified
    // report to start from.
    if (step == Action::Verify) script.ExpectBox("Do you want to close the PR?", ui::Answer::No);
    SaveReport();
    ASSERT_FALSE(Editing()) << LogVerb(step);
    EXPECT_EQ(Stored(1).Status, StateGivenBy(step));
  }
  StartCommand(Action::Close);
  SaveReport();
  EXPECT_EQ(Stored(1).Status, kClosed);
  std::vector<std::string> verbs;
  // The text " was " is 5 characters long, so cutting 5 past its start keeps only what follows, as
  // in "closed by Alice.". The varying beginning of the line drops out of the comparison.
  for (const std::string& line : LogLines()) verbs.push_back(line.substr(line.find(" was ") + 5));
  EXPECT_EQ(verbs, (std::vector<std::string>{"originated by Alice.", "assigned by Alice.",
                                             "investigated by Alice.", "resolved by Alice.",
                                             "verified by Alice.", "closed by Alice."}));
  ReadReportTexts();
  EXPECT_EQ(ReportTexts.Investigation, "text of investigated");
  EXPECT_EQ(ReportTexts.Verification, "text of verified");
}

// A text the command may not change can be read through the Window menu,
// but offers no Edit menu and takes no Edit command.
TEST_F(EditPRTest, ATextTheCommandMayNotChangeTakesNoEditCommand) {
  OneReport(kNew);
  StartCommand(Action::Assign);
  ASSERT_TRUE(Editing());
  frmMainMenu.menuWindow.onClick();
  frmMainMenu.menuWinDes.onClick();
  EXPECT_FALSE(frmEditWin.txtInfo.enabled);
  EXPECT_FALSE(frmMainMenu.menuEdit.enabled);
  // The handlers are called directly, past the disabled Edit menu, so they have to refuse by
  // themselves when the text is not open.
  ui::SetClipboard("PASTED ");
  frmMainMenu.menuEditPaste.onClick();
  frmMainMenu.menuEditDelete.onClick();
  EXPECT_EQ(frmEditWin.txtInfo.Text(), "the description");
  // Assign cannot be saved without a resolver, and the save is needed to show that the text file
  // was left unchanged too.
  frmProbRpt.txtResolver.SetText("Alice");
  SaveReport();
  ASSERT_FALSE(Editing());
  ReadReportTexts();
  EXPECT_EQ(ReportTexts.Description, "the description");
}

// Yes to closing holds for that save only: when the save is refused, the
// next Save asks again and No stores the state the command gives.
TEST_F(EditPRTest, AClosingYesOfARefusedSaveIsNotKept) {
  OneReport(kResolved, [](PrRecord& r) { r.Verifier = "Alice"; });
  StartCommand(Action::Verify);
  ASSERT_TRUE(Editing());
  frmEditWin.txtInfo.SetText("");
  // The question comes before the check of the text, so the Yes is already given when the empty
  // verification is refused. The form must then drop Closed and the closer again.
  script.ExpectBox("Do you want to close the PR?", ui::Answer::Yes)
      .ExpectBox("Problem Verification not entered.", ui::Answer::Ok, "Data Entry Error");
  SaveReport();
  ASSERT_TRUE(Editing());
  EXPECT_EQ(text::TrimRight(frmProbRpt.txtStatus.Text()), "Verified");
  EXPECT_EQ(text::TrimRight(frmProbRpt.txtCloser.Text()), "");
  // The refused text is shown open for entry.
  EXPECT_TRUE(frmEditWin.txtInfo.enabled);
  EXPECT_TRUE(frmEditWin.txtInfo.HasFocus());
  frmEditWin.txtInfo.SetText("works now");
  script.ExpectBox("Do you want to close the PR?", ui::Answer::No);
  SaveReport();
  ASSERT_FALSE(Editing());
  EXPECT_EQ(Stored(1).Status, kVerified);
  EXPECT_EQ(text::TrimRight(Stored(1).Closer), "");
  // The closing date has to stay 0 as well; a leftover of the earlier Yes would show up here.
  EXPECT_EQ(Stored(1).CDate, 0);
}

// Window > Data goes to the first field the command opened.
TEST_F(EditPRTest, WindowDataFocusesTheFirstOpenField) {
  OneReport(kAssigned, [](PrRecord& r) { r.Investigator = "Alice"; });
  StartCommand(Action::Investigate);
  ASSERT_TRUE(Editing());
  // The focus is put into the text first, so that only the menu command can bring it to the data
  // form.
  frmEditWin.txtInfo.SetFocus();
  frmMainMenu.menuWinData.onClick();
  // Investigate also opens hours 1 and 2; the first open field is the one for its own step, not
  // the lowest index.
  EXPECT_TRUE(frmProbRpt.txtHours[3].HasFocus());
}

// Modify repairs a report whose stored state is none of the eight.
TEST_F(EditPRTest, ModifyIsOfferedWhateverTheStoredState) {
  OneReport(kNew);
  for (PrStatus status : {PrStatus{0}, PrStatus{9}, kClosed}) {
    OfferCommands(true, status);
    EXPECT_TRUE(frmMainMenu.menuModify.enabled) << status;
  }
  // With false as its first argument OfferCommands withholds Modify even for New, a state in which
  // it is otherwise offered.
  OfferCommands(false, kNew);
  EXPECT_FALSE(frmMainMenu.menuModify.enabled);
}

// The edits as the user sees them, compared with saved screens.
TEST_F(EditPRTest, TheEditScreensOfNewAssignResolveAndClose) {
  OneReport(kNew, [](PrRecord& r) {
    r.Title = "Printer output stops after the first page";
    r.Investigator = r.Resolver = "Alice";
    r.Est_IHours = 4;
    r.Act_IHours = 3;
  });
  ui::SetMainWindow(frmMainMenu);
  StartCommand(Action::Originate);
  // No main loop is running here to redraw the screen, so it is refreshed by hand before it is
  // compared.
  ui::Refresh();
  ExpectScreen("edit_new", ui::ScreenText());
  frmMainMenu.menuCancel.onClick();
  struct Case {
    Action action;
    PrStatus from;
    const char* screen;
  };
  for (const Case& c : {Case{Action::Assign, kNew, "edit_assign"},
                        Case{Action::Resolve, kInvestigated, "edit_resolve"},
                        Case{Action::Close, kVerified, "edit_close"}}) {
    StoredElsewhere([&](PrRecord& r) { r.Status = c.from; });
    StartCommand(c.action);
    ASSERT_TRUE(Editing()) << c.screen;
    ui::Refresh();
    ExpectScreen(c.screen, ui::ScreenText());
    // Each edit is cancelled before the next state is stored, so the following command finds the
    // lock free and the fields shown again.
    frmMainMenu.menuCancel.onClick();
  }
}

}  // namespace
