// The main window: the titles of the three modes, the EditPR menu enabled by
// the report's state, Verify and Fail's privilege, the Window menu's texts by
// action, the Edit commands on the text window, Next and Previous at the ends
// of the list, About and Exit; Esc leaving an edit, after a question when
// anything was changed.
#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "list/problist.h"
#include "list_fixture.h"
#include "list/pr_list.h"
#include "records/fxwl.h"
#include "records/util.h"
#include "screens/editwin.h"
#include "screens/poplist.h"
#include "screens/pr.h"
#include "setup/config.h"
#include "shell/about.h"
#include "shell/mainmenu.h"
#include "workflow/editpr.h"

namespace {

// The tests here set the program's globals (CurrentAction, ProblemRecord, ReportTable) themselves
// and mostly call a menu entry's onClick directly, so no main loop runs. A dialog that a handler
// will raise has to be queued on script before the call. SetUp leaves the main window in list mode
// without a report; a test that needs one calls OpenOneReport.
class MainMenuTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ui::SetMainWindow(frmMainMenu);
    ui::Show(frmMainMenu);
    EnterListMode();
  }

  // Repaints first, so that titles switched since the last paint count. Blanks are trimmed at the
  // right end only, so an expected string has to match the leading and inner blanks exactly.
  std::string MenuBarLine() {
    ui::Refresh();
    return text::TrimRight(ui::ScreenLines()[0]);
  }

  // Reads the flag as it was last set. The flags are worked out when the menu above the item
  // opens, so a test calls that menu's onClick before it asks.
  static bool Enabled(const char* item) { return frmMainMenu.menu[item].enabled; }

  // A report table with one report, current.
  void OpenOneReport() {
    MakeSetupDatabase({{"Alice"}});
    MakeProjects({"ALPHA"});
    SetHome(Home());
    SetCurrentProject("ALPHA");
    // The row is written through a connection of its own, closed again before ReportTable opens
    // the same database. ProjectDbPath is read only after SetCurrentProject has chosen ALPHA.
    auto shared = store::Table::Open(ProjectDbPath, PrDataTable());
    PrRecord record;
    record.Title = "one";
    shared->Write([&] { InsertNewReport(*shared, record); });
    shared.reset();
    ReportTable = store::Table::Open(ProjectDbPath, PrDataTable());
    // Both halves of "a current report" are set up: the table stands on the row and ProblemRecord
    // holds its fields. Tests change one without the other to see which of them a handler goes by.
    ReportTable->MoveFirst();
    ProblemRecord = RecordOf(ReportTable->Read());
  }

  void TearDown() override {
    // ReportTable is a global and would outlive the test. It is closed before the base class tears
    // down; for a test that opened none, the reset does nothing.
    ReportTable.reset();
    ProgramTest::TearDown();
  }
};

TEST_F(MainMenuTest, EachModeShowsItsOwnTitles) {
  EXPECT_EQ(MenuBarLine(),
            " EditPR  View  Select  Projects  Reports  Setup                   About  Exit");
  // Window is a title of both viewing and editing, so the modes being left are switched off before
  // the new one is switched on.
  SetListMenus(false);
  SetEditMenus(false);
  SetViewMenus(true);
  EXPECT_EQ(MenuBarLine(), " EditPR  Window  Next  Previous  Print  List");
  SetListMenus(false);
  SetViewMenus(false);
  // Window ends after 19 characters, and 52 blanks follow, so Cancel starts at column 71, counted
  // from 0.
  SetEditMenus(true);
  // The blank titles push Cancel to the right.
  EXPECT_EQ(MenuBarLine(), " Save  Edit  Window" + std::string(52, ' ') + "Cancel");
  // No Set call precedes this one: EnterListMode has to take down the edit titles by itself.
  EnterListMode();
  EXPECT_FALSE(frmMainMenu.menuWindow.visible);
  EXPECT_TRUE(frmMainMenu.menuEditPR.visible);
}

