// The EditPR menu as the user opens it over the problem list: the commands
// of the current report's state, and View and Next from the list.
#include "list_fixture.h"
#include "screens/editwin.h"
#include "shell/mainmenu.h"
#include "shell/startup.h"

namespace {

// Plays key presses and menu choices through the real main loop, so that the checks in the Then
// steps see the forms as they stand at that moment. A test stores its reports and queues its whole
// script first, and calls RunMainLoop last, because that call opens the list and returns only when
// the program ends. The steps share the global forms and ProblemRecord, so each check depends on
// the keys queued before it.
class EditPRMenuTest : public ListTest {
 protected:
  // Main window and list as after start-up; the script runs in the main loop
  // and ends with Exit.
  int RunMainLoop() {
    EnterListMode();
    OnViewRequested = ShowReport;
    ui::SetMainWindow(frmMainMenu);
    ui::Show(frmMainMenu);
    OpenProblemList();
    try {
      ui::Run();
    } catch (const ui::ProgramEnd& end) {
      // Exit leaves the loop as an exception that carries the status. A loop that returned by
      // itself would give -1, so the tests' comparison with 0 also shows that the script got as
      // far as menuExit.
      return end.status;
    }
    return -1;
  }
};

TEST_F(EditPRMenuTest, OpenedOnAnAssignedReportItOffersPostponeInvestigateResolveAndModify) {
  AddReports(5, [](PrRecord& r, int i) {
    if (i == 3) {
      r.Status = kAssigned;
      r.Title = "Crash when printing a long report";
      r.Investigator = "Alice";
    }
  });
  // Two Downs from report 1 reach report 3, the one stored as Assigned.
  script.Key(ui::key::Down)
      .Key(ui::key::Down)
      .Menu("menuEditPR")
      .Then([this] {
        ExpectScreen("editpr_assigned", ui::ScreenText());
        for (const char* item :
             {"menuPostpone", "menuInvestigate", "menuResolve", "menuModify", "menuOriginate"}) {
          EXPECT_TRUE(frmMainMenu.menu[item].enabled) << item;
        }
        for (const char* item : {"menuAssign", "menuVerify", "menuFail", "menuClose"}) {
          EXPECT_FALSE(frmMainMenu.menu[item].enabled) << item;
        }
      })
      .Key(ui::key::Esc)
      .Menu("menuExit");
  EXPECT_EQ(RunMainLoop(), 0);
}

TEST_F(EditPRMenuTest, ViewFromTheListShowsTheReportInViewModeAndListReturns) {
  AddReports(3);
  WriteTexts(2, {"The description of two", "", "", ""});
  WriteTexts(3, {"The description of three", "", "", ""});
  script.Key(ui::key::Down)
      .Menu("menuView")
      .Then([] {
        EXPECT_TRUE(frmMainMenu.menuNext.visible);
        EXPECT_FALSE(frmMainMenu.menuView.visible);
        EXPECT_FALSE(frmProbList.Visible());
        EXPECT_EQ(ProblemRecord.Number, 2);
        EXPECT_NE(ui::ScreenText().find("The description of two"), std::string::npos);
      })
      .Menu("menuNext")
      .Then([] {
        EXPECT_EQ(ProblemRecord.Number, 3);
        EXPECT_EQ(frmEditWin.txtInfo.Text(), "The description of three");
      })
      .Menu("menuNext")
      .ExpectBox("End of List")
      .Menu("menuList")
      .Then([] {
        EXPECT_TRUE(frmProbList.Visible());
        EXPECT_TRUE(frmMainMenu.menuView.visible);
        // View started on report 2 and Next went on to 3. The list comes back on the report last
        // viewed, and the Next that met the end did not move it.
        EXPECT_EQ(CurrentPosition, 3);
      })
      .Menu("menuExit");
  EXPECT_EQ(RunMainLoop(), 0);
  EXPECT_FALSE(std::filesystem::exists(LocalCopyPath));
}

}  // namespace
