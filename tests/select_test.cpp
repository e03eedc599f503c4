// The select-and-sort dialog as the user works it: the status boxes' rules
// and Invert, the person boxes naming the signed-on user, the choice fields
// and their pick lists, OK rebuilding the list and Cancel restoring the last
// OK exactly, Select All, the criteria kept across a project change, and the
// in-text search reading each text file as it is laid out.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "list_fixture.h"
#include "screens/poplist.h"
#include "screens/pr.h"
#include "shell/mainmenu.h"
#include "shell/sel_user.h"

namespace {

// Eight reports, one in each state, with the people, priorities and types the
// criteria look at; the list in list mode under the main window.
class SelectTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    struct Fields {
      PrStatus status;
      std::int16_t priority;
      const char* originator;
      const char* investigator;
      const char* type;
      const char* title;
    };
    static const Fields fields[] = {
        {kNew, 1, "Alice", "", "Hardware", "Crash on start"},
        {kAssigned, 3, "Bob", "Bob", "Software", "Slow save"},
        {kInvestigated, 3, "Carol", "Bob", "Software", "Menu typo"},
        {kResolved, 5, "Alice", "Bob", "Documentation", "Help text"},
        {kFailed, 4, "Carol", "Bob", "Software", "Fails to open"},
        {kVerified, 3, "Dave", "Carol", "Hardware", "Print preview"},
        {kPostponed, 2, "Dave", "Bob", "Hardware", "Later"},
        {kClosed, 2, "Bob", "Bob", "Hardware", "Old crash"},
    };
    AddReports(8, [](PrRecord& r, int i) {
      const Fields& f = fields[i - 1];
      r.Status = f.status;
      r.Priority = f.priority;
      r.Originator = f.originator;
      r.Investigator = f.investigator;
      r.PType = f.type;
      r.Title = f.title;
      r.TranDate = kDay + 10 - i;  // the last report changed first
    });
    for (int n = 1; n <= 8; ++n) WriteTexts(n, {"Steps to repeat.", "", "", ""});
    ReadPriorities();
    ReadProblemTypes();
    ReadUsers(frmSelUser.lstUsers);
    ShowListWindow();
  }

  void TearDown() override {
    ReportTable.reset();
    ListTest::TearDown();
  }

  // The Select command of list mode; returns when the script has closed the
  // dialog.
  static void OpenDialog() { frmMainMenu.menuSelect.onClick(); }

  void ClickBox(int status) { script.Click("frmSelect", "chkStatus", status); }
  void Press(const char* button) { script.Click("frmSelect", button); }

  static std::vector<int> StatusValues() {
    std::vector<int> values;
    for (const ui::Control& box : frmSelect.chkStatus) values.push_back(box.Value());
    return values;
  }
};

