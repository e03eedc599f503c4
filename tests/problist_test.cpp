// The problem list window through the script driver: its screen under the
// menu bar, the page keys, clicks and double clicks on the lines, the scroll
// bar dragged on and off the screen and the mouse wheel.
#include "list_fixture.h"
#include "shell/mainmenu.h"

namespace {

constexpr int kBarColumn = 79;  // the scroll bar, on the screen's right edge
constexpr int kFirstLineRow = 2;

class ProbListTest : public ListTest {
 protected:
  void TearDown() override {
    OnViewRequested = nullptr;
    ListTest::TearDown();
  }

  // The main window in list mode with the list of the project opened.
  void OpenList() {
    EnterListMode();
    ui::SetMainWindow(frmMainMenu);
    ui::Show(frmMainMenu);
    OpenProblemList();
  }

  // Plays the script to its end in the program's main loop.
  void RunScript() {
    script.Then([] { ui::EndProgram(0); });
    try {
      ui::Run();
    } catch (const ui::ProgramEnd&) {
    }
  }

  // The screen row of the scroll bar's thumb.
  static int ThumbRow() {
    const std::vector<std::string> lines = ui::ScreenLines();
    for (int row = kFirstLineRow; row < kFirstLineRow + kListRows; ++row) {
      if (text::Sub(lines[row], kBarColumn, 1) == "\u2588") return row;
    }
    ADD_FAILURE() << "no thumb on the scroll bar";
    return kFirstLineRow + 1;
  }
};

TEST_F(ProbListTest, WindowShowsTwentyTwoLinesUnderTheMenuBarWithTheBarOnTheRight) {
  AddReports(25, [](PrRecord& r, int i) {
    if (i == 2) r.Title = "Print & preview";
    if (i == 3) {
      r.Status = kAssigned;
      r.Priority = 1;
      r.Attachment = 1;
      r.Notify = 1;
    }
  });
  OpenList();
  script.Then([this] {
    ExpectScreen("list_window", ui::ScreenText());
    const std::vector<std::string> lines = ui::ScreenLines();
    EXPECT_EQ(text::Sub(lines[kFirstLineRow], 1, 78), Line(0));
    EXPECT_EQ(text::Sub(lines[kFirstLineRow + 1], 10, 15), "Print & preview");
    EXPECT_EQ(text::Sub(lines[kFirstLineRow + 21], 1, 4), "0022");
    EXPECT_EQ(text::Sub(lines[kFirstLineRow], kBarColumn, 1), "\u25B2");
    EXPECT_EQ(text::Sub(lines[kFirstLineRow + 21], kBarColumn, 1), "\u25BC");
    EXPECT_TRUE(frmProbList.txt.HasFocus());
  });
  RunScript();
}

// From a place set up by the model, one key, then where the list stands.
struct KeyCase {
  const char* what;
  int top, target;  // the page shown before the key
  int code, shift;
  int firstLine;  // report in row 0; 0 for Start Of List
  int position, row;
};

class PageKeyTest : public ProbListTest {
 protected:
  void Check(const KeyCase& c) {
    SCOPED_TRACE(c.what);
    if (c.firstLine == 0) {
      EXPECT_EQ(Line(0), kStartOfList);
    } else {
      EXPECT_EQ(Line(0).substr(0, 4), NumberText(c.firstLine));
    }
    ExpectCurrent(c.position, c.row);
  }

