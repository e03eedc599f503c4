// The data form's fields at work: choice fields step their hidden lists by
// key and open their pick lists, people fields offer the users, leaving or
// choosing the investigator fills an empty resolver, hours show the number
// typed, date fields wrap their caret, the last stop of the tab order leads
// into the text window, and wide and combining characters are laid out by
// cells.
#include <string>
#include <vector>

#include "fixture.h"
#include "list/pr_list.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/util.h"
#include "screens/editwin.h"
#include "screens/poplist.h"
#include "screens/pr.h"
#include "setup/config.h"
#include "shell/mainmenu.h"
#include "shell/sel_user.h"

namespace {

class DataFormTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    UseAlphaAsAlice();
    ReadPriorities();
    ReadProblemTypes();
    ReadDetectMethods();
    for (const char* name : {"Alice", "Bob", "Carol"}) {
      frmSelUser.lstUsers.AddItem(text::PadRight(name, kNameWidth));
    }
    PrRecord report;
    report.Title = "Keyboard stops";
    report.Priority = 3;
    report.PType = "Software";
    report.Detect = "Code Review";
    report.Originator = "Alice";
    ASSERT_EQ(SaveNewReport(report, {"the description", "the investigation", "", ""}), 1);
    ShowListWindow();
  }

  void TearDown() override {
    ReportTable.reset();
    ProgramTest::TearDown();
  }

  // Plays the script in the program's main loop to its end.
  void RunScript() {
    script.Then([] { ui::EndProgram(0); });
    EXPECT_THROW(ui::Run(), ui::ProgramEnd);
  }

  // The current report shown and open for a command, every field enabled
  // (the commands that open fields one by one come later).
  static void BeginEdit(Action action, const char* caption = kDescriptionCaption) {
    frmMainMenu.menuView.onClick();
    CurrentAction = action;
    SetViewMenus(false);
    SetEditMenus(true);
    for (ui::Control* field : DataFormFields()) field->enabled = true;
    ShowTextOf(caption);
    frmEditWin.txtInfo.enabled = true;
    frmEditWin.txtInfo.foreColor = ui::color::Default;
  }

  static std::string Name(const char* name) { return text::PadRight(name, kNameWidth); }
};