// Each row: boxes clicked in order (0..8; -1 for Invert), then the nine values.
TEST_F(SelectTest, StatusBoxesFollowTheirRulesAndInvertFlipsTheEight) {
  struct Case {
    const char* what;
    std::vector<int> clicks;
    std::vector<int> values;
  };
  const Case cases[] = {
      {"ticking Closed ticks the criterion", {8}, {1, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"unticking it again clears it", {8, 8}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"clearing the criterion clears every box", {1, 5, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"the criterion alone selects no status", {0}, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"Invert with New and Assigned", {1, 2, -1}, {1, 0, 0, 1, 1, 1, 1, 1, 1}},
      {"Invert with all eight", {1, 2, 3, 4, 5, 6, 7, 8, -1}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"Invert with none", {-1}, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"Invert twice", {6, -1, -1}, {1, 0, 0, 0, 0, 0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    for (int click : c.clicks) {
      if (click < 0) {
        Press("cmdInvert");
      } else {
        ClickBox(click);
      }
    }
    script.Then([&c] { EXPECT_EQ(StatusValues(), c.values) << c.what; });
    Press("cmdAll");
    script.Then([] { EXPECT_EQ(StatusValues(), std::vector<int>(9, 0)); });
  }
  Press("cmdCancel");
  OpenDialog();
}

TEST_F(SelectTest, TickingAPersonCriterionNamesTheSignedOnUserOnlyInAnEmptyField) {
  CurrentUser = text::PadRight("Alice", kNameWidth);  // as the user list holds it
  struct Case {
    const char* box;
    const char* field;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"chkAssignedTo", "txtAssignedTo", "", "Alice"},
      {"chkAssignedTo", "txtAssignedTo", "   ", "Alice"},
      {"chkAssignedTo", "txtAssignedTo", "Bob", "Bob"},
      {"chkOrigBy", "txtOrigBy", "", "Alice"},
      {"chkOrigBy", "txtOrigBy", "carol", "carol"},
  };
  for (const Case& c : cases) {
    script.Then([&c] { frmSelect[c.field].SetText(c.before); }).Click("frmSelect", c.box);
    script.Then([&c] {
      EXPECT_EQ(frmSelect[c.box].Value(), 1);
      EXPECT_EQ(frmSelect[c.field].Text(), c.after) << c.box << " with \"" << c.before << "\"";
    });
    // Unticking leaves the name.
    script.Click("frmSelect", c.box).Then([&c] { EXPECT_EQ(frmSelect[c.field].Text(), c.after); });
  }
  Press("cmdCancel");
  OpenDialog();
}

// OK makes the list show the selection; Cancel after changes puts back every
// control as the last OK left it, even a status criterion with no status
// ticked (which a click rule would otherwise clear), and leaves the list.
TEST_F(SelectTest, OkRebuildsTheListAndCancelRestoresTheLastOkExactly) {
  script.Then([] {
    EXPECT_TRUE(frmSelect.Visible());
    EXPECT_FALSE(frmProbList.Visible());
    EXPECT_FALSE(frmMainMenu.menuSelect.visible);
    EXPECT_FALSE(frmMainMenu.menuExit.visible);
  });
  ClickBox(2);
  ClickBox(3);
  script.Click("frmSelect", "chkAssignedTo").Then([] {
    frmSelect.txtAssignedTo.SetText("bob");
    frmSelect.txtSortKey.SetText("Date");
  });
  Press("cmdOk");
  OpenDialog();
  EXPECT_FALSE(frmSelect.Visible());
  EXPECT_TRUE(frmProbList.Visible());
  EXPECT_TRUE(frmMainMenu.menuSelect.visible);
  EXPECT_TRUE(frmMainMenu.menuExit.visible);
  EXPECT_EQ(ListedNumbers(), (std::vector<int>{3, 2}));  // Assigned or Investigated, by date

  // Changes of every kind, then Cancel.
  ClickBox(0);
  ClickBox(8);
  script.Click("frmSelect", "chkContains")
      .Then([] {
        frmSelect.txtContains.SetText("crash");
        frmSelect.txtSortKey.SetText("Number");
        frmSelect.txtAssignedTo.SetText("");
      })
      .Click("frmSelect", "chkInText");
  Press("cmdCancel");
  OpenDialog();
  EXPECT_EQ(StatusValues(), (std::vector<int>{1, 0, 1, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(frmSelect.chkAssignedTo.Value(), 1);
  EXPECT_EQ(frmSelect.txtAssignedTo.Text(), "bob");
  EXPECT_EQ(frmSelect.chkContains.Value(), 0);
  EXPECT_EQ(frmSelect.chkInText.Value(), 0);
  EXPECT_EQ(frmSelect.txtContains.Text(), "");
  EXPECT_EQ(frmSelect.txtSortKey.Text(), "Date");
  EXPECT_EQ(ListedNumbers(), (std::vector<int>{3, 2}));
  EXPECT_TRUE(frmProbList.Visible());
  EXPECT_TRUE(frmMainMenu.menuSelect.visible);

  // The last OK: the criterion on, no status ticked.
  Press("cmdAll");
  ClickBox(0);
  Press("cmdOk");
  OpenDialog();
  EXPECT_EQ(ListedNumbers(), std::vector<int>{});
  ClickBox(1);
  Press("cmdCancel");
  OpenDialog();
  EXPECT_EQ(StatusValues(), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(script.BoxesSeen().empty());
}

// Select All clears every criterion but keeps the sort key; OK then lists
// every report in that order.
TEST_F(SelectTest, SelectAllListsEveryReportInTheCurrentOrder) {
  script.Then([] {
    for (ui::Control* box :
         {&frmSelect.chkStatus[0], &frmSelect.chkStatus[4], &frmSelect.chkAssignedTo,
          &frmSelect.chkNeedWork, &frmSelect.chkOrigBy, &frmSelect.chkPriority, &frmSelect.chkType,
          &frmSelect.chkContains, &frmSelect.chkInText}) {
      box->SetValue(1);
    }
    for (ui::Control* field :
         {&frmSelect.txtAssignedTo, &frmSelect.txtOrigBy, &frmSelect.txtPriority,
          &frmSelect.txtType, &frmSelect.txtContains}) {
      field->SetText("x");
    }
    frmSelect.txtSortKey.SetText("Date");
  });
  Press("cmdAll");
  script.Then([] {
    for (const auto& c : frmSelect.controls()) {
      if (c->kind == ui::Kind::CheckBox) {
        EXPECT_EQ(c->Value(), 0) << c->name << c->index;
      }
      if (c->kind == ui::Kind::TextBox && c.get() != &frmSelect.txtSortKey) {
        EXPECT_EQ(c->Text(), "") << c->name;
      }
    }
    EXPECT_EQ(frmSelect.txtSortKey.Text(), "Date");
  });
  Press("cmdOk");
  OpenDialog();
  EXPECT_EQ(ListedNumbers(), (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1}));  // oldest first
  EXPECT_EQ(SelectedCount, 8);
}

// The choice fields take their list's entries by key, and each arrow opens
// its pick list, below or above the field as the dialog places it.
TEST_F(SelectTest, ChoiceFieldsStepThroughTheirListsAndTheArrowsOpenThePickLists) {
  script.Click("frmSelect", "txtPriority")
      .Then([] { EXPECT_EQ(frmSelect.txtPriority.Text(), "1 Blocking"); })
      .Key('3')
      .Then([] { EXPECT_EQ(frmSelect.txtPriority.Text(), "3 Major"); })
      .Key(ui::key::Down)
      .Then([] { EXPECT_EQ(frmSelect.txtPriority.Text(), "4 Minor"); })
      .Key(ui::key::Tab)
      .Then([] { EXPECT_EQ(frmSelect.txtPriority.Text(), "4 Minor"); });
  script.Click("frmSelect", "txtSortKey")
      .Key('D')
      .Then([] { EXPECT_EQ(frmSelect.txtSortKey.Text(), "Date"); })
      .Key(ui::key::Up)
      .Then([] { EXPECT_EQ(frmSelect.txtSortKey.Text(), "Status"); });
  // With no entry to move to the typed text stays: the dialog takes any.
  script.Then([] { ClearList(frmProbRpt.lstProbType); })
      .Click("frmSelect", "txtType")
      .Type("Firmware")
      .Then([] { EXPECT_EQ(frmSelect.txtType.Text(), "Firmware"); })
      .Then([] { ReadProblemTypes(); });

  struct Case {
    const char* arrow;
    ui::Control* field;
    bool above;
  };
  const Case cases[] = {
      {"lblAssignedTo", &frmSelect.txtAssignedTo, false},
      {"lblOrigBy", &frmSelect.txtOrigBy, false},
      {"lblPriority", &frmSelect.txtPriority, false},
      {"lblType", &frmSelect.txtType, true},
      {"lblSortKey", &frmSelect.txtSortKey, true},
  };
  for (const Case& c : cases) {
    script.Click("frmSelect", c.arrow).Then([&c] {
      ASSERT_TRUE(frmPop.Visible()) << c.arrow;
      EXPECT_EQ(frmPop.field, c.field);
      const int fieldRow = frmSelect.top + 1 + c.field->top;
      const int popRow = frmPop.top + 1;  // the desktop starts below the menu bar
      if (c.above) {
        EXPECT_LT(popRow, fieldRow) << c.arrow;
      } else {
        EXPECT_GT(popRow, fieldRow) << c.arrow;
      }
    });
    script.Key(ui::key::Esc).Then([] { EXPECT_FALSE(frmPop.Visible()); });
  }
  // Down in a person field offers the users.
  script.Click("frmSelect", "txtOrigBy").Key(ui::key::Down).Then([] {
    ASSERT_TRUE(frmPop.Visible());
    EXPECT_EQ(frmPop.field, &frmSelect.txtOrigBy);
    EXPECT_EQ(frmPop.lst.ListCount(), 1);
  });
  script.Key(ui::key::Enter).Then([] {
    EXPECT_EQ(text::TrimRight(frmSelect.txtOrigBy.Text()), "Alice");
  });
  Press("cmdCancel");
  OpenDialog();
}

// The criteria stay for the whole run: the list of another project is made
// with them.
TEST_F(SelectTest, TheCriteriaStayAcrossAProjectChange) {
  ReportTable.reset();
  MakeProjects({"BETA"});
  SetHome(Home());
  SetCurrentProject("BETA");
  AddReports(4, [](PrRecord& r, int i) { r.Status = i % 2 == 0 ? kNew : kAssigned; });
  SetCurrentProject("ALPHA");
  ReadProjects(frmSelProj.lstProjects);
  ShowListWindow();

  ClickBox(1);
  Press("cmdOk");
  OpenDialog();
  EXPECT_EQ(ListedNumbers(), std::vector<int>{1});
  script.DblClickItem("frmSelProj", "lstProjects", 1);
  frmMainMenu.menuProject.onClick();
  EXPECT_EQ(CurrentProject, "BETA");
  EXPECT_EQ(frmProbList.caption, "BETA: Problem List");
  EXPECT_EQ(ListedNumbers(), (std::vector<int>{2, 4}));
  EXPECT_EQ(StatusValues(), (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SelectTest, DialogScreenWithCriteria) {
  script.Then([] {
    frmSelect.chkStatus[1].SetValue(1);
    frmSelect.chkStatus[2].SetValue(1);
    frmSelect.chkAssignedTo.SetValue(1);
    frmSelect.chkNeedWork.SetValue(1);
    frmSelect.chkContains.SetValue(1);
    frmSelect.txtContains.SetText("crash");
    frmSelect.chkInText.SetValue(1);
  });
  script.Click("frmSelect", "txtSortKey").Key('D').Then([this] {
    ExpectScreen("select_criteria", ui::ScreenText());
  });
  Press("cmdCancel");
  OpenDialog();
}

// The in-text search reads a text file as the program lays it out: only the
// four texts count, never the markers or lines before the first; every
// letter compares without regard to case; a file that is missing or cannot
// be read is searched as empty, without a word, and the search goes on.
TEST_F(SelectTest, TheInTextSearchReadsEachFileAsLaidOutAndSkipsThoseItCannotRead) {
  ReportTable.reset();
  AddReports(8, [](PrRecord& r, int) { r.Title = "Untitled"; });
  auto raw = [](int number, const std::string& content) {
    std::ofstream(ReportTextPath(number), std::ios::binary | std::ios::trunc) << content;
  };
  WriteTexts(9, {"", "", "", "Retest: the \u00c9CRAN stays black"});
  raw(10, "Wanted before the first marker\r\n$DESCRIPTION:\r\nnothing\r\n");
  raw(11, "$DESCRIPTION:\nfirst\n$investigation:\nwanted in lower-case marker text\n");
  raw(12, "$DESCRIPTION:\r\n$VERIFICATION:\r\n$RESOLUTION:\r\nwanted\r\n");  // stays Description
  std::filesystem::remove(ReportTextPath(13));                               // missing
  std::filesystem::remove(ReportTextPath(14));
  std::filesystem::create_directory(ReportTextPath(14));  // cannot be read as a file
  raw(15, std::string("$DESCRIPTION:\r\nbad \xff\xfe bytes, then WANTED\r\n"));
  WriteTexts(16, {"", "", "Resolved: the wanted-list", ""});
  struct Case {
    const char* search;
    std::set<int> selected;
  };
  const Case cases[] = {
      {"wanted", {11, 12, 15, 16}},
      {"\u00e9cran STAYS", {9}},
      {"DESCRIPTION", {}},
      {"$VERIFICATION:", {12}},
      {"steps TO", {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    ResetSelect();
    frmSelect.chkContains.SetValue(1);
    frmSelect.txtContains.SetText(c.search);
    frmSelect.chkInText.SetValue(1);
    OpenProblemList();
    ExpectSelected(c.selected, c.search);
  }
  EXPECT_TRUE(script.BoxesSeen().empty());
}

// A report's texts changed and saved: the recount after the save searches
// them again.
TEST_F(SelectTest, TheRecountAfterASaveSearchesTheTextsAsSaved) {
  frmSelect.chkContains.SetValue(1);
  frmSelect.txtContains.SetText("smoke");
  frmSelect.chkInText.SetValue(1);
  OpenProblemList();
  EXPECT_EQ(SelectedCount, 0);
  WriteTexts(6, {"Steps to repeat.", "Smoke from the printer.", "", ""});
  RefreshProblemList();
  EXPECT_EQ(SelectedCount, 1);
  EXPECT_EQ(ListedNumbers(), std::vector<int>{6});
}

// Many reports passing (more than are handed to the store): the answers of
// the count serve every step and agree with a test of each report by itself.
TEST_F(SelectTest, ManyPassingReportsAreWalkedAsEachTestedAlone) {
  ReportTable.reset();
  {
    // In one write: a row at a time would wait for the disk each time.
    auto table = store::Table::Open(ProjectDbPath, PrDataTable());
    table->Write([&] {
      for (int n = 9; n <= 600; ++n) {
        PrRecord r;
        r.Number = static_cast<std::int16_t>(n);
        r.Title = (n - 8) % 2 == 0 ? "Printer jam" : "Other";
        r.Status = kNew;
        r.TranDate = kDay + n % 7;
        table->Insert(RowOf(r));
      }
    });
  }
  for (int n = 9; n <= 600; ++n) {
    std::ofstream(ReportTextPath(n), std::ios::binary | std::ios::trunc)
        << FormatReportTexts({n % 5 == 0 ? "A paper JAM again" : "Fine.", "", "", ""});
  }
  for (const char* key : {"Number", "Date"}) {
    ResetSelect();
    frmSelect.chkContains.SetValue(1);
    frmSelect.txtContains.SetText("jam");
    frmSelect.chkInText.SetValue(1);
    frmSelect.txtSortKey.SetText(key);
    OpenProblemList();
    std::set<int> expected;
    for (int n = 9; n <= 600; ++n) {
      if ((n - 8) % 2 == 0 || n % 5 == 0) expected.insert(n);
    }
    ASSERT_EQ(SelectedCount, static_cast<int>(expected.size())) << key;
    std::set<int> walked;
    for (FirstSelected(); !ReportTable->AtEOF(); NextSelected()) {
      walked.insert(ProblemRecord.Number);
      EXPECT_TRUE(MatchesSelection()) << ProblemRecord.Number;
    }
    EXPECT_EQ(walked, expected) << key;
  }
}

}  // namespace