TEST_F(MainMenuTest, EditPRMenuOffersTheCommandsOfTheReportsState) {
  OpenOneReport();
  // A command missing from offered must be disabled, so each row checks all seven commands and not
  // just the ones it names.
  struct Case {
    std::int16_t status;
    std::int16_t allowWork;
    std::vector<const char*> offered;
  };
  // AllowWork makes a difference for a new report: with 0 it can be postponed or assigned, with 1
  // also investigated or resolved. The postponed and closed rows use 1 to show that the option
  // opens nothing more there.
  const std::vector<Case> cases = {
      {kNew, 0, {"menuPostpone", "menuAssign"}},
      {kNew, 1, {"menuPostpone", "menuAssign", "menuInvestigate", "menuResolve"}},
      {kAssigned, 0, {"menuPostpone", "menuInvestigate", "menuResolve"}},
      {kInvestigated, 0, {"menuPostpone", "menuResolve"}},
      {kResolved, 0, {"menuVerify", "menuFail"}},
      {kFailed, 0, {"menuResolve"}},
      {kVerified, 0, {"menuClose"}},
      {kPostponed, 1, {"menuAssign"}},
      {kClosed, 1, {}},
  };
  const char* commands[] = {"menuAssign", "menuPostpone", "menuInvestigate", "menuResolve",
                            "menuVerify", "menuFail",     "menuClose"};
  for (const Case& c : cases) {
    // Only the record in memory changes; the stored row keeps its first state. The menu therefore
    // has to judge by ProblemRecord, and it must be opened again for each case to renew the flags.
    ProblemRecord.Status = c.status;
    WorkflowOptions.AllowWork = c.allowWork;
    frmMainMenu.menuEditPR.onClick();
    for (const char* command : commands) {
      // The string_view makes find compare the names by their characters. Two plain char pointers
      // would be compared by address.
      const bool offered = std::find(c.offered.begin(), c.offered.end(),
                                     std::string_view(command)) != c.offered.end();
      EXPECT_EQ(Enabled(command), offered) << command << " in state " << c.status;
    }
    EXPECT_TRUE(Enabled("menuModify"));
    EXPECT_TRUE(Enabled("menuOriginate"));
  }
}

TEST_F(MainMenuTest, WithoutACurrentReportOnlyNewIsOfferedAndViewRefuses) {
  OpenOneReport();
  // Stepping past the single row leaves no current one, while ProblemRecord still holds report
  // "one". What is refused below is thus refused because of the table's position.
  ReportTable->MoveNext();  // End Of List
  frmMainMenu.menuEditPR.onClick();
  EXPECT_TRUE(Enabled("menuOriginate"));
  for (const char* item : {"menuAssign", "menuPostpone", "menuInvestigate", "menuResolve",
                           "menuVerify", "menuFail", "menuClose", "menuModify"}) {
    EXPECT_FALSE(Enabled(item)) << item;
  }
  script.ExpectBox("Not a valid PR");
  ShowReport();
  // The refused View must leave the list mode's titles standing.
  EXPECT_TRUE(frmMainMenu.menuView.visible);
}

TEST_F(MainMenuTest, VerifyAndFailNeedTheStandardPrivilegeAndACurrentReport) {
  // Privilege is checked before the report: no report is open here either, yet each of the two
  // commands complains about the privilege.
  UserRecord.Standard = 0;
  script.ExpectBox("You don't have VERIFY privilege.")
      .ExpectBox("You don't have VERIFY privilege.");
  frmMainMenu.menu["menuVerify"].onClick();
  frmMainMenu.menu["menuFail"].onClick();
  UserRecord.Standard = 1;
  // Set to a known action so that the last check can tell whether the refused Fail had already
  // switched it.
  CurrentAction = Action::Viewing;
  script.ExpectBox("Not a valid PR");
  frmMainMenu.menu["menuFail"].onClick();
  EXPECT_EQ(CurrentAction, Action::Viewing);
}

TEST_F(MainMenuTest, WindowMenuOffersTheTextsTheActionMayShow) {
  struct Case {
    Action action;
    bool inv, res, ver;
  };
  // A working command may show the texts up to its own stage: Investigate the first, Resolve the
  // first two, Verify and Fail all three. Viewing and Modify show all of them, Originate and
  // Assign none.
  const Case cases[] = {
      {Action::Viewing, true, true, true},   {Action::Originate, false, false, false},
      {Action::Assign, false, false, false}, {Action::Investigate, true, false, false},
      {Action::Resolve, true, true, false},  {Action::Fail, true, true, true},
      {Action::Verify, true, true, true},    {Action::Modify, true, true, true}};
  for (const Case& c : cases) {
    CurrentAction = c.action;
    frmMainMenu.menuWindow.onClick();
    // A scoped enum cannot be streamed into the failure message, so its number is.
    const int code = static_cast<int>(c.action);
    EXPECT_EQ(frmMainMenu.menuWinInv.enabled, c.inv) << code;
    EXPECT_EQ(frmMainMenu.menuWinRes.enabled, c.res) << code;
    EXPECT_EQ(frmMainMenu.menuWinVer.enabled, c.ver) << code;
  }
}

