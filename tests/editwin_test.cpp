// The text window: the caption as its state, typing discarded while viewing,
// Tab through the texts and on to the data form, the Edit menu following the
// text's focus in an edit, and its height following the window's.
#include <fstream>
#include <string>

#include "fixture.h"
#include "list/problist.h"
#include "list/pr_list.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "screens/editwin.h"
#include "screens/pr.h"
#include "shell/mainmenu.h"

namespace {

class EditWinTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    UseAlphaAsAlice();
    PrRecord report;
    report.Title = "one";
    ASSERT_EQ(SaveNewReport(report, {"the description", "the investigation", "the resolution",
                                     "the verification"}),
              1);
    CurrentAction = Action::Viewing;
    ShowListWindow();
  }

  // Plays the script in the program's main loop to its end.
  void RunScript() {
    script.Then([] { ui::EndProgram(0); });
    EXPECT_THROW(ui::Run(), ui::ProgramEnd);
  }

  // An edit of the current report under way, its text on show and open.
  static void BeginEdit(Action action, const char* caption) {
    frmMainMenu.menuView.onClick();
    CurrentAction = action;
    EnterEditMode();
    for (ui::Control* field : DataFormFields()) field->enabled = true;
    ShowTextOf(caption);
    frmEditWin.txtInfo.enabled = true;
    frmEditWin.txtInfo.SetFocus();
  }
};

TEST_F(EditWinTest, WhileViewingTabPassesEveryTextAndTypingChangesNothing) {
  frmMainMenu.menuView.onClick();
  const char* order[] = {kInvestigationCaption, kResolutionCaption, kVerificationCaption,
                         kDescriptionCaption};
  script.Type("typed").Paste("pasted").Key(ui::key::Enter).Then([] {
    EXPECT_EQ(frmEditWin.txtInfo.Text(), "the description");
  });
  for (const char* caption : order) {
    script.Key(ui::key::Tab).Then([caption] {
      EXPECT_EQ(frmEditWin.caption, caption);
      EXPECT_TRUE(frmEditWin.txtInfo.HasFocus());
      EXPECT_EQ(frmEditWin.txtInfo.Text().find('\t'), std::string::npos);
    });
  }
  RunScript();
  EXPECT_EQ(ReportTexts.Description, "the description");
  EXPECT_EQ(ReportTexts.Investigation, "the investigation");
  EXPECT_EQ(ReportTexts.Verification, "the verification");
}

// Commands go on from their own text to the field of the data form that
// belongs with it; Modify from the last text to the title.
TEST_F(EditWinTest, InAnEditTabGoesOnToTheDataForm) {
  struct Case {
    Action action;
    const char* caption;
    ui::Control* next;
  };
  const Case cases[] = {
      {Action::Investigate, kInvestigationCaption, &frmProbRpt.txtHours[3]},
      {Action::Resolve, kResolutionCaption, &frmProbRpt.txtHours[4]},
      {Action::Verify, kVerificationCaption, &frmProbRpt.txtHours[5]},
      {Action::Originate, kDescriptionCaption, &frmProbRpt.txtTitle},
      {Action::Modify, kVerificationCaption, &frmProbRpt.txtTitle},
  };
  for (const Case& c : cases) {
    BeginEdit(c.action, c.caption);
    script.Type("more").Key(ui::key::Tab).Then([&c] {
      EXPECT_TRUE(c.next->HasFocus()) << c.caption;
      EXPECT_EQ(frmEditWin.caption, c.caption);
    });
    RunScript();
    const std::string shown = frmEditWin.txtInfo.Text();
    EXPECT_EQ(shown.find('\t'), std::string::npos) << "the tab stays out of the text";
    EXPECT_NE(shown.find("more"), std::string::npos) << "typed in an edit: " << shown;
    ReturnToList();
  }
}

// In Modify the texts are passed in turn while the Window menu offers them.
TEST_F(EditWinTest, InModifyTabPassesTheOfferedTexts) {
  BeginEdit(Action::Modify, kDescriptionCaption);
  frmMainMenu.menuWinRes.enabled = false;
  script.Key(ui::key::Tab)
      .Then([] { EXPECT_EQ(frmEditWin.caption, kInvestigationCaption); })
      .Key(ui::key::Tab)
      .Then([] { EXPECT_TRUE(frmProbRpt.txtTitle.HasFocus()); });
  RunScript();
}

TEST_F(EditWinTest, TheEditMenuServesTheTextOnlyWhileItHasTheFocusInAnEdit) {
  frmMainMenu.menuView.onClick();
  EXPECT_FALSE(frmMainMenu.menuEdit.enabled) << "viewing";
  ReturnToList();
  BeginEdit(Action::Modify, kDescriptionCaption);
  EXPECT_TRUE(frmMainMenu.menuEdit.enabled);
  frmProbRpt.txtTitle.SetFocus();
  EXPECT_FALSE(frmMainMenu.menuEdit.enabled);
  EXPECT_EQ(ReportTexts.Description, frmEditWin.txtInfo.Text()) << "stored as it lost the focus";
  frmEditWin.txtInfo.SetFocus();
  EXPECT_TRUE(frmMainMenu.menuEdit.enabled);
}

