// The pick-list pop-up: where it opens beside its field and how high, kept on
// the desktop; its entries sorted whatever the order of the list it offers;
// Enter, Tab and a click on an entry choose, Esc and a click elsewhere leave
// the field as it was; names are written as the user list holds them.
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "records/fxwl.h"
#include "records/util.h"
#include "screens/editwin.h"
#include "screens/poplist.h"
#include "screens/pr.h"
#include "setup/config.h"
#include "shell/sel_user.h"

namespace {

// A window of its own for the places the data form never puts a field.
struct FieldForm : ui::Form {
  FieldForm() : ui::Form("frmField", "Field", 0, 0, 5, 30) {}
  ui::Control& txtField = Add({"txtField", ui::Kind::TextBox, 1, 2, 1, 20, 0, ""});
  ui::Control& lstValues = Add({"lstValues", ui::Kind::ListBox, 2, 2, 1, 20, 1, ""});
};

class PickListTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    UseAlphaAsAlice();
    ReadPriorities();
    ui::Show(frmEditWin);
    ui::Show(frmProbRpt);
    CurrentAction = Action::Modify;
    for (ui::Control* field : DataFormFields()) field->enabled = true;
  }

  // Plays the script in the program's main loop to its end.
  void RunScript() {
    script.Then([] { ui::EndProgram(0); });
    EXPECT_THROW(ui::Run(), ui::ProgramEnd);
  }

  // Users as the setup database stores their names: 25 characters.
  static void MakeUsers(int count) {
    ui::Control& users = frmSelUser.lstUsers;
    ClearList(users);
    for (int i = 0; i < count; ++i) {
      users.AddItem(
          text::PadRight("User" + std::string(1, static_cast<char>('A' + i)), kNameWidth));
    }
  }

  static std::string Name(const char* name) { return text::PadRight(name, kNameWidth); }
};

struct Place {
  int top, left, height, width;
  bool operator==(const Place&) const = default;
};

Place PopPlace() {
  return {frmPop.top, frmPop.left, frmPop.height, frmPop.width};
}

// The data form stands at the desktop's top with a frame, so a field of its
// row r is on desktop row r + 1 and its column c on desktop column c + 1.
TEST_F(PickListTest, APickListOpensRightBelowOrAboveItsFieldAsHighAsItsEntries) {
  ProbRptForm& f = frmProbRpt;
  for (const char* state : {"New", "Assigned", "Postponed"}) f.lstStatus.AddItem(state);
  MakeUsers(25);
  f.txtStatus.SetFocus();
  script.Key(ui::key::F4).Then([] {
    ASSERT_TRUE(frmPop.Visible());
    EXPECT_TRUE(frmPop.lst.HasFocus());
    // Three entries: five rows, from the row under the field (desktop row 5).
    EXPECT_EQ(PopPlace(), (Place{6, 64, 5, 16}));
    EXPECT_EQ(frmPop.lst.height, 3);
    EXPECT_EQ(frmPop.lst.width, 14);
  });
  script.Key(ui::key::Esc).Then([] { frmProbRpt.txtInvestigator.SetFocus(); });
  // 25 users: twelve rows ending on the row above the field (desktop row 13),
  // ten in sight, the rest scrolled to.
  script.Key(ui::key::Down)
      .Then([] {
        ASSERT_TRUE(frmPop.Visible());
        EXPECT_EQ(PopPlace(), (Place{1, 17, 12, 29}));
        EXPECT_EQ(frmPop.lst.height, 10);
        EXPECT_EQ(frmPop.lst.ListIndex(), 0) << "an empty field selects the first name";
      })
      .Key(ui::key::End)
      .Then([] {
        EXPECT_EQ(frmPop.lst.ListIndex(), 24);
        EXPECT_EQ(frmPop.lst.topIndex, 15);
      })
      .Key(ui::key::Enter)
      .Then([] { EXPECT_EQ(frmProbRpt.txtInvestigator.Text(), Name("UserY")); });
  RunScript();
  EXPECT_FALSE(frmPop.Visible());
  EXPECT_TRUE(f.txtInvestigator.HasFocus()) << "the focus is back in the field";
}