// Keys are released in the field after it has got the focus with its text.
TEST_F(DataFormTest, AChoiceFieldShowsTheEntryAKeyMovesItsListTo) {
  BeginEdit(Action::Modify);
  ProbRptForm& f = frmProbRpt;
  for (const char* state : {"Resolved", "Failed", "Closed"}) f.lstStatus.AddItem(state);
  struct Case {
    const char* what;
    ui::Control& field;
    const char* start;
    int key;
    const char* expected;
  };
  const Case cases[] = {
      {"a digit selects the entry it begins", f.txtPriority, "1 Blocking", '3', "3 Major"},
      {"a letter no entry begins with changes nothing", f.txtPriority, "2 Critical", 'X',
       "2 Critical"},
      {"Down on the last entry wraps to the first", f.txtPriority, "5 Trivial", ui::key::Down,
       "1 Blocking"},
      {"Up on the first entry wraps to the last", f.txtPriority, "1 Blocking", ui::key::Up,
       "5 Trivial"},
      {"a letter selects the next entry with it", f.txtDetect, "Code Review", 'C',
       "Customer Report"},
      {"an empty field takes the first entry on entering", f.txtProbType, "", ui::key::Tab,
       "Documentation"},
      {"a text no entry holds stays until a key", f.txtDetect, "Gone", ui::key::Tab, "Gone"},
      {"then the key picks from the start", f.txtDetect, "Gone", 'M', "Module Test"},
      {"the states step in the order Modify offers them", f.txtStatus, "Failed", ui::key::Down,
       "Closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.txtTitle.SetFocus();
    c.field.SetText(c.start);
    c.field.SetFocus();
    script.Key(c.key);
    RunScript();
    EXPECT_EQ(c.field.Text(), c.expected);
    EXPECT_FALSE(frmPop.Visible());
  }
}

// Below for the choice fields, above for the people in the lower rows.
TEST_F(DataFormTest, ThePickListKeysOpenTheFieldsList) {
  BeginEdit(Action::Modify);
  ProbRptForm& f = frmProbRpt;
  f.lstStatus.AddItem("Closed");
  struct Case {
    ui::Control& field;
    int key, shift;
    bool opens, below;
  };
  const Case cases[] = {
      {f.txtPriority, ui::key::Down, ui::shift::Shift, true, true},
      {f.txtProbType, ui::key::Down, ui::shift::Ctrl, true, true},
      {f.txtDetect, ui::key::Down, ui::shift::Alt, true, true},
      {f.txtDetect, ui::key::F4, 0, true, true},
      {f.txtPriority, ui::key::Down, 0, false, true},
      {f.txtStatus, ui::key::F4, 0, true, true},
      {f.txtInvestigator, ui::key::Down, 0, true, false},
      {f.txtResolver, ui::key::Down, ui::shift::Shift, true, false},
      {f.txtVerifier, ui::key::F4, 0, true, false},
      {f.txtVerifier, 'A', 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field.name + " key " + std::to_string(c.key) + "/" + std::to_string(c.shift));
    c.field.SetFocus();
    script.Key(c.key, c.shift);
    RunScript();
    ASSERT_EQ(frmPop.Visible(), c.opens);
    if (!c.opens) continue;
    const int fieldRow = f.top + 1 + c.field.top;  // the form's frame, then the field's row
    if (c.below) {
      EXPECT_EQ(frmPop.top, fieldRow + 1);
    } else {
      EXPECT_EQ(frmPop.top + frmPop.height, fieldRow);
    }
    EXPECT_EQ(frmPop.left, 1 + c.field.left);
    ui::Hide(frmPop);
  }
}

TEST_F(DataFormTest, LeavingTheInvestigatorOrChoosingItFillsAnEmptyResolver) {
  BeginEdit(Action::Assign);
  ProbRptForm& f = frmProbRpt;
  struct Case {
    const char* resolver;
    std::string expected;
  };
  const Case cases[] = {{"", "Bob"}, {"    ", "Bob"}, {"Carol", "Carol"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("resolver '") + c.resolver + "'");
    f.txtInvestigator.SetText("Bob");
    f.txtResolver.SetText(c.resolver);
    f.txtInvestigator.SetFocus();
    script.Key(ui::key::Tab);
    RunScript();
    EXPECT_EQ(f.txtResolver.Text(), c.expected);
  }
  // A name chosen from the users fills an empty resolver at once, before
  // the field is left (a Save may come next); opening the list is not
  // leaving the field.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("picked, resolver '") + c.resolver + "'");
    f.txtInvestigator.SetText("Alice");
    f.txtResolver.SetText(c.resolver);
    f.txtInvestigator.SetFocus();
    const std::string expected = c.expected == "Bob" ? Name("Bob") : c.expected;
    script.Key(ui::key::Down)
        .Then([&] { EXPECT_EQ(f.txtResolver.Text(), c.resolver); })
        .Key(ui::key::Down)
        .Key(ui::key::Enter)
        .Then([&] {
          EXPECT_TRUE(f.txtInvestigator.HasFocus());
          EXPECT_EQ(f.txtInvestigator.Text(), Name("Bob"));
          EXPECT_EQ(f.txtResolver.Text(), expected);
        });
    RunScript();
  }
}