TEST_F(MainMenuTest, TextEntriesShowATextAndOpenItOnlyForTheCommandThatOwnsIt) {
  // The order is description, investigation, resolution, verification.
  ReportTexts = {"desc", "inv", "res", "ver"};
  ui::Show(frmEditWin);
  CurrentAction = Action::Investigate;
  frmMainMenu.menu["menuWinInv"].onClick();
  EXPECT_EQ(frmEditWin.caption, "Problem Investigation");
  EXPECT_EQ(frmEditWin.txtInfo.Text(), "inv");
  EXPECT_TRUE(frmEditWin.txtInfo.enabled);
  frmEditWin.txtInfo.SetText("inv, edited");
  frmMainMenu.menuWindow.onClick();  // opening the menu stores the shown text
  EXPECT_EQ(ReportTexts.Investigation, "inv, edited");
  // The description may be read during an investigation but not changed, so the same window now
  // refuses typing. The investigation edited above was stored before its place was taken.
  frmMainMenu.menu["menuWinDes"].onClick();
  EXPECT_EQ(frmEditWin.txtInfo.Text(), "desc");
  EXPECT_FALSE(frmEditWin.txtInfo.enabled);
  // Modify owns all four texts. The loop ends on menuWinVer, which is why the verification is the
  // text shown afterwards.
  CurrentAction = Action::Modify;
  for (const char* item : {"menuWinDes", "menuWinInv", "menuWinRes", "menuWinVer"}) {
    frmMainMenu.menu[item].onClick();
    EXPECT_TRUE(frmEditWin.txtInfo.enabled) << item;
  }
  EXPECT_EQ(frmEditWin.caption, "Problem Verification");
  // The caption tells StoreShownText which text the window holds. With a caption that names none
  // of the four, the window's contents go nowhere and the verification stays "ver".
  frmEditWin.caption = "Something else";
  frmEditWin.txtInfo.SetText("not stored");
  StoreShownText();
  EXPECT_EQ(ReportTexts.Verification, "ver");
}

TEST_F(MainMenuTest, EditCommandsWorkOnTheTextWindowsSelection) {
  ui::Show(frmEditWin);
  ui::Control& info = frmEditWin.txtInfo;
  CurrentAction = Action::Modify;
  info.enabled = true;
  info.SetText("alpha beta gamma");
  // Positions count from 0: "alpha " takes 0 to 5, so start 6 and length 4 select "beta".
  info.SetSelStart(6);
  info.SetSelLength(4);
  frmMainMenu.menu["menuEditCopy"].onClick();
  EXPECT_EQ(ui::Clipboard(), "beta");
  EXPECT_EQ(info.SelLength(), 0);
  // Six characters take the blank along with "alpha", which leaves "beta gamma" without a leading
  // blank.
  info.SetSelStart(0);
  info.SetSelLength(6);
  frmMainMenu.menu["menuEditCut"].onClick();
  EXPECT_EQ(info.Text(), "beta gamma");
  EXPECT_EQ(ui::Clipboard(), "alpha ");
  // Start 5 and length 5 select "gamma". Paste replaces the selection, so the result is "beta "
  // followed by the clipboard's "alpha ".
  info.SetSelStart(5);
  info.SetSelLength(5);
  frmMainMenu.menu["menuEditPaste"].onClick();
  EXPECT_EQ(info.Text(), "beta alpha ");
  info.SetSelStart(0);
  info.SetSelLength(5);
  frmMainMenu.menu["menuEditDelete"].onClick();
  EXPECT_EQ(info.Text(), "alpha ");
}

