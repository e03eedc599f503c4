// The help window: F1 in each mode and dialog shows the page of the window in
// use over the screen, and Esc puts the screen back as it was; the page
// scrolls by its keys and the wheel; F1 in the help opens no second one; the
// About box's Keys button shows the problem list's page.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "list_fixture.h"
#include "list/problist.h"
#include "screens/editwin.h"
#include "screens/help.h"
#include "screens/poplist.h"
#include "screens/pr.h"
#include "setup/config.h"
#include "shell/about.h"
#include "shell/mainmenu.h"
#include "workflow/editpr.h"

namespace {

// Drives the help window with keys, clicks and wheel steps queued in a script, and checks its
// caption, its lines and the screen behind it. The fixture starts every test from the problem list
// with three reports. In the first three tests the body only fills the queue; nothing is played
// until RunScript enters ui::Run. A check on the screen therefore belongs in a Then step, since
// code placed directly in the body runs before any key is pressed. The last test plays its queue
// from inside a menu handler instead.
class HelpTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    AliceWithEveryPrivilege();
    AddReports(3);
    WriteTexts(1, {"the description", "", "", ""});
    // Enter in the list needs this hook to open the report, which the View step of the first test
    // relies on.
    OnViewRequested = ShowReport;
    ShowListWindow();
  }

  void RunScript() {
    // Must be queued last: ending the program is what makes ui::Run throw and return control to
    // the test. Done then shows that no step was left unplayed.
    script.Then([] { ui::EndProgram(0); });
    EXPECT_THROW(ui::Run(), ui::ProgramEnd);
    EXPECT_TRUE(script.Done());
  }

  static bool ShowsLine(const std::string& line) {
    return ui::ScreenText().find(line) != std::string::npos;
  }

  // F1 shows the page over the screen, from its top; Esc closes it and the
  // screen is as it was before.
  void ExpectHelpOn(HelpPage page, const std::string& where) {
    // The steps run after this function has returned, so the saved screen is held by a shared
    // pointer that both Then steps copy, and page and where are captured by value.
    auto before = std::make_shared<std::string>();
    script.Then([before] { *before = ui::ScreenText(); })
        .Key(ui::key::F1)
        .Then([page, where] {
          EXPECT_TRUE(frmHelp.Visible()) << where;
          EXPECT_EQ(frmHelp.caption, HelpCaption(page)) << where;
          EXPECT_TRUE(ShowsLine(HelpLines(page).front())) << where << "\n" << ui::ScreenText();
        })
        .Key(ui::key::Esc)
        .Then([before, where] {
          EXPECT_FALSE(frmHelp.Visible()) << where;
          EXPECT_EQ(ui::ScreenText(), *before) << where;
        });
  }

  static std::string TopLine() { return frmHelp.lblLine[0].caption; }
};

TEST_F(HelpTest, F1InEachModeShowsThePageOfTheWindowInUse) {
  script.Key(ui::key::F1)
      .Then([this] { ExpectScreen("help_list", ui::ScreenText()); })
      .Key(ui::key::Esc);
  ExpectHelpOn(HelpPage::ProblemList, "list");
  script.Key(ui::key::Enter);  // views the current report
  ExpectHelpOn(HelpPage::View, "view");
  script.Key(ui::key::Esc).Then([] { StartCommand(Action::Modify); });
  ExpectHelpOn(HelpPage::EditData, "the data form");
  // Only the focus moves here, within the same edit, yet the expected page changes from EditData
  // to EditText.
  script.Then([] { frmEditWin.txtInfo.SetFocus(); });
  ExpectHelpOn(HelpPage::EditText, "the text window");
  script.Then([] { frmProbRpt.txtPriority.SetFocus(); }).Key(ui::key::F4).Then([] {
    ASSERT_TRUE(frmPop.Visible());
  });
  ExpectHelpOn(HelpPage::PickList, "a pick list");
  // ExpectHelpOn has already sent one Esc for the help; this second one closes the pick list and
  // leaves the form open.
  script.Key(ui::key::Esc).Then([] {
    EXPECT_FALSE(frmPop.Visible());
    EXPECT_TRUE(frmProbRpt.Visible());  // the help's Esc closed nothing else
  });
  RunScript();
}