// What a save reads from the shown text (rounded) is what it would have read
// from the first four characters typed.
TEST_F(DataFormTest, HoursShowTheNumberTypedRightAlignedInFourCharacters) {
  BeginEdit(Action::Investigate);
  ui::Control& hours = frmProbRpt.txtHours[3];
  struct Case {
    const char* shown;
    const char* onFocus;
    const char* typed;
    const char* left;
  };
  const Case cases[] = {
      {"  12", "12", "12.5", "12.5"}, {"   0", "0", "123456", "1234"}, {"", "0", "7", "   7"},
      {"  12", "12", "abc", "   0"},  {"  12", "12", ".125", ".125"},  {"   3", "3", "-3", "  -3"},
      {"   5", "5", "", "   0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed '") + c.typed + "'");
    hours.SetText(c.shown);
    frmProbRpt.txtHours[0].SetFocus();
    script.Key(ui::key::Tab).Then([&] {
      EXPECT_TRUE(hours.HasFocus());
      EXPECT_EQ(hours.Text(), c.onFocus);
      EXPECT_EQ(hours.SelLength(), text::Length(c.onFocus)) << "selected, so typing replaces it";
    });
    if (*c.typed != '\0') {
      script.Type(c.typed);
    } else {
      script.Key(ui::key::Delete);
    }
    script.Key(ui::key::Tab);
    RunScript();
    EXPECT_EQ(hours.Text(), c.left);
    EXPECT_EQ(WholeNumberValue(hours.Text()), WholeNumberValue(text::Left(c.typed, 4)));
  }
}

TEST_F(DataFormTest, TypingPastTheEndOfADateStartsOverAtItsFront) {
  BeginEdit(Action::Modify);
  ui::Control& date = frmProbRpt.txtOrigDate;
  date.SetText("05-Mar-94");
  date.SetFocus();
  script.Key(ui::key::End).Then([&date] { EXPECT_EQ(date.SelStart(), 0); }).Type("1").Then([&date] {
    EXPECT_EQ(date.Text(), "105-Mar-9");
    EXPECT_EQ(date.SelStart(), 1);
  });
  RunScript();
}

// txtLast, the last stop, lies below the rows in sight.
TEST_F(DataFormTest, TabPastTheLastOpenFieldGoesIntoTheTextWindowWhenItIsOpen) {
  struct Case {
    const char* what;
    Action action;
    bool textOpen;
    const char* caption;  // shown afterwards
  };
  const Case cases[] = {
      {"Verify keeps its text", Action::Verify, true, kVerificationCaption},
      {"Modify shows the first text offered", Action::Modify, true, kDescriptionCaption},
      {"a closed text leaves the focus on the last stop", Action::Verify, false,
       kVerificationCaption},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BeginEdit(c.action, kVerificationCaption);
    // As Verify opens them: the actual verification hours and the last stop.
    for (ui::Control* field : DataFormFields()) field->enabled = false;
    frmProbRpt.txtHours[5].enabled = true;
    frmProbRpt.txtLast.enabled = true;
    frmEditWin.txtInfo.enabled = c.textOpen;
    frmProbRpt.txtHours[5].SetFocus();
    script.Key(ui::key::Tab).Then([&c] {
      EXPECT_EQ(frmEditWin.txtInfo.HasFocus(), c.textOpen);
      EXPECT_EQ(frmProbRpt.txtLast.HasFocus(), !c.textOpen);
      EXPECT_EQ(frmEditWin.caption, c.caption);
      EXPECT_EQ(frmEditWin.txtInfo.Text(),
                c.caption == kDescriptionCaption ? "the description" : "");
    });
    RunScript();
    ReturnToList();
  }
}

// Where the title and the number stand on the screen, in cells: a wide
// character takes two, a combining mark none.
constexpr int kTitleRow = 4;
constexpr int kTitleCol = 13;
constexpr int kNumberCol = 72;

// The text in cells [from, from + count) of a screen line.
std::string CellsOf(const std::string& line, int from, int count) {
  return text::CutToCells(line, from + count).substr(text::CutToCells(line, from).size());
}

// CJK characters of two cells each, all different: 一丁丂...
std::string WideChars(int count) {
  std::u32string chars;
  for (int i = 0; i < count; ++i) chars += static_cast<char32_t>(0x4E00 + i);
  return text::Encode(chars);
}