TEST_F(MainMenuTest, PasteFileRefusesAFileThatIsNoText) {
  ui::Show(frmEditWin);
  CurrentAction = Action::Modify;  // the Edit commands serve an edit
  frmEditWin.txtInfo.enabled = true;
  frmEditWin.txtInfo.SetText("start");
  // The length 6 is given because the string contains a zero byte, at which a plain literal would
  // end. In the second file the byte E9 is followed by a carriage return, which is not valid
  // UTF-8.
  const std::pair<const char*, std::string> files[] = {{"/binary.bin", std::string("ELF\0\1\2", 6)},
                                                       {"/latin1.txt", "caf\xe9\r\n"}};
  for (const auto& [name, bytes] : files) {
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before the
    // paste reads them.
    std::ofstream(Home() + name, std::ios::binary) << bytes;
    script.ExpectInput("Enter name of file to paste", Home() + name)
        .ExpectBox("File " + Home() + name + " is not a text file; nothing was pasted.");
    frmMainMenu.menuEditPasteFile.onClick();
    EXPECT_EQ(frmEditWin.txtInfo.Text(), "start") << name;
  }
}

TEST_F(MainMenuTest, PasteFileInsertsEveryLineAfterALineBreak) {
  const std::string file = Home() + "/notes.txt";
  // The three lines end in three ways: CR LF, LF alone and nothing. Each is pasted with CR LF in
  // front of it, whatever its own ending was.
  std::ofstream(file, std::ios::binary) << "one\r\ntwo\nthree";
  ui::Show(frmEditWin);
  CurrentAction = Action::Modify;  // the Edit commands serve an edit
  frmEditWin.txtInfo.enabled = true;
  frmEditWin.txtInfo.SetText("start");
  frmEditWin.txtInfo.SetSelStart(5);
  std::vector<std::string> lines;
  std::string cause;
  // Reads the missing file once here to learn the reason the system gives, so that the expected
  // box does not depend on the wording of one platform.
  ASSERT_FALSE(fs::ReadLines(Home() + "/missing.txt", lines, &cause));
  // The answers serve the three clicks below in turn: a good file, a missing one and an empty
  // name. No box is queued for the empty name, so that paste must end silently.
  script.ExpectInput("Enter name of file to paste", file)
      .ExpectInput("Enter name of file to paste", Home() + "/missing.txt")
      .ExpectBox("Cannot open file " + Home() + "/missing.txt\r\n\r\n" + cause)
      .ExpectInput("Enter name of file to paste", "");
  frmMainMenu.menu["menuEditPasteFile"].onClick();
  EXPECT_EQ(frmEditWin.txtInfo.Text(), "start\r\none\r\ntwo\r\nthree");
  frmMainMenu.menu["menuEditPasteFile"].onClick();
  frmMainMenu.menu["menuEditPasteFile"].onClick();
  EXPECT_EQ(frmEditWin.txtInfo.Text(), "start\r\none\r\ntwo\r\nthree");
}

TEST_F(MainMenuTest, NextAndPreviousStopAtTheEndsOfTheList) {
  // Positions count from 1, so 3 of 3 is the last report. The handlers must refuse before they
  // move the position, since it is compared afterwards.
  SelectedCount = 3;
  CurrentPosition = 3;
  script.ExpectBox("End of List");
  frmMainMenu.menuNext.onClick();
  EXPECT_EQ(CurrentPosition, 3);
  CurrentPosition = 1;
  script.ExpectBox("Start of List");
  frmMainMenu.menuPrevious.onClick();
  EXPECT_EQ(CurrentPosition, 1);
}

