// Viewing a generated report: the data form and the text window as the user
// sees them, docked under the form and over the whole desktop, compared with
// saved screens.
#include <cstdio>
#include <string>

#include "fixture.h"
#include "list/pr_list.h"
#include "list/problist.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "screens/editwin.h"
#include "screens/pr.h"
#include "setup/config.h"
#include "shell/mainmenu.h"

namespace {

class ViewTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    MakeSetupDatabase({{"demo"}});
    // A fixed day and seed: the same reports, and so the same screens, on
    // every day the test runs.
    const std::string command = std::string(FIXWELL_BIN_DIR) + "/fixwell-gen --home " + Home() +
                                " --project DEMO --reports 8 --team 4 --seed 7" +
                                " --today 2026-06-30 >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    SetHome(Home());
    SetCurrentProject("DEMO");
    CurrentUser = "demo";
    ReadPriorities();
    ReadProblemTypes();
    ReadDetectMethods();
    ReadWorkflowOptions();
    ShowListWindow();
  }

  // The first report in the list that has reached the state, made current.
  static int FindReportIn(PrStatus status) {
    for (ReportTable->MoveFirst(); !ReportTable->AtEOF(); ReportTable->MoveNext()) {
      ReadCurrentReport();
      if (ProblemRecord.Status == status) return ProblemRecord.Number;
    }
    return 0;
  }
};

TEST_F(ViewTest, AGeneratedReportIsShownWholeDockedAndMaximised) {
  const int number = FindReportIn(kResolved);
  ASSERT_NE(number, 0) << "the generated project has no resolved report";
  const PrRecord stored = ProblemRecord;
  frmMainMenu.menuView.onClick();
  ASSERT_TRUE(frmProbRpt.Visible());

  EXPECT_EQ(frmProbRpt.txtNumber.Text(), NumberText(number));
  EXPECT_EQ(frmProbRpt.txtTitle.Text(), stored.Title);
  EXPECT_EQ(frmProbRpt.txtStatus.Text(), "Resolved");
  EXPECT_EQ(frmEditWin.txtInfo.Text(), ReportTexts.Description);
  EXPECT_FALSE(ReportTexts.Resolution.empty());
  ui::Refresh();
  ExpectScreen("view_generated_docked", ui::ScreenText());
  frmMainMenu.menuWinMinMax.onClick();
  ui::Refresh();
  ExpectScreen("view_generated_maximised", ui::ScreenText());
}

}  // namespace
