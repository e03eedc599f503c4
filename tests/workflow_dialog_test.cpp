// The workflow options dialog: the controls set from the options at every
// opening, OK writing the two options with the reserved columns as read (a
// first row where the table is empty), Cancel changing nothing, the next
// command following the options at once, and a save that fails keeping the
// options in use.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixture.h"
#include "records/util.h"
#include "shell/mainmenu.h"
#include "workflow/editpr.h"
#include "workflow/workflow.h"

namespace {

// Each test queues clicks and checks in the script first, because ShowSetupWorkflow returns only
// once the dialog has closed, and the queued steps are what close it. The dialog fills its
// controls from WorkflowOptions in memory, not from the table, so a test either sets that record
// directly or changes the table and calls ReadWorkflowOptions. Results are then compared in three
// places: the controls, the record and the stored rows.
class WorkflowDialogTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    UseAlphaAsAlice();
    ReadWorkflowOptions();
  }

  // The rows of the Workflow table, each as its seven integers.
  static std::vector<std::vector<std::int64_t>> Stored() {
    std::vector<std::vector<std::int64_t>> rows;
    auto table = store::Table::Open(ProjectDbPath, WorkflowTable(), store::Access::ReadOnly);
    for (table->MoveFirst(); !table->AtEOF(); table->MoveNext()) {
      std::vector<std::int64_t> row;
      for (std::size_t i = 0; i < 7; ++i) row.push_back(table->Read().Int(i));
      rows.push_back(row);
    }
    return rows;
  }

  // The loop has no MoveNext: it ends only because Delete leaves the table on the following row or
  // at the end. Emptying and filling happen inside one Write.
  static void ReplaceRows(const std::vector<std::vector<std::int64_t>>& rows) {
    auto table = store::Table::Open(ProjectDbPath, WorkflowTable());
    table->Write([&] {
      for (table->MoveFirst(); !table->AtEOF();) table->Delete();
      for (const auto& values : rows) {
        store::Row row;
        for (std::int64_t v : values) row.values.emplace_back(v);
        table->Insert(row);
      }
    });
  }

  // The order is the check box, then close when resolved, close when verified, and separate steps,
  // so {1, 0, 1, 0} means work allowed and closing at verification.
  static std::vector<int> Shown() {
    const WorkFlowForm& f = frmWorkFlow;
    return {f.chkAllowWork.Value(), f.optCloseResolved.Value(), f.optCloseVerified.Value(),
            f.optRequireVC.Value()};
  }
};