// The window that gets the focus comes to the front: MinMax puts the text
// over the data form, and again under it. Its keys are Ctrl+M, where the
// terminal tells it from Enter, and F6 everywhere; the menu shows both.
TEST_F(MainMenuTest, MinMaxBringsTheTextOverTheDataFormAndDocksItAgain) {
  OpenOneReport();
  // The text file has to exist before View is chosen, as its first line is what the checks below
  // look for on the screen.
  ASSERT_TRUE(fs::WriteFileAtomic(
      ReportTextPath(1), FormatReportTexts({"The first line of the description", "", "", ""})));
  ui::SetMainWindow(frmMainMenu);  // the projects were made with a fresh start
  ui::Show(frmMainMenu);
  EnterListMode();
  frmMainMenu.menuView.onClick();
  // Fetches the screen anew on each call, so a later step sees the later picture. The steps keep a
  // reference to this lambda, so they have to be played before the test returns.
  auto row = [](int i) { return ui::ScreenLines()[static_cast<std::size_t>(i)]; };
  // The steps are only queued here and play inside ui::Run at the end.
  script.Key('M', ui::shift::Ctrl)
      .Then([&] {
        // With the text window at the top, row 0 is the menu bar and row 1 the window's frame, so
        // the first line of text is on row 2. Docked, it is two rows below the window's top in the
        // same way.
        EXPECT_NE(row(2).find("The first line of the description"), std::string::npos) << row(2);
        ExpectScreen("view_minmax", ui::ScreenText());
      })
      .Key(ui::key::F6)
      .Then([&] {
        EXPECT_EQ(row(2).find("The first line"), std::string::npos) << row(2);
        // Docked means directly under the data form: the form starts at 0, so its height is the
        // first row below it.
        EXPECT_EQ(frmEditWin.top, frmProbRpt.height);
        EXPECT_NE(row(frmEditWin.top + 2).find("The first line"), std::string::npos);
        ExpectScreen("view_docked", ui::ScreenText());
      })
      .Key(ui::key::F6)
      .Then([&] { EXPECT_EQ(frmEditWin.top, 0); })
      .Menu("menuWindow", "menuWinMinMax")
      .Then([&] { EXPECT_EQ(frmEditWin.top, frmProbRpt.height); })
      .Key('W', ui::shift::Alt)
      .Then([&] {
        const std::string screen = ui::ScreenText();
        EXPECT_NE(screen.find("MinMax   Ctrl+M, F6"), std::string::npos) << screen;
      })
      .Key(ui::key::Esc)
      .Then([] { ui::EndProgram(0); });
  // EndProgram leaves the main loop by throwing, so this exception is the normal end of a script.
  EXPECT_THROW(ui::Run(), ui::ProgramEnd);
}

TEST_F(MainMenuTest, PrivilegeFlagsShowEachPrivilegeOrADot) {
  EXPECT_EQ(PrivilegeFlags({"", 1, 1, 1, 1, ""}), " OACS");
  EXPECT_EQ(PrivilegeFlags({"", 0, 0, 0, 0, ""}), " ....");
  // Any value other than 0 counts as granted, negative ones too: 5, 0, -1, 0 gives "O.C.".
  EXPECT_EQ(PrivilegeFlags({"", 5, 0, -1, 0, ""}), " O.C.");
}

TEST_F(MainMenuTest, AboutShowsTheNameAndVersionUntilOk) {
  // Queued before the click because the handler does not return until the box is closed; the
  // script has to compare the screen and press the button from within.
  script.Then([this] { ExpectScreen("about", ui::ScreenText()); }).Click("frmAbout", "Command1");
  frmMainMenu.menuAbout.onClick();
  EXPECT_FALSE(frmAbout.Visible());
}

