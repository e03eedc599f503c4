// The fixture of the problem list's tests: a project ALPHA with reports put
// straight into its database and the program's state as after start-up. The
// local copy lands in the current directory, the test's home.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fixture.h"
#include "list/pr_list.h"
#include "list/problist.h"
#include "list/select.h"
#include "records/fxwl.h"
#include "records/util.h"
#include "setup/config.h"
#include "shell/mainmenu.h"

class ListTest : public ProgramTest {
 protected:
  static constexpr DayNumber kDay = 34394;  // 01-Mar-94

  void SetUp() override {
    ProgramTest::SetUp();
    MakeSetupDatabase({{"Alice", ""}});
    MakeProjects({"ALPHA"});
    SetHome(Home());
    CurrentUser = "Alice";
    SetCurrentProject("ALPHA");
  }

  // Adds n reports numbered on from the last: New, priority 3, originated by
  // Alice, titled "Report NNNN", last changed kDay + number; make(record, i)
  // changes report i (from 1) before it is stored.
  void AddReports(int n, const std::function<void(PrRecord&, int)>& make = {}) {
    auto table = store::Table::Open(ProjectDbPath, PrDataTable());
    const long count = table->RecordCount();
    for (int i = 1; i <= n; ++i) {
      PrRecord r;
      r.Number = static_cast<std::int16_t>(count + i);
      r.Title = "Report " + NumberText(r.Number);
      r.Status = kNew;
      r.Priority = 3;
      r.PType = "Hardware";
      r.Originator = "Alice";
      r.ODate = kDay;
      r.TranDate = kDay + r.Number;
      if (make) make(r, i);
      table->Insert(RowOf(r));
    }
  }

  static void WriteTexts(int number, const ReportTextSet& texts) {
    ASSERT_TRUE(fs::WriteFileAtomic(ReportTextPath(number), FormatReportTexts(texts)));
  }

  static std::string Line(int row) { return frmProbList.lblProblem[row].caption; }

  // The opened list shows exactly these reports and counts them.
  static void ExpectSelected(const std::set<int>& selected, const std::string& what) {
    const std::vector<int> listed = ListedNumbers();
    EXPECT_EQ(std::set<int>(listed.begin(), listed.end()), selected) << what;
    EXPECT_EQ(SelectedCount, static_cast<int>(selected.size())) << what;
  }

  // The report numbers the lines show, top to bottom.
  static std::vector<int> ListedNumbers() {
    std::vector<int> numbers;
    for (int row = 0; row < kListRows; ++row) {
      const std::string line = Line(row);
      if (!line.empty() && line[0] >= '0' && line[0] <= '9')
        numbers.push_back(std::stoi(line.substr(0, 4)));
    }
    return numbers;
  }

  // The rows in reverse video; the current line should be the only one.
  static std::vector<int> HighlightedRows() {
    std::vector<int> rows;
    for (int row = 0; row < kListRows; ++row) {
      if (frmProbList.lblProblem[row].reverse) rows.push_back(row);
    }
    return rows;
  }

  // Position, row, highlight, scroll bar and the cursor's report agree.
  static void ExpectCurrent(int position, int row) {
    EXPECT_EQ(CurrentPosition, position);
    EXPECT_EQ(CurrentRow, row);
    EXPECT_EQ(HighlightedRows(), std::vector<int>{row});
    EXPECT_EQ(frmProbList.scrVertical.Value(), position);
    if (position >= 1 && position <= SelectedCount) {
      EXPECT_EQ(Line(row).substr(0, 4), NumberText(ProblemRecord.Number));
    }
    if (ReportTable->RecordCount() > 0) {
      EXPECT_EQ(ReportTable->AtBOF(), position == 0);
    }
    EXPECT_EQ(ReportTable->AtEOF(), position == SelectedCount + 1);
  }

  static void Show(int top, int target) {
    ListPosition t = top, g = target;
    ShowListPage(t, g);
  }
};

// The report commands' fixture: Alice with every privilege at the main window
// in list mode, the workflow options at their defaults.
class CommandTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    AliceWithEveryPrivilege();
    WorkflowOptions.AllowWork = 0;
    WorkflowOptions.WhenToClose = kCloseSeparately;
    ui::SetMainWindow(frmMainMenu);
    ui::Show(frmMainMenu);
    EnterListMode();
  }
};