TEST_F(WorkflowDialogTest, EachOpeningShowsTheOptionsAndAnOddValueMeansSeparateSteps) {
  struct Case {
    std::int16_t allowWork, whenToClose;
    std::vector<int> shown;  // check box, then the three options
  };
  // 4 selects the first option, 6 the second and 8 the third; 5 and 0 match none and fall to the
  // third. An AllowWork of 2 shows as a plain 1.
  const Case cases[] = {
      {0, 8, {0, 0, 0, 1}}, {1, 4, {1, 1, 0, 0}}, {0, 6, {0, 0, 1, 0}},
      {2, 5, {1, 0, 0, 1}}, {0, 0, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    WorkflowOptions.AllowWork = c.allowWork;
    WorkflowOptions.WhenToClose = c.whenToClose;
    script.Then([&c] { EXPECT_EQ(Shown(), c.shown) << c.whenToClose; })
        .Click("frmWorkFlow", "cmdCancel");
    ShowSetupWorkflow();
  }
  // Saving the odd value stores separate steps, and the check box's 0 or 1.
  script.Then([this] { ExpectScreen("workflow", ui::ScreenText()); }).Click("frmWorkFlow", "cmdOk");
  // Only memory gets the odd pair 2 and 5; OK with no other click must turn it into 1 and 8.
  WorkflowOptions = {2, 5, 0, 0, 0, 0, 0};
  ShowSetupWorkflow();
  EXPECT_EQ(WorkflowOptions.AllowWork, 1);
  EXPECT_EQ(WorkflowOptions.WhenToClose, kCloseSeparately);
  EXPECT_EQ(Stored(), (std::vector<std::vector<std::int64_t>>{{1, 8, 0, 0, 0, 0, 0}}));
}

// Only the first row is the options; the reserved columns go back as read.
TEST_F(WorkflowDialogTest, OkWritesTheFirstRowKeepingTheReservedColumnsOrMakesIt) {
  ReplaceRows({{0, 8, 1, 2, 3, 4, 5}, {1, 4, 0, 0, 0, 0, 0}});
  // Without this the dialog would still hold the options read in SetUp, and the reserved 1 to 5
  // would not reach the saved row.
  ReadWorkflowOptions();
  script.Click("frmWorkFlow", "chkAllowWork")
      .Click("frmWorkFlow", "optCloseVerified")
      .Click("frmWorkFlow", "cmdOk");
  ShowSetupWorkflow();
  EXPECT_FALSE(frmWorkFlow.Visible());
  EXPECT_EQ(Stored(),
            (std::vector<std::vector<std::int64_t>>{{1, 6, 1, 2, 3, 4, 5}, {1, 4, 0, 0, 0, 0, 0}}));
  // The options are deliberately not read again: memory still holds 1, 6 and the reserved 1 to 5,
  // so the row made in the empty table carries them, with 6 replaced by 4.
  ReplaceRows({});
  script.Click("frmWorkFlow", "optCloseResolved").Click("frmWorkFlow", "cmdOk");
  ShowSetupWorkflow();
  EXPECT_EQ(Stored(), (std::vector<std::vector<std::int64_t>>{{1, 4, 1, 2, 3, 4, 5}}));
}

TEST_F(WorkflowDialogTest, CancelLeavesTheOptionsInMemoryAndStored) {
  const auto before = Stored();
  script.Click("frmWorkFlow", "chkAllowWork")
      .Click("frmWorkFlow", "optCloseResolved")
      .Key(ui::key::Esc);
  ShowSetupWorkflow();
  EXPECT_EQ(WorkflowOptions.AllowWork, 0);
  EXPECT_EQ(WorkflowOptions.WhenToClose, kCloseSeparately);
  EXPECT_EQ(Stored(), before);
  // A second opening shows that the abandoned clicks do not linger in the controls.
  script.Then([] {
          EXPECT_EQ(Shown(), (std::vector<int>{0, 0, 0, 1}));
        })
      .Click("frmWorkFlow", "cmdCancel");
  ShowSetupWorkflow();
}

TEST_F(WorkflowDialogTest, AllowingWorkOffersInvestigateAndResolveForANewReportAtOnce) {
  OfferCommands(true, kNew);
  EXPECT_FALSE(frmMainMenu.menuInvestigate.enabled);
  EXPECT_FALSE(frmMainMenu.menuResolve.enabled);
  script.Click("frmWorkFlow", "chkAllowWork").Click("frmWorkFlow", "cmdOk");
  ShowSetupWorkflow();
  // The menu items are worked out when OfferCommands runs, so it is called again; no
  // ReadWorkflowOptions is needed between.
  OfferCommands(true, kNew);
  EXPECT_TRUE(frmMainMenu.menuInvestigate.enabled);
  EXPECT_TRUE(frmMainMenu.menuResolve.enabled);
}

TEST_F(WorkflowDialogTest, ASaveThatFailsIsToldAndTheOptionsInUseStay) {
  std::vector<std::string> told;
  SetFileErrorHandler([&told](const std::string& message, ui::Buttons, const std::string&) {
    told.push_back(message);
    return ui::Answer::Ok;
  });
  std::string saved;
  // The file is damaged only once the dialog is open, so the failure falls on the save. Its bytes
  // are kept to be put back afterwards.
  script.Click("frmWorkFlow", "chkAllowWork").Then([&] {
    std::ifstream in(ProjectDbPath, std::ios::binary);
    saved.assign(std::istreambuf_iterator<char>(in), {});
    std::ofstream(ProjectDbPath, std::ios::binary | std::ios::trunc) << "damaged";
  });
  script.Click("frmWorkFlow", "cmdOk").Then([&] {
    ASSERT_EQ(told.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the message and leaves its ending free.
    EXPECT_EQ(told[0].rfind("An error occurred while writing file " + ProjectDbPath, 0), 0u);
    EXPECT_TRUE(frmWorkFlow.Visible());
    EXPECT_EQ(WorkflowOptions.AllowWork, 0);
    std::ofstream(ProjectDbPath, std::ios::binary | std::ios::trunc) << saved;
  });
  // The failed save leaves the dialog open, so ShowSetupWorkflow would not return without this
  // Cancel.
  script.Click("frmWorkFlow", "cmdCancel");
  ShowSetupWorkflow();
  EXPECT_EQ(WorkflowOptions.AllowWork, 0);
  EXPECT_EQ(Stored().at(0).at(0), 0);
}

}  // namespace