TEST_F(MainMenuTest, ExitClosesTheReportTableAndDeletesTheLocalCopy) {
  OpenOneReport();
  LocalCopyPath = Home() + "/db143005.tmp";
  std::ofstream(LocalCopyPath) << "copy";
  try {
    // ExitProgram ends by throwing ProgramEnd, so a plain return is a failure. The checks after
    // the catch see what it cleaned up before it threw.
    ExitProgram();
    FAIL() << "Exit returned";
  } catch (const ui::ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_EQ(ReportTable, nullptr);
  EXPECT_FALSE(std::filesystem::exists(LocalCopyPath));
}

// An edit of report 1 under way (Modify), as the EditPR menu starts it.
class EscapeEditTest : public ListTest {
 protected:
  static constexpr const char* kQuestion = "Discard the changes to this report?";

  // The report and its texts are stored before the list window is shown, so that it opens on them.
  // The estimate of 2 hours gives an hours field something to show differently while it has the
  // focus.
  void SetUp() override {
    ListTest::SetUp();
    AliceWithEveryPrivilege();
    AddReports(1, [](PrRecord& r, int) {
      r.Status = kAssigned;
      r.Investigator = r.Resolver = r.Verifier = "Alice";
      r.Est_IHours = 2;
    });
    WriteTexts(1, {"the description", "", "", ""});
    ShowListWindow();
  }

  // Adds the step that ends the main loop, so a test calls this after its last own step. Done then
  // confirms that no queued step or expected box was left over.
  void RunScript() {
    script.Then([] { ui::EndProgram(0); });
    EXPECT_THROW(ui::Run(), ui::ProgramEnd);
    EXPECT_TRUE(script.Done());
  }

  static bool Editing() { return frmMainMenu.menuSave.visible && frmProbRpt.Visible(); }
  // A failed ASSERT here returns from this helper only; the test that called it goes on.
  static void BeginModify() {
    StartCommand(Action::Modify);
    ASSERT_TRUE(Editing());
  }
  static bool MenuShows(const char* entry) {
    return ui::ScreenText().find(entry) != std::string::npos;
  }
};

// Moving through every field and text changes nothing, though fields are
// shown otherwise while they have the focus.
TEST_F(EscapeEditTest, EscEndsAnUnchangedEditAtOnce) {
  BeginModify();
  for (int i = 0; i < 30; ++i) script.Key(ui::key::Tab);
  // An hours field shows its number without blanks while it has the focus.
  script.Then([] { frmProbRpt.txtHours[0].SetFocus(); }).Key(ui::key::Esc).Then([] {
    EXPECT_FALSE(Editing());
    EXPECT_TRUE(frmProbList.Visible());
  });
  RunScript();
  EXPECT_NE(fs::EditLock::Take(ReportTextPath(1)), nullptr);  // the edit let go of its report
}

TEST_F(EscapeEditTest, EscAfterAChangeAsksAndNoKeepsTheEditAsItWas) {
  // field is a reference to the live control of a global form, so the steps see what the user
  // would see at that moment.
  struct Case {
    const char* what;
    ui::Control& field;
    const char* typed;
    std::string shown;
  };
  // One line fields type on after their text, the text window at its start.
  const Case cases[] = {{"a field", frmProbRpt.txtTitle, " and more", "Report 0001 and more"},
                        {"the text", frmEditWin.txtInfo, "More: ", "More: the description"}};
  // Each round begins an edit of the same report, so the second also relies on the first having
  // discarded its change. The answer No must keep the typed text and the focus; only Yes ends the
  // edit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BeginModify();
    script.Then([&c] { c.field.SetFocus(); })
        .Type(c.typed)
        .Key(ui::key::Esc)
        .ExpectBox(kQuestion, ui::Answer::No)
        .Then([&c] {
          EXPECT_TRUE(Editing());
          EXPECT_TRUE(c.field.HasFocus());
          EXPECT_EQ(text::TrimRight(c.field.Text()), c.shown);
        })
        .Key(ui::key::Esc)
        .ExpectBox(kQuestion, ui::Answer::Yes)
        .Then([] { EXPECT_FALSE(Editing()); });
    RunScript();
    EXPECT_EQ(text::TrimRight(ProblemRecord.Title), "Report 0001");  // nothing was saved
    // ReportTexts may still hold what was typed, so the texts are read again from storage before
    // they are compared.
    ReadReportTexts();
    EXPECT_EQ(ReportTexts.Description, "the description");
  }
}

TEST_F(EscapeEditTest, EscInAPickListOrAMenuClosesThatFirst) {
  // Each Esc closes one layer: first the pick list, then the menu, and the third the edit itself.
  // Nothing was changed on the way, so that last one brings no question.
  BeginModify();
  script.Then([] { frmProbRpt.txtPriority.SetFocus(); })
      .Key(ui::key::F4)
      .Then([] { ASSERT_TRUE(frmPop.Visible()); })
      .Key(ui::key::Esc)
      .Then([] {
        EXPECT_FALSE(frmPop.Visible());
        EXPECT_TRUE(Editing());
      })
      .Key('W', ui::shift::Alt)
      .Then([] { ASSERT_TRUE(MenuShows("1 Data")); })
      .Key(ui::key::Esc)
      .Then([] {
        EXPECT_FALSE(MenuShows("1 Data"));
        EXPECT_TRUE(Editing());
      })
      .Key(ui::key::Esc)
      .Then([] { EXPECT_FALSE(Editing()); });
  RunScript();
}

}  // namespace