// A pop-up that would leave the desktop opens on the other side of its field,
// and one that would run off the right edge moves left.
TEST_F(PickListTest, APickListThatWouldLeaveTheDesktopOpensOnTheOtherSide) {
  FieldForm form;
  for (int i = 0; i < 10; ++i) form.lstValues.AddItem(std::string(1, static_cast<char>('a' + i)));
  struct Case {
    const char* what;
    int formTop, formLeft, formHeight;
    bool below;
    Place expected;
  };
  const Case cases[] = {
      // The field on desktop row formTop + 2, column formLeft + 3.
      {"below, room enough", 5, 0, 5, true, {8, 3, 12, 24}},
      {"below, ending on the last row", 9, 0, 5, true, {12, 3, 12, 24}},
      {"below would run off: above", 10, 0, 5, true, {0, 3, 12, 24}},
      {"above, starting on the first row", 10, 0, 5, false, {0, 3, 12, 24}},
      {"above would run off: below", 9, 0, 5, false, {12, 3, 12, 24}},
      {"at the right edge: moved left", 5, 60, 5, true, {8, 56, 12, 24}},
      // A window as high as the screen starts on the menu bar's row.
      {"a form over the whole screen", 0, 0, 25, true, {2, 3, 12, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form.top = c.formTop;
    form.left = c.formLeft;
    form.height = c.formHeight;
    ui::Show(form);
    if (c.below) {
      OpenPickListBelow(form.txtField, form.lstValues);
    } else {
      OpenPickListAbove(form.txtField, form.lstValues);
    }
    ASSERT_TRUE(frmPop.Visible());
    EXPECT_EQ(PopPlace(), c.expected);
    ui::Hide(frmPop);
    ui::Hide(form);
  }
}

// lstStatus keeps the workflow order it is filled in; the pop-up sorts.
TEST_F(PickListTest, TheStatusPickListIsAlphabeticalWithTheFieldsStateSelected) {
  ProbRptForm& f = frmProbRpt;
  for (const char* state : {"Resolved", "Failed", "Verified", "Closed"}) f.lstStatus.AddItem(state);
  f.txtStatus.SetText("verified ");  // equal by the collating comparison
  script.Click("frmProbRpt", "lblStatus").Then([] {
    ASSERT_TRUE(frmPop.Visible());
    EXPECT_EQ(Items(frmPop.lst),
              (std::vector<std::string>{"Closed", "Failed", "Resolved", "Verified"}));
    EXPECT_EQ(frmPop.lst.ListIndex(), 3);
  });
  script.Type("c").Key(ui::key::Tab);
  RunScript();
  EXPECT_EQ(f.txtStatus.Text(), "Closed");
  EXPECT_EQ(Items(f.lstStatus),
            (std::vector<std::string>{"Resolved", "Failed", "Verified", "Closed"}));
  EXPECT_EQ(f.lstStatus.ListIndex(), 3) << "the field's list follows the choice";
}

TEST_F(PickListTest, EnterTabAndAClickChooseEscAndAClickElsewhereDoNot) {
  struct Case {
    const char* what;
    std::function<void(ui::ScriptDriver&)> leave;  // after Down from "3 Major"
    const char* expected;
  };
  const Case cases[] = {
      {"Enter chooses", [](ui::ScriptDriver& s) { s.Key(ui::key::Enter); }, "4 Minor"},
      {"Tab chooses", [](ui::ScriptDriver& s) { s.Key(ui::key::Tab); }, "4 Minor"},
      {"Esc leaves the field", [](ui::ScriptDriver& s) { s.Key(ui::key::Esc); }, "3 Major"},
      {"a click on an entry chooses it",
       [](ui::ScriptDriver& s) { s.ClickItem("frmPop", "lst", 0); }, "1 Blocking"},
      {"a click elsewhere leaves the field",
       [](ui::ScriptDriver& s) { s.Click("frmProbRpt", "txtTitle"); }, "3 Major"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frmProbRpt.txtPriority.SetText("3 Major");
    frmProbRpt.txtPriority.SetFocus();
    script.Key(ui::key::Down, ui::shift::Alt).Then([] {
      ASSERT_TRUE(frmPop.Visible());
      EXPECT_EQ(frmPop.lst.List(frmPop.lst.ListIndex()), "3 Major");
    });
    script.Key(ui::key::Down);
    c.leave(script);
    RunScript();
    EXPECT_FALSE(frmPop.Visible());
    EXPECT_EQ(frmProbRpt.txtPriority.Text(), c.expected);
  }
}

TEST_F(PickListTest, ADisabledFieldOrAnEmptyListGetsNoPickList) {
  ProbRptForm& f = frmProbRpt;
  f.txtPriority.enabled = false;
  f.txtProbType.SetFocus();
  script.Click("frmProbRpt", "lblPriority").Then([] {
    EXPECT_FALSE(frmPop.Visible());
    EXPECT_TRUE(frmProbRpt.txtProbType.HasFocus());
    EXPECT_EQ(frmProbRpt.txtPriority.Text(), "");
  });
  // Modify has offered no states: the bell, and the field keeps the focus.
  script.Click("frmProbRpt", "lblStatus").Then([this] {
    EXPECT_FALSE(frmPop.Visible());
    EXPECT_TRUE(frmProbRpt.txtStatus.HasFocus());
    EXPECT_EQ(script.Bells(), 1);
  });
  RunScript();
}

// The user list holds the names as stored, blank-padded to 25 characters; a
// name no user has selects nothing, and choosing then writes nothing.
TEST_F(PickListTest, NamesAreWrittenAsTheUserListHoldsThem) {
  ProbRptForm& f = frmProbRpt;
  ClearList(frmSelUser.lstUsers);
  for (const char* name : {"Carol", "alice", "Bob"}) frmSelUser.lstUsers.AddItem(Name(name));
  f.txtResolver.SetText("BOB");
  f.txtVerifier.SetText("Nobody");
  f.txtResolver.SetFocus();
  script.Key(ui::key::F4)
      .Then([] {
        EXPECT_EQ(Items(frmPop.lst),
                  (std::vector<std::string>{Name("alice"), Name("Bob"), Name("Carol")}));
        EXPECT_EQ(frmPop.lst.ListIndex(), 1);
      })
      .Key(ui::key::Up)
      .Key(ui::key::Enter)
      .Then([] { frmProbRpt.txtVerifier.SetFocus(); })
      .Key(ui::key::Down, ui::shift::Ctrl)
      .Then([] { EXPECT_EQ(frmPop.lst.ListIndex(), -1); })
      .Key(ui::key::Enter);
  RunScript();
  EXPECT_EQ(f.txtResolver.Text(), Name("alice"));
  EXPECT_EQ(f.txtVerifier.Text(), "");
}

}  // namespace
