// Forms on the screen: loading, showing and hiding, modal loops and the end of
// the program through them, the tab order and the focus events.
#include "ui_fixture.h"

namespace {

using ui::Kind;
using Log = std::vector<std::string>;

class FocusTest : public UiTest {};

TEST_F(FocusTest, TabVisitsEnabledVisibleStopsInTabOrderAndShiftTabGoesBack) {
  ui::Form form("frmTabs", "Tabs", 2, 10, 12, 40,
                {
                    // name     kind           row col h  w  tab caption
                    {"txtA", Kind::TextBox, 1, 1, 1, 10, 2, ""},
                    {"txtB", Kind::TextBox, 2, 1, 1, 10, 0, ""},
                    {"lblC", Kind::Label, 3, 1, 1, 10, 1, "Label"},
                    {"cmdD", Kind::Button, 4, 1, 1, 10, 3, "D"},
                    {"chkE", Kind::CheckBox, 5, 1, 1, 10, 4, "E"},
                    {"txtF", Kind::TextBox, 6, 1, 1, 10, 5, ""},
                    {"txtG", Kind::TextBox, 7, 1, 1, 10, 6, ""},
                    {"lstH", Kind::ListBox, 8, 1, 2, 10, 7, ""},
                });
  // Each of these three takes one control out of the tab order in a different way: disabled,
  // hidden and without a tab stop. The label is out by its kind.
  form["cmdD"].enabled = false;
  form["txtF"].visible = false;
  form["txtG"].tabStop = false;
  Log seen;
  auto note = [&] { seen.push_back(FocusName()); };
  script.Then(note);
  for (int i = 0; i < 4; ++i) script.Key(ui::key::Tab).Then(note);
  script.Key(ui::key::Tab, ui::shift::Shift).Then(note);
  RunModal(form);
  // The order follows the tab numbers and not the rows, so txtB (0) comes before txtA (2). Stops
  // remain at txtB, txtA, chkE and lstH; the fourth Tab goes round to txtB, and Shift+Tab goes
  // round the other way to lstH.
  EXPECT_EQ(seen, (Log{"txtB", "txtA", "chkE", "lstH", "txtB", "lstH"}));
}

TEST_F(FocusTest, FocusMovesRaiseLostFocusThenGotFocusButMessageBoxesRaiseNone) {
  ui::Form form("frmFocus", "Focus", 2, 10, 12, 40,
                {
                    {"txtA", Kind::TextBox, 1, 1, 1, 10, 0, ""},
                    {"txtB", Kind::TextBox, 2, 1, 1, 10, 1, ""},
                });
  Watch(form);
  // The box is opened from inside a key event of the focused control, the case in which stray
  // focus events would show up in the log.
  form["txtB"].onKeyUp = [](int code, int) {
    if (code == ui::key::F2) ui::MsgBox("Hello");
  };
  script.Click("frmFocus", "txtB").Key(ui::key::F2).ExpectBox("Hello").Then([&] {
    EXPECT_EQ(FocusName(), "txtB");
  });
  RunModal(form);
  // Between "click txtB" and the last entry there is nothing for the box. The closing "lost txtB"
  // comes from the form going away at the end.
  EXPECT_EQ(log, (Log{"got txtA", "lost txtA", "got txtB", "click txtB", "lost txtB"}));
}

TEST_F(FocusTest, HidingAFormGivesTheFocusBackToThePreviousFormsControl) {
  ui::Form first("frmFirst", "First", 2, 5, 10, 40,
                 {
                     {"txtA1", Kind::TextBox, 1, 1, 1, 10, 0, ""},
                     {"txtA2", Kind::TextBox, 2, 1, 1, 10, 1, ""},
                 });
  ui::Form second("frmSecond", "Second", 6, 20, 8, 30,
                  {
                      {"txtB", Kind::TextBox, 1, 1, 1, 10, 0, ""},
                      {"cmdClose", Kind::Button, 3, 1, 1, 10, 1, "Close"},
                  });
  Watch(first);
  Watch(second);
  // F2 is handled by txtA2, not by the first control, so the test can tell a restored focus from
  // one that starts again at the top of the tab order. The modal Show keeps this handler running
  // until the second form hides.
  first["txtA2"].onKeyUp = [&](int code, int) {
    if (code == ui::key::F2) ui::Show(second, true);
  };
  // Assigned after Watch, so this handler stands and the log has no "click cmdClose" entry.
  second["cmdClose"].onClick = [&] { ui::Hide(second); };
  script.Key(ui::key::Tab)
      .Key(ui::key::F2)
      .Then([&] {
        EXPECT_EQ(ui::ActiveForm(), &second);
        EXPECT_EQ(FocusName(), "txtB");
      })
      .Click("frmSecond", "cmdClose")
      .Then([&] {
        EXPECT_EQ(ui::ActiveForm(), &first);
        EXPECT_EQ(FocusName(), "txtA2");
      });
  RunModal(first);
  // Across forms the order is the same as within one: the control left loses the focus before the
  // next one gets it, both when the second form opens and when it hides.
  EXPECT_EQ(log, (Log{"got txtA1", "lost txtA1", "got txtA2", "lost txtA2", "got txtB", "lost txtB",
                      "got cmdClose", "lost cmdClose", "got txtA2", "lost txtA2"}));
}

TEST_F(FocusTest, ModalShowReturnsWhenTheFormHidesAndEndProgramLeavesEveryLoop) {
  ui::Form outer("frmOuter", "Outer", 2, 5, 10, 40,
                 {{"cmdOpen", Kind::Button, 1, 1, 1, 10, 0, "Open"}});
  ui::Form inner("frmInner", "Inner", 4, 10, 8, 30,
                 {
                     {"cmdBack", Kind::Button, 1, 1, 1, 10, 0, "Back"},
                     {"cmdEnd", Kind::Button, 3, 1, 1, 10, 1, "End"},
                 });
  bool afterInner = false;
  outer["cmdOpen"].onClick = [&] {
    ui::Show(inner, true);
    // Reached just when the inner modal Show returns normally, so the flag tells a hidden form
    // from an ended program.
    afterInner = true;
  };
  inner["cmdBack"].onClick = [&] { ui::Hide(inner); };
  inner["cmdEnd"].onClick = [&] {
    if (ui::MsgBox("End now?", ui::Buttons::YesNo) == ui::Answer::Yes) ui::EndProgram(3);
  };

  // The check runs after the Back click has been handled. By then the inner loop has ended and the
  // outer handler has run to its end, so the flag is already set.
  script.Click("frmOuter", "cmdOpen").Click("frmInner", "cmdBack").Then([&] {
    EXPECT_TRUE(afterInner);
    EXPECT_FALSE(inner.Visible());
  });
  RunModal(outer);

  afterInner = false;
  // No leaves both forms open, so End can be clicked a second time; Yes then ends the program.
  script.Click("frmOuter", "cmdOpen")
      .Click("frmInner", "cmdEnd")
      .ExpectBox("End now?", ui::Answer::No)
      .Click("frmInner", "cmdEnd")
      .ExpectBox("End now?", ui::Answer::Yes);
  // EndProgram is called two modal loops and a message box handler deep. Its status 3 comes out
  // here, and the handler of cmdOpen does not go on after its Show, so the flag stays false.
  EXPECT_EQ(EndStatus([&] { ui::Show(outer, true); }), 3);
  EXPECT_FALSE(afterInner);
  EXPECT_TRUE(script.Done());
}

TEST_F(FocusTest, LoadRunsOnceAndResizeFollowsTheSize) {
  ui::Form form("frmSized", "Sized", 2, 5, 10, 40, {{"txtA", Kind::TextBox, 1, 1, 1, 10, 0, ""}});
  int loads = 0;
  Log sizes;
  form.onLoad = [&] { ++loads; };
  form.onResize = [&] { sizes.push_back(std::to_string(form.height)); };
  ui::Show(form);
  ui::Hide(form);
  ui::Show(form);
  form.height = 6;
  ui::Refresh();
  ui::Refresh();
  EXPECT_EQ(loads, 1);
  // Each showing reports the size, which gives 10 twice although the form was loaded once. The new
  // height is noticed at the next Refresh and gives 6; the second Refresh finds no change and adds
  // nothing.
  EXPECT_EQ(sizes, (Log{"10", "10", "6"}));
}

TEST_F(FocusTest, SetFocusNamesTheFirstControlOfAHiddenFormAndIgnoresDisabledOnes) {
  ui::Form form("frmNamed", "Named", 2, 5, 10, 40,
                {
                    {"txtA", Kind::TextBox, 1, 1, 1, 10, 0, ""},
                    {"txtB", Kind::TextBox, 2, 1, 1, 10, 1, ""},
                    {"txtC", Kind::TextBox, 3, 1, 1, 10, 2, ""},
                });
  form["txtC"].enabled = false;
  // The form is not on the screen yet, so this settles where the focus will start when it is
  // shown, in place of txtA, the first in tab order.
  form["txtB"].SetFocus();
  ui::Show(form);
  EXPECT_EQ(FocusName(), "txtB");
  // The request for a disabled control is dropped and the focus stays at txtB. Neither this nor
  // the earlier choice outlives the hiding of the form.
  form["txtC"].SetFocus();
  EXPECT_EQ(FocusName(), "txtB");
  ui::Hide(form);
  ui::Show(form);  // shown afresh: the first in tab order
  EXPECT_EQ(FocusName(), "txtA");
  EXPECT_TRUE(form["txtA"].HasFocus());
}

TEST_F(FocusTest, AFormWithoutFocusableControlsLeavesTheFocusWhereItIs) {
  ui::Form list("frmList", "List", 0, 0, 20, 80, {{"txt", Kind::TextBox, 1, 1, 1, 10, 0, ""}});
  ui::Form status("frmStatus", "", 22, 0, 1, 80,
                  {{"lblStatus", Kind::Label, 0, 0, 1, 80, 0, "Loading"}});
  // Without a border the label fills the form's single row. Desktop row 22 is screen row 23, as
  // the desktop starts one row down.
  status.border = false;
  ui::Show(list);
  ui::Show(status);
  // The status form was shown last, yet it does not become the active form, so keys still go to
  // the list form while it is up and after it hides.
  EXPECT_EQ(ui::ActiveForm(), &list);
  EXPECT_EQ(text::TrimRight(Line(23)), "Loading");
  ui::Hide(status);
  EXPECT_EQ(FocusName(), "txt");
}

TEST_F(FocusTest, ClicksOnAFormUnderAModalFormAreRefusedWithTheBell) {
  ui::Form under("frmUnder", "Under", 0, 0, 20, 80,
                 {{"cmdUnder", Kind::Button, 10, 1, 1, 10, 0, "Under"}});
  ui::Form dialog("frmDialog", "Dialog", 2, 40, 6, 30,
                  {{"cmdOk", Kind::Button, 1, 1, 1, 10, 0, "OK"}});
  under["cmdUnder"].onClick = [&] { log.push_back("under"); };
  ui::Show(under);
  // The frame and the menu row put the button at screen row 12, columns 2 to 11, clear of the
  // dialog, which starts at column 40. The click really lands on the lower form and is not caught
  // by the dialog's own area.
  script.ClickAt(12, 3);  // cmdUnder's cell
  RunModal(dialog);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(script.Bells(), 1);
  // A click by name on a control the user could not reach is treated as a mistake in the script:
  // it fails with a message, where the click by position above just rings the bell.
  EXPECT_NE(FailureOf([&] {
              script.Click("frmUnder", "cmdUnder");
              ui::Show(dialog, true);
            }).find("under a modal window"),
            std::string::npos);
}

}  // namespace