// A command's set-up ends in edit mode: the edit titles, the text in its
// editing colour, the list given way to the data form and the text. Cancel
// leaves the stored report as it was and frees the lock.
TEST_F(EditWinTest, EditModeOffersTheEditTitlesAndCancelStoresNothing) {
  frmMainMenu.menuView.onClick();
  ASSERT_TRUE(RefreshLocalDatabase());
  ASSERT_TRUE(LockReport());
  CurrentAction = Action::Modify;
  frmProbRpt.txtTitle.enabled = true;
  frmEditWin.txtInfo.enabled = true;
  EnterEditMode();
  frmProbRpt.txtTitle.SetFocus();
  ui::Refresh();
  EXPECT_EQ(text::TrimRight(ui::ScreenLines()[0]),
            " Save  Edit  Window" + std::string(52, ' ') + "Cancel");
  EXPECT_EQ(frmEditWin.txtInfo.foreColor, ui::color::Black);
  EXPECT_FALSE(frmProbList.Visible());
  EXPECT_TRUE(frmProbRpt.Visible());
  EXPECT_TRUE(frmEditWin.Visible());
  script.Key(ui::key::End)
      .Type(" changed")
      .Then([] { frmEditWin.txtInfo.SetFocus(); })
      .Type("typed ")
      .Then([] { EXPECT_EQ(frmEditWin.txtInfo.Text(), "typed the description"); })
      .Menu("menuCancel");
  RunScript();
  EXPECT_TRUE(frmProbList.Visible());
  EXPECT_FALSE(frmProbRpt.Visible());
  EXPECT_FALSE(ReportLocked());
  EXPECT_FALSE(frmProbRpt.txtTitle.enabled);
  auto shared = store::Table::Open(ProjectDbPath, PrDataTable());
  shared->MoveFirst();
  EXPECT_EQ(text::TrimRight(RecordOf(shared->Read()).Title), "one");
  ReadReportTexts();
  EXPECT_EQ(ReportTexts.Description, "the description");
}

// While viewing, keys that edit change nothing, and every text of the Window
// menu stays open for reading and Tab.
TEST_F(EditWinTest, WhileViewingNoKeyEditsAndEveryTextCanBeReadAndTabbed) {
  frmMainMenu.menuView.onClick();
  script.Key(ui::key::Delete)
      .Key(ui::key::End)
      .Key(ui::key::Back)
      .Then([] { EXPECT_EQ(frmEditWin.txtInfo.Text(), "the description"); })
      .Menu("menuWindow", "menuWinInv")
      .Then([] {
        EXPECT_TRUE(frmEditWin.txtInfo.enabled);
        EXPECT_TRUE(frmEditWin.txtInfo.HasFocus());
        EXPECT_FALSE(frmMainMenu.menuEdit.enabled);
      })
      .Key(ui::key::Tab)
      .Then([] { EXPECT_EQ(frmEditWin.caption, kResolutionCaption); });
  RunScript();
  EXPECT_EQ(ReportTexts.Description, "the description");
}

// Esc while viewing goes back to the list, as List does; in an edit it does
// not (Cancel is the way out there).
TEST_F(EditWinTest, EscWhileViewingReturnsToTheList) {
  frmMainMenu.menuView.onClick();
  script.Key(ui::key::Esc).Then([] {
    EXPECT_TRUE(frmProbList.Visible());
    EXPECT_FALSE(frmEditWin.Visible());
    EXPECT_TRUE(frmMainMenu.menuView.visible);
  });
  RunScript();
  // In an edit Esc cancels it; with nothing changed it asks nothing.
  BeginEdit(Action::Modify, kDescriptionCaption);
  script.Key(ui::key::Esc).Then([] {
    EXPECT_FALSE(frmEditWin.Visible());
    EXPECT_TRUE(frmProbList.Visible());
  });
  RunScript();
}

TEST_F(EditWinTest, TheTextFollowsTheWindowsHeightDownToThreeRows) {
  frmMainMenu.menuView.onClick();
  for (const auto& [height, field] : {std::pair{10, 8}, {3, 1}, {2, 1}, {1, 1}, {24, 22}}) {
    frmEditWin.height = height;
    ui::Refresh();
    EXPECT_EQ(frmEditWin.txtInfo.height, field) << "window of " << height << " rows";
  }
}

// A long log (1.5 MB of lines, some not ASCII) pasted from a file is kept whole
// through the field, the report's texts and its text file; the text window
// shows its end after Ctrl+End.
TEST_F(EditWinTest, ALogOfOneAndAHalfMegabytesIsPastedSavedAndReadBackWhole) {
  std::string lines, pasted;
  for (int i = 1; pasted.size() < 1'500'000; ++i) {
    const std::string line = "log line " + std::to_string(i) + (i % 100 == 0 ? " größe" : "") +
                             " request served, status ok, and a few more words";
    lines += line + "\n";
    pasted += "\r\n" + line;
  }
  const std::string file = Home() + "/big.log";
  std::ofstream(file, std::ios::binary) << lines;
  BeginEdit(Action::Modify, kDescriptionCaption);
  frmEditWin.txtInfo.SetSelStart(text::Length("the description"));
  script.ExpectInput("Enter name of file to paste", file);
  frmMainMenu.menuEditPasteFile.onClick();
  const std::string whole = "the description" + pasted;
  ASSERT_EQ(frmEditWin.txtInfo.Text(), whole);
  const std::string last = pasted.substr(pasted.rfind('\n') + 1);
  script.Key(ui::key::End, ui::shift::Ctrl).Then([&last] {
    const ui::Control& info = frmEditWin.txtInfo;
    const int bottom = frmEditWin.top + 1 + 1 + info.height - 1;  // below the bar and frame
    EXPECT_EQ(text::TrimRight(text::Sub(ui::ScreenLines()[bottom], 1, info.width)),
              text::TrimRight(last.substr(last.size() > 78 ? 78 : 0)));
  });
  RunScript();
  StoreShownText();
  ASSERT_TRUE(WriteReportTexts());
  ReportTexts = ReportTextSet{};
  ReadReportTexts();
  EXPECT_EQ(ReportTexts.Description.size(), whole.size());
  EXPECT_TRUE(ReportTexts.Description == whole);
  EXPECT_EQ(ReportTexts.Investigation, "the investigation");
}

}  // namespace
