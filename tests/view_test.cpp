// Viewing a generated report: the data form and the text window as the user
// sees them, docked under the form and over the whole desktop, compared with
// saved screens; the read-only colour, and a wide text laid out by cells.
#include <cstdio>
#include <string>
#include <vector>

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

// Read-only content is drawn blue: on the fields' cyan (4.75:1 in xterm's
// colours, where the dark grey it replaces gave 2.0:1) and on the form's light
// grey; labels keep their black.
TEST_F(ViewTest, ViewedFieldsAndTheTextAreDrawnInTheReadOnlyColour) {
  ASSERT_NE(FindReportIn(kResolved), 0);
  frmMainMenu.menuView.onClick();
  ui::Refresh();
  struct Case {
    const char* what;
    int row, col;
    int fore, back;
  };
  const Case cases[] = {
      {"the title", 4, 13, ui::color::Blue, ui::color::Cyan},
      {"the text", 19, 1, ui::color::Blue, ui::color::Cyan},
      {"a check box", 9, 58, ui::color::Blue, ui::color::White},
      {"the title's label", 3, 13, ui::color::Black, ui::color::White},
  };
  const ui::Screen& screen = script.LastScreen();
  for (const Case& c : cases) {
    const ui::Cell& cell = screen[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(c.col)];
    EXPECT_NE(cell.ch, U' ') << c.what;
    EXPECT_EQ(cell.fore, c.fore) << c.what;
    EXPECT_EQ(cell.back, c.back) << c.what;
  }
}

// A text of wide characters wraps by cells, and Up and Down keep the caret's
// cell column, not its character count.
TEST_F(ViewTest, AWideTextWrapsByCellsAndTheCaretKeepsItsCellColumn) {
  ASSERT_NE(FindReportIn(kResolved), 0);
  frmMainMenu.menuView.onClick();
  std::u32string wide;
  for (int i = 0; i < 39; ++i) wide += static_cast<char32_t>(0x4E00 + i);
  const std::string first = text::Encode(wide);  // 78 cells: the field's width
  ui::Control& info = frmEditWin.txtInfo;
  info.SetText(first + "abcdefghijklmnop");
  info.SetSelStart(5);
  constexpr int kTextRow = 19, kTextCol = 1;
  script
      .Then([&] {
        const std::vector<std::string> lines = ui::ScreenLines();
        EXPECT_EQ(text::CutToCells(text::Sub(lines[kTextRow], kTextCol), 78), first);
        EXPECT_EQ(text::Sub(lines[kTextRow + 1], kTextCol, 16), "abcdefghijklmnop");
        EXPECT_EQ(script.LastCaret().col, kTextCol + 10);
      })
      .Key(ui::key::Down)
      .Then([&] {
        EXPECT_EQ(info.SelStart(), 39 + 10);
        EXPECT_EQ(script.LastCaret().row, kTextRow + 1);
        EXPECT_EQ(script.LastCaret().col, kTextCol + 10);
      })
      .Key(ui::key::Right)
      .Key(ui::key::Up)
      .Then([&] {
        EXPECT_EQ(info.SelStart(), 5);  // cell 11 is the second half of character 5
        EXPECT_EQ(script.LastCaret().col, kTextCol + 10);
      })
      .Then([] { ui::EndProgram(0); });
  EXPECT_THROW(ui::Run(), ui::ProgramEnd);
}

}  // namespace