TEST_F(DataFormTest, WideAndDecomposedTitlesLeaveTheNumberInItsColumn) {
  const std::string titles[] = {"Keyboard stops", "日本語の請求書", "Cafe\u0301 prix"};
  ASSERT_EQ(SaveNewReport(SampleReport(titles[1])), 2);
  ASSERT_EQ(SaveNewReport(SampleReport(titles[2])), 3);
  ShowListWindow();
  frmMainMenu.menuView.onClick();
  for (int number = 1; number <= 3; ++number) {
    const std::string& title = titles[number - 1];
    SCOPED_TRACE(title);
    if (number > 1) frmMainMenu.menuNext.onClick();
    ui::Refresh();
    const std::string row = ui::ScreenLines()[kTitleRow];
    EXPECT_EQ(text::CellCount(row), 80);
    EXPECT_EQ(CellsOf(row, kTitleCol, text::CellCount(title) + 1), title + " ");
    EXPECT_EQ(CellsOf(row, kNumberCol, 4), NumberText(number));
  }
}

// The caret moves by characters and stands by cells; a click on either cell
// of a wide character puts it before that character.
TEST_F(DataFormTest, TheCaretStandsByCellsAndWhatComesInIsComposed) {
  BeginEdit(Action::Modify);
  ui::Control& title = frmProbRpt.txtTitle;
  title.SetText("日本語");
  title.SetFocus();
  const auto caretAt = [this](int col) {
    return [this, col] {
      EXPECT_TRUE(script.LastCaret().visible);
      EXPECT_EQ(script.LastCaret().row, kTitleRow);
      EXPECT_EQ(script.LastCaret().col, col);
    };
  };
  script.Key(ui::key::End)
      .Then(caretAt(kTitleCol + 6))
      .Type("e\u0301")  // a mark typed after its letter joins it
      .Then([&] { EXPECT_EQ(title.Text(), "日本語\u00E9"); })
      .Then(caretAt(kTitleCol + 7))
      .Key(ui::key::Left)
      .Key(ui::key::Left)
      .Then(caretAt(kTitleCol + 4))
      .Paste("Cafe\u0301")
      .Then([&] { EXPECT_EQ(title.Text(), "日本Caf\u00E9語\u00E9"); })
      .ClickAt(kTitleRow, kTitleCol + 3)
      .Then([&] { EXPECT_EQ(title.SelStart(), 1); })
      .Then(caretAt(kTitleCol + 2));
  RunScript();
  // Marks with no composed form stay, and the caret steps over them with
  // their letter.
  title.SetText("q\u0301\u0301x");
  title.SetSelStart(0);
  script.Key(ui::key::Right)
      .Then([&] { EXPECT_EQ(title.SelStart(), 3); })
      .Then(caretAt(kTitleCol + 1));
  RunScript();
}

// A one-line field scrolls by cells: the caret's cell stays in view and the
// text shown ends where the field ends, a wide character never cut.
TEST_F(DataFormTest, AFieldOfWideCharactersScrollsByCells) {
  BeginEdit(Action::Modify);
  ui::Control& title = frmProbRpt.txtTitle;  // 56 cells
  const std::string wide = WideChars(40);    // 80 cells
  title.SetText(wide);
  title.SetFocus();
  script.Key(ui::key::End)
      .Then([&] {
        // 27 characters (54 cells) before the caret, the caret's cell and one more.
        EXPECT_EQ(script.LastCaret().col, kTitleCol + 54);
        const std::string row = ui::ScreenLines()[kTitleRow];
        EXPECT_EQ(CellsOf(row, kTitleCol, 56), text::Sub(wide, 13) + "  ");
        EXPECT_EQ(CellsOf(row, kNumberCol, 4), "0001");
      })
      .Key(ui::key::Home)
      .Then([&] {
        EXPECT_EQ(script.LastCaret().col, kTitleCol);
        const std::string row = ui::ScreenLines()[kTitleRow];
        EXPECT_EQ(CellsOf(row, kTitleCol, 56), text::Left(wide, 28));
      });
  RunScript();
}

TEST_F(DataFormTest, TheFormWithThePriorityPickListOpen) {
  BeginEdit(Action::Modify);
  frmProbRpt.height = 11;
  TileTextWindow();
  frmProbRpt.txtPriority.SetFocus();
  script.Key(ui::key::F4).Key(ui::key::Down).Then([] {
    ExpectScreen("pick_priority", ui::ScreenText());
  });
  RunScript();
}

}  // namespace