TEST_F(HelpTest, F1InADialogShowsThePageOfThatDialog) {
  struct Case {
    const char* where;
    std::function<void(ui::ScriptDriver&)> open, close;
    HelpPage page;
  };
  const Case cases[] = {
      {"select", [](ui::ScriptDriver& s) { s.Menu("menuSelect"); },
       [](ui::ScriptDriver& s) { s.Click("frmSelect", "cmdCancel"); }, HelpPage::Select},
      {"reports", [](ui::ScriptDriver& s) { s.Menu("menuReport"); },
       [](ui::ScriptDriver& s) { s.Click("frmReports", "cmdClose"); }, HelpPage::Reports},
      {"print destination",
       [](ui::ScriptDriver& s) {
         s.Menu("menuReport").Click("frmReports", "chkStatus").Click("frmReports", "cmdPrint");
       },
       [](ui::ScriptDriver& s) {
         s.Click("frmPrint", "cmdCancel").Click("frmReports", "cmdClose");
       },
       HelpPage::Reports},
      {"priorities", [](ui::ScriptDriver& s) { s.Menu("menuSetup", "menuSetupPriorities"); },
       [](ui::ScriptDriver& s) { s.Click("frmPriority", "cmdCancel"); }, HelpPage::Setup},
      {"about", [](ui::ScriptDriver& s) { s.Menu("menuAbout"); },
       [](ui::ScriptDriver& s) { s.Click("frmAbout", "Command1"); }, HelpPage::Dialog},
  };
  // All cases share one run, so each close must lead back to the list, where the next open finds
  // its menu. The print case has two windows to close for that reason.
  for (const Case& c : cases) {
    c.open(script);
    ExpectHelpOn(c.page, c.where);
    c.close(script);
  }
  RunScript();
}

TEST_F(HelpTest, ThePageScrollsByItsKeysAndTheWheelAndOneHelpIsShownAtATime) {
  const std::vector<std::string> lines = HelpLines(HelpPage::ProblemList);
  const int n = static_cast<int>(lines.size());
  ASSERT_GT(n, kHelpRows + 3);
  // Builds a check to be played later. The line number is copied, while lines is held by reference
  // and must outlive RunScript.
  const auto top = [&lines](int line) {
    return [&lines, line] {
      EXPECT_EQ(TopLine(), lines[static_cast<std::size_t>(line)]) << "line " << line;
    };
  };
  script.Key(ui::key::F1)
      .Key(ui::key::Up)
      .Then(top(0))
      .Key(ui::key::Down)
      .Then(top(1))
      .Key(ui::key::PgDn)
      .Then(top(std::min(1 + kHelpRows, n - kHelpRows)))
      .Key(ui::key::End)
      .Then([&lines, n] {
        EXPECT_EQ(TopLine(), lines[static_cast<std::size_t>(n - kHelpRows)]);
        EXPECT_EQ(frmHelp.lblLine[kHelpRows - 1].caption, lines.back());
      })
      .Key(ui::key::Home)
      .Then(top(0))
      .Wheel(6, 20, 1)  // over the text
      .Then(top(3))
      .Wheel(6, 20, -1)
      .Then(top(0))
      .Key(ui::key::F1)  // in the help: no second help over it
      .Key(ui::key::Enter)
      .Then([] { EXPECT_FALSE(frmHelp.Visible()); })
      .Key(ui::key::F1)
      .Then(top(0))  // each opening starts at the top
      .Click("frmHelp", "cmdClose")
      .Then([] { EXPECT_FALSE(frmHelp.Visible()); });
  RunScript();
}

TEST_F(HelpTest, AboutsKeysButtonShowsTheProblemListsPage) {
  // Queued before the menu handler is called, because the handler returns only after the dialog
  // closes; the final click on Command1 lets it return.
  script.Click("frmAbout", "cmdKeys")
      .Then([] {
        EXPECT_TRUE(frmHelp.Visible());
        EXPECT_EQ(frmHelp.caption, HelpCaption(HelpPage::ProblemList));
      })
      .Key(ui::key::Esc)
      .Then([] {
        EXPECT_FALSE(frmHelp.Visible());
        EXPECT_TRUE(frmAbout.Visible());
      })
      .Click("frmAbout", "Command1");
  frmMainMenu.menuAbout.onClick();
  EXPECT_FALSE(frmAbout.Visible());
}

}  // namespace