  void Play(const std::vector<KeyCase>& cases) {
    for (const KeyCase& c : cases) {
      script
          .Then([c] {
            ListPosition top = c.top;
            ListPosition target = c.target;
            ShowListPage(top, target);
          })
          .Key(c.code, c.shift)
          .Then([this, c] { Check(c); });
    }
    RunScript();
    EXPECT_EQ(script.Bells(), 0);
  }
};

constexpr int PgUp = ui::key::PgUp, PgDn = ui::key::PgDn, End = ui::key::End;
constexpr int HomeKey = ui::key::Home;  // Home alone names the fixture's home directory
constexpr int Ctrl = ui::shift::Ctrl, Shift = ui::shift::Shift;

TEST_F(PageKeyTest, PageKeysInThirtyReportsMoveAsTheUserExpects) {
  AddReports(30);
  OpenList();
  Play({
      {"PgDn from the first report", 1, 1, PgDn, 0, 10, 10, 0},
      {"PgDn with the last report on screen", 10, 12, PgDn, 0, 10, 30, 20},
      {"PgDn from row 21 when the next page reaches the end", 1, 22, PgDn, 0, 10, 30, 20},
      {"PgUp from report 30 on row 10", 20, 30, PgUp, 0, 0, 10, 10},
      {"PgUp from report 15", 1, 15, PgUp, 0, 0, 1, 1},
      {"PgUp from row 0 of a later page", 5, 5, PgUp, 0, 0, 1, 1},
      {"Ctrl+PgDn as End", 1, 1, PgDn, Ctrl, 10, 30, 20},
      {"End", 1, 1, End, 0, 10, 30, 20},
      {"Shift+End", 1, 1, End, Shift, 10, 30, 20},
      {"Home", 10, 30, HomeKey, Ctrl, 1, 1, 0},
      {"Ctrl+PgUp as Home", 10, 20, PgUp, Ctrl, 1, 1, 0},
  });
}

TEST_F(PageKeyTest, PgDnFarFromTheEndMovesTwentyTwoAndKeepsTheRow) {
  AddReports(60);
  OpenList();
  Play({
      {"PgDn from row 2", 1, 3, PgDn, 0, 23, 25, 2},
      {"PgDn when the next page reaches the end", 23, 25, PgDn, 0, 40, 42, 2},
      {"PgUp back a page", 23, 25, PgUp, 0, 1, 3, 2},
  });
}

TEST_F(PageKeyTest, PageKeysInAShortListShowItWhole) {
  AddReports(10);
  OpenList();
  Play({
      {"PgDn", 1, 1, PgDn, 0, 1, 10, 9},
      {"End", 0, 4, End, 0, 1, 10, 9},
      {"PgUp", 1, 7, PgUp, 0, 0, 1, 1},
  });
}

TEST_F(ProbListTest, ArrowKeysMoveOneLineAndTypingLeavesNoText) {
  AddReports(5);
  OpenList();
  script.Key(ui::key::Down)
      .Key(ui::key::Down)
      .Type("x1")
      .Then([] {
        ExpectCurrent(3, 2);
        EXPECT_EQ(frmProbList.txt.Text(), "");
      })
      .Key(ui::key::Up)
      .Key(ui::key::Up)
      .Key(ui::key::Up)
      .Then([] {
        ExpectCurrent(0, 0);
        EXPECT_EQ(Line(0), kStartOfList);
      });
  RunScript();
}

TEST_F(ProbListTest, ClickingALineMakesItCurrentAndClickingNoReportBeeps) {
  AddReports(5);
  OpenList();
  script.Click("frmProbList", "lblProblem", 4)
      .Then([this] {
        ExpectCurrent(5, 4);
        EXPECT_EQ(ProblemRecord.Number, 5);
        EXPECT_EQ(Line(0).substr(0, 4), "0001");
        EXPECT_EQ(script.Bells(), 0);
      })
      .Click("frmProbList", "lblProblem", 1)
      .Then([] { ExpectCurrent(2, 1); })
      .Click("frmProbList", "lblProblem", 5)  // End Of List
      .Click("frmProbList", "lblProblem", 9)  // empty
      .Then([this] {
        EXPECT_EQ(script.Bells(), 2);
        ExpectCurrent(2, 1);
      })
      .Key(ui::key::Up)
      .Key(ui::key::Up)
      .Click("frmProbList", "lblProblem", 0)  // Start Of List
      .Then([this] {
        EXPECT_EQ(script.Bells(), 3);
        ExpectCurrent(0, 0);
        EXPECT_TRUE(frmProbList.txt.HasFocus());
      });
  RunScript();
}

TEST_F(ProbListTest, DoubleClickViewsTheLineAndOnEndOfListBeepsThenViewRefuses) {
  AddReports(3);
  OpenList();
  std::vector<int> viewed;
  OnViewRequested = [&viewed] {
    if (CheckCurrentReport() == 0) viewed.push_back(ProblemRecord.Number);
  };
  int bells = 0;
  script.DblClick("frmProbList", "lblProblem", 2)
      .Then([&] {
        EXPECT_EQ(viewed, std::vector<int>{3});
        ExpectCurrent(3, 2);
        EXPECT_EQ(script.Bells(), 0);
      })
      .Key(ui::key::Down)
      .DblClick("frmProbList", "lblProblem", 3)  // End Of List, current
      .ExpectBox("Not a valid PR")
      .Then([&] {
        EXPECT_GT(script.Bells(), 0);
        bells = script.Bells();
        ExpectCurrent(4, 3);
      })
      .DblClick("frmProbList", "lblProblem", 6)  // an empty line views nothing
      .Then([&] {
        EXPECT_GT(script.Bells(), bells);
        EXPECT_EQ(viewed, std::vector<int>{3});
        ExpectCurrent(4, 3);
      });
  RunScript();
}

TEST_F(ProbListTest, DraggingTheBarOnScreenMovesTheHighlightAndOffScreenRedraws) {
  AddReports(60);
  OpenList();
  const std::vector<std::string> before = {Line(0), Line(21)};
  script.Drag(ThumbRow(), kBarColumn, kFirstLineRow + 4, kBarColumn).Then([&] {
    const int v = frmProbList.scrVertical.Value();
    ASSERT_GT(v, 4);
    ASSERT_LE(v, 21);
    ExpectCurrent(v, v - 1);
    EXPECT_EQ((std::vector<std::string>{Line(0), Line(21)}), before) << "the lines stay";
    EXPECT_TRUE(frmProbList.txt.HasFocus());
  });
  RunScript();

  // Far down the track the chosen report heads the page; at its end fewer
  // than 20 follow, so the page ends with the last report and End Of List.
  for (const bool nearEnd : {false, true}) {
    const int trackRow = nearEnd ? 19 : 10;
    script.Drag(ThumbRow(), kBarColumn, kFirstLineRow + 1 + trackRow, kBarColumn).Then([nearEnd] {
      const int v = frmProbList.scrVertical.Value();
      if (nearEnd) {
        ASSERT_GT(v, 40);
        EXPECT_EQ(Line(0).substr(0, 4), "0040");
        ExpectCurrent(v, v - 40);
      } else {
        ASSERT_GT(v, 22);
        ASSERT_LT(v, 40);
        EXPECT_EQ(Line(0).substr(0, 4), NumberText(v));
        ExpectCurrent(v, 0);
      }
    });
    RunScript();
  }
}

// Lines of reports from 10000 on keep their width (the title gives way), so
// the date stays whole; a priority from 10 on widens the line, which the
// window's edge cuts.
TEST_F(ProbListTest, WiderLinesAreCutAtTheWindowsEdge) {
  struct Case {
    int number, priority, width;
  };
  static constexpr Case kCases[] = {{9998, 9, 78}, {9999, 10, 79}, {10000, 9, 78}, {10001, 10, 79}};
  AddReports(4, [](PrRecord& r, int i) {
    r.Number = static_cast<std::int16_t>(kCases[i - 1].number);
    r.Priority = static_cast<std::int16_t>(kCases[i - 1].priority);
    r.TranDate = kDay;
  });
  OpenList();
  script.Then([] {
    const std::vector<std::string> lines = ui::ScreenLines();
    for (int row = 0; row < 4; ++row) {
      const Case& c = kCases[row];
      ProblemRecord = {};
      ProblemRecord.Number = static_cast<std::int16_t>(c.number);
      ProblemRecord.Priority = static_cast<std::int16_t>(c.priority);
      ProblemRecord.Status = kNew;
      ProblemRecord.Title = "Report " + NumberText(row + 1);
      ProblemRecord.TranDate = kDay;
      const std::string line = FormatListLine();
      SCOPED_TRACE(line);
      EXPECT_EQ(text::Length(line), c.width);
      EXPECT_EQ(text::Sub(lines[kFirstLineRow + row], 1, 78), text::Left(line, 78));
    }
  });
  RunScript();
}

// A wide character takes two cells of the screen, its own and a continuation,
// and a combining mark none, so the dates of all lines stand in one column;
// the screen's text shows each title as it is, neither doubled nor replaced.
TEST_F(ProbListTest, WideAndDecomposedTitlesKeepTheDatesInOneColumn) {
  const char* const titles[] = {"日本語の請求書", "Cafe\u0301 prix", "x日本語の請求書"};
  AddReports(3, [&](PrRecord& r, int i) {
    r.Title = titles[i - 1];
    r.TranDate = kDay;
  });
  const std::string end = "    01-Mar-94";
  const std::string shown[] = {
      "│0001 N 3 日本語の請求書" + std::string(42, ' ') + end + "\u25B2",
      "│0002 N 3 Cafe\u0301 prix" + std::string(47, ' ') + end + "\u2591",
      "│0003 N 3 x日本語の請求書" + std::string(41, ' ') + end + "\u2591",
  };
  OpenList();
  script.Then([&] {
    const std::vector<std::string> lines = ui::ScreenLines();
    for (int row = 0; row < 3; ++row) EXPECT_EQ(lines[kFirstLineRow + row], shown[row]);
    const auto& wide = script.LastScreen()[kFirstLineRow];
    EXPECT_EQ(wide[10].ch, U'日');
    EXPECT_EQ(wide[11].ch, ui::kContinuation);
    EXPECT_EQ(wide[12].ch, U'本');
    const auto& accent = script.LastScreen()[kFirstLineRow + 1];
    EXPECT_EQ(accent[13].ch, U'e');
    EXPECT_EQ(accent[13].marks[0], U'\u0301');
    EXPECT_EQ(accent[14].ch, U' ');
  });
  // The EditPR menu's frame over the first half of "語": its second half is
  // blanked, and every line keeps its 80 cells.
  script.Key('E', ui::shift::Alt).Then([] {
    const std::vector<std::string> lines = ui::ScreenLines();
    EXPECT_EQ(text::Sub(lines[kFirstLineRow], 14, 6), "│ の請求書");
    for (const std::string& line : lines) EXPECT_EQ(text::CellCount(line), 80) << line;
  });
  // The project dialog's frame over the second half of "の": its first half
  // is blanked.
  script.Key(ui::key::Esc).Key('P', ui::shift::Alt).Then([] {
    const std::vector<std::string> lines = ui::ScreenLines();
    EXPECT_EQ(text::Sub(lines[kFirstLineRow + 2], 10, 6), "x日本語 ┌");
    for (const std::string& line : lines) EXPECT_EQ(text::CellCount(line), 80) << line;
  });
  RunScript();
}

// Enter views the current line's report, as a double click does.
TEST_F(ProbListTest, EnterViewsTheCurrentReport) {
  AddReports(5);
  OpenList();
  int viewed = 0;
  OnViewRequested = [&] {
    ++viewed;
    EXPECT_EQ(ProblemRecord.Number, 3);
  };
  script.Key(ui::key::Down).Key(ui::key::Down).Key(ui::key::Enter).Then([&] {
    EXPECT_EQ(viewed, 1);
  });
  RunScript();
}

// The bar's arrows move one line; a line off the screen heads the new page.
TEST_F(ProbListTest, ArrowClicksMoveOneLineAndAnOffScreenTargetHeadsThePage) {
  AddReports(60);
  OpenList();
  const int downArrow = kFirstLineRow + kListRows - 1;
  script.ClickAt(downArrow, kBarColumn)
      .Then([] { ExpectCurrent(2, 1); })
      .Then([] { Show(1, 21); })
      .ClickAt(downArrow, kBarColumn)
      .Then([] {
        ExpectCurrent(22, 0);
        EXPECT_EQ(Line(0).substr(0, 4), "0022");
      })
      .ClickAt(kFirstLineRow, kBarColumn)
      .Then([] {
        ExpectCurrent(21, 0);
        EXPECT_EQ(Line(0).substr(0, 4), "0021");
      });
  RunScript();
  EXPECT_EQ(script.Bells(), 0);
}

TEST_F(ProbListTest, WheelStepsThreeLinesAndScrollsAtTheWindowsEdge) {
  AddReports(30);
  OpenList();
  script.Wheel(kFirstLineRow + 5, 10, 1)
      .Then([] {
        ExpectCurrent(4, 3);
        EXPECT_EQ(Line(0).substr(0, 4), "0001");
      })
      .Then([] { Show(1, 21); })
      .Wheel(kFirstLineRow + 5, 10, 1)
      .Then([] {
        ExpectCurrent(24, 21);
        EXPECT_EQ(Line(0).substr(0, 4), "0003");
      })
      .Wheel(kFirstLineRow + 5, 10, -2)
      .Then([] { ExpectCurrent(18, 15); });
  RunScript();
  EXPECT_EQ(script.Bells(), 0);
}

}  // namespace
