// The users dialog: the list lines with their privilege flags and the count,
// ADD, CHANGE and DELETE on the User table (blanks trimmed, names found in any
// letter case, one's own Setup privilege kept, deleting oneself refused), the
// masked password set, kept and changed, reports and pick lists after a
// delete, and the change of one's own password that every user may make.
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "fixture.h"
#include "list/pr_list.h"
#include "platform/password.h"
#include "records/util.h"
#include "setup/adduser.h"
#include "shell/mainmenu.h"
#include "shell/sel_user.h"

namespace {

class AddUserTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    UseAlphaAsAlice();
    ShowListWindow();
  }

  void TearDown() override {
    ReportTable.reset();
    ProgramTest::TearDown();
  }

  // A User row with these privileges and password, as another workstation
  // would have added it.
  void AddUserRow(const std::string& name, std::int16_t standard, std::int16_t assign,
                  std::int16_t close, std::int16_t setup, const std::string& secret = "secret") {
    auto table = store::Table::Open(SetupDb(), UserTable());
    table->Insert(
        UserRowOf({name, standard, assign, close, setup, testing_fixture::HashOf(secret)}));
  }

  // The stored row of a user; a Name of "" when there is none.
  static UserRow Stored(const std::string& name) {
    UserRow row;
    if (!ReadUserRow(name, row)) row.Name.clear();
    return row;
  }

  // The dialog opened from the Setup menu, as its entry does; returns when
  // the script has closed it.
  static void OpenDialog() { frmMainMenu.menuSetupUsers.onClick(); }

  // Types a name (and a password) into emptied fields.
  void Fill(const std::string& name, const std::string& secret = "") {
    script.Then([] {
      frmAddUser.txtUserName.SetText("");
      frmAddUser.txtPassword.SetText("");
    });
    script.Click("frmAddUser", "txtUserName").Type(name);
    if (!secret.empty()) script.Click("frmAddUser", "txtPassword").Type(secret);
  }

  ui::ScriptDriver& Press(const char* button) { return script.Click("frmAddUser", button); }

  static std::string Line(const std::string& name, const char* flags) {
    return text::PadRight(name, kNameWidth) + flags;
  }
};

TEST_F(AddUserTest, TheListShowsEachUserWithFlagsAndTheCountAndTheFieldIsMasked) {
  AddUserRow("Bob", 0, 0, 0, 0);
  AddUserRow("carol", 1, 0, 1, 0);
  script.Then([] {
    EXPECT_EQ(Items(frmAddUser.lstUsers),
              (std::vector<std::string>{Line("Alice", " OACS"), Line("Bob", " ...."),
                                        Line("carol", " O.C.")}));
    EXPECT_EQ(frmAddUser.txtSelectedUsers.Text(), "3");
    EXPECT_FALSE(frmAddUser.txtSelectedUsers.enabled);
    EXPECT_EQ(frmAddUser.chkStandard.Value(), 1);
    EXPECT_EQ(frmAddUser.chkSetup.Value(), 0);
    // The list-mode titles are hidden while the dialog is open.
    EXPECT_FALSE(frmMainMenu.menuSetup.visible);
  });
  Fill("Dave", "tops3cret");
  script.Then([this] {
    const std::string screen = ui::ScreenText();
    EXPECT_EQ(screen.find("tops3cret"), std::string::npos);
    EXPECT_NE(screen.find("*********"), std::string::npos);
    ExpectScreen("adduser", screen);
  });
  // Clicking a line fills the name, padded as listed, and the check boxes,
  // and forgets a password typed for somebody else.
  script.ClickItem("frmAddUser", "lstUsers", 2).Then([this] {
    EXPECT_EQ(frmAddUser.txtUserName.Text(), text::PadRight("carol", kNameWidth));
    EXPECT_EQ(frmAddUser.txtPassword.Text(), "");
    const int flags[] = {frmAddUser.chkStandard.Value(), frmAddUser.chkAssign.Value(),
                         frmAddUser.chkClose.Value(), frmAddUser.chkSetup.Value()};
    EXPECT_EQ(std::vector<int>(std::begin(flags), std::end(flags)), (std::vector<int>{1, 0, 1, 0}));
  });
  Press("cmdClose");
  OpenDialog();
  EXPECT_TRUE(frmMainMenu.menuSetup.visible);
  EXPECT_FALSE(frmAddUser.Visible());
}

TEST_F(AddUserTest, AddTrimsTheNameNeedsAPasswordAndStoresOnlyItsHash) {
  Fill("  Carol  ");
  Press("cmdAdd").ExpectBox("A new user needs a password: type it in the Password field.");
  script.Then([] { EXPECT_EQ(frmAddUser.txtSelectedUsers.Text(), "1"); });
  Fill("  Carol  ", "pass-carol");
  script.Click("frmAddUser", "chkAssign");
  Press("cmdAdd").Then([this] {
    EXPECT_EQ(Items(frmAddUser.lstUsers),
              (std::vector<std::string>{Line("Alice", " OACS"), Line("Carol", " OA..")}));
    EXPECT_EQ(frmAddUser.lstUsers.ListIndex(), 1);
    EXPECT_EQ(frmAddUser.txtSelectedUsers.Text(), "2");
    EXPECT_EQ(frmAddUser.txtUserName.Text(), "");
    EXPECT_EQ(frmAddUser.txtPassword.Text(), "");
    EXPECT_TRUE(frmAddUser.txtUserName.HasFocus());
  });
  // The same name in capitals is found, and its stored privileges are shown.
  Fill("CAROL", "other-pass");
  script.Click("frmAddUser", "chkAssign").Click("frmAddUser", "chkSetup");
  Press("cmdAdd").ExpectBox("CAROL is already in the user list.").Then([] {
    EXPECT_EQ(frmAddUser.chkAssign.Value(), 1);
    EXPECT_EQ(frmAddUser.chkSetup.Value(), 0);
    EXPECT_EQ(frmAddUser.lstUsers.ListIndex(), 1);
    EXPECT_EQ(frmAddUser.txtSelectedUsers.Text(), "2");
    // The password typed for a new user does not wait for a CHANGE of the
    // user found.
    EXPECT_EQ(frmAddUser.txtPassword.Text(), "");
  });
  // Names longer than the field are cut to its 25 characters as typed.
  Fill(std::string(30, 'z'), "pass-zzzz");
  Press("cmdAdd");
  Press("cmdClose");
  OpenDialog();

  const UserRow carol = Stored("carol");
  EXPECT_EQ(carol.Name, text::PadRight("Carol", kNameWidth));
  EXPECT_EQ(std::vector<int>({carol.Standard, carol.AssignPR, carol.CLOSEPR, carol.Setup}),
            (std::vector<int>{1, 1, 0, 0}));
  EXPECT_TRUE(password::Verify(carol.PwHash, "pass-carol"));
  EXPECT_EQ(carol.PwHash.find("pass-carol"), std::string::npos);
  EXPECT_EQ(Stored(std::string(25, 'z')).Name, std::string(25, 'z'));
  EXPECT_EQ(Stored(std::string(30, 'z')).Name, std::string(25, 'z'));
}

TEST_F(AddUserTest, ChangeSetsThePrivilegesAndAPasswordOnlyWhenOneIsTyped) {
  AddUserRow("Bob", 1, 0, 0, 0, "hunter2");
  script.ClickItem("frmAddUser", "lstUsers", 1).Click("frmAddUser", "chkClose");
  Press("cmdChange").Then([this] {
    EXPECT_EQ(frmAddUser.lstUsers.List(1), Line("Bob", " O.C."));
    const UserRow bob = Stored("Bob");
    EXPECT_EQ(bob.CLOSEPR, 1);
    EXPECT_TRUE(password::Verify(bob.PwHash, "hunter2")) << "kept without a typed password";
  });
  // Typed in capitals with a password: the name's case and the password change.
  Fill("BOB", "n3w-pass");
  Press("cmdChange").Then([this] {
    EXPECT_EQ(frmAddUser.lstUsers.List(1), Line("BOB", " O.C."));
    EXPECT_EQ(frmAddUser.txtPassword.Text(), "");
    const UserRow bob = Stored("bob");
    EXPECT_EQ(bob.Name, text::PadRight("BOB", kNameWidth));
    EXPECT_TRUE(password::Verify(bob.PwHash, "n3w-pass"));
    EXPECT_FALSE(password::Verify(bob.PwHash, "hunter2"));
  });
  Fill("Zed", "x-password");
  Press("cmdChange").ExpectBox("Zed is not in user list.");
  Press("cmdClose");
  OpenDialog();
  EXPECT_EQ(Stored("Zed").Name, "");
}

// One's own Setup privilege stays while the other three are written; one
// cannot delete oneself in any letter case; an empty name is refused by
// each button, and an unknown one by DELETE.
TEST_F(AddUserTest, OwnSetupIsKeptAndTheRefusalsChangeNothing) {
  script.ClickItem("frmAddUser", "lstUsers", 0)
      .Click("frmAddUser", "chkSetup")
      .Click("frmAddUser", "chkAssign");
  Press("cmdChange").ExpectBox("You cannot change your own SETUP privilege.").Then([this] {
    EXPECT_EQ(frmAddUser.chkSetup.Value(), 1);
    EXPECT_EQ(frmAddUser.lstUsers.List(0), Line("Alice", " O.CS"));
    const UserRow alice = Stored("alice");
    EXPECT_EQ(alice.Setup, 1);
    EXPECT_EQ(alice.AssignPR, 0);
  });
  Fill(" ALICE ");
  Press("cmdDelete").ExpectBox("You cannot delete yourself from the user list.");
  for (const char* button : {"cmdAdd", "cmdChange", "cmdDelete"}) {
    Fill("   ");
    Press(button).ExpectBox("No user name specified.");
  }
  Fill("nobody");
  Press("cmdDelete").ExpectBox("nobody is not in the user list.");
  Press("cmdClose");
  OpenDialog();
  EXPECT_EQ(Stored("alice").Name, text::PadRight("Alice", kNameWidth));
  EXPECT_EQ(store::Table::Open(SetupDb(), UserTable())->RecordCount(), 1);
}

// The reports that name a deleted user keep the name; the people pick lists
// no longer offer it once the dialog is closed.
TEST_F(AddUserTest, DeletingAUserKeepsTheReportsThatNameThemAndThePickListFollows) {
  AddUserRow("Bob", 1, 0, 0, 0);
  AddUserRow("Carol", 1, 0, 0, 0);
  ReadUsers(frmSelUser.lstUsers);
  PrRecord record;
  record.Title = "Crash on start";
  record.Priority = 1;
  record.Status = kAssigned;
  record.Originator = "Alice";
  record.Investigator = "Bob";
  record.Verifier = "Bob";
  ASSERT_EQ(SaveNewReport(record), 1);

  script.ClickItem("frmAddUser", "lstUsers", 1);
  Press("cmdDelete").Then([this] {
    EXPECT_EQ(Items(frmAddUser.lstUsers),
              (std::vector<std::string>{Line("Alice", " OACS"), Line("Carol", " O...")}));
    EXPECT_EQ(frmAddUser.lstUsers.ListIndex(), -1);
    EXPECT_EQ(frmAddUser.txtSelectedUsers.Text(), "2");
    EXPECT_EQ(frmAddUser.txtUserName.Text(), text::PadRight("Bob", kNameWidth));
  });
  Press("cmdClose");
  OpenDialog();

  EXPECT_EQ(Items(frmSelUser.lstUsers),
            (std::vector<std::string>{text::PadRight("Alice", kNameWidth),
                                      text::PadRight("Carol", kNameWidth)}));
  auto reports = store::Table::Open(ProjectDbPath, PrDataTable(), store::Access::ReadOnly);
  reports->MoveFirst();
  const store::Row row = reports->Read();
  const int investigator = PrDataTable().ColumnIndex("Investigator");
  const int verifier = PrDataTable().ColumnIndex("Verifier");
  EXPECT_EQ(text::TrimRight(row.Text(static_cast<std::size_t>(investigator))), "Bob");
  EXPECT_EQ(text::TrimRight(row.Text(static_cast<std::size_t>(verifier))), "Bob");
}

TEST_F(AddUserTest, AChangeThatCannotBeWrittenIsToldAndTheListStays) {
  std::vector<std::string> told;
  SetFileErrorHandler([&told](const std::string& message, ui::Buttons, const std::string&) {
    told.push_back(message);
    return ui::Answer::Ok;
  });
  std::string saved;
  Fill("Dave", "dave-pass");
  script.Then([&] {
    std::ifstream in(SetupDb(), std::ios::binary);
    saved.assign(std::istreambuf_iterator<char>(in), {});
    std::ofstream(SetupDb(), std::ios::binary | std::ios::trunc) << "damaged meanwhile";
  });
  Press("cmdAdd").Then([&] {
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("The user list could not be changed in file " + SetupDb(), 0), 0u)
        << told[0];
    EXPECT_EQ(Items(frmAddUser.lstUsers), std::vector<std::string>{Line("Alice", " OACS")});
    EXPECT_EQ(frmAddUser.txtUserName.Text(), "Dave");
    EXPECT_EQ(frmAddUser.txtSelectedUsers.Text(), "1");
    std::ofstream(SetupDb(), std::ios::binary | std::ios::trunc) << saved;
  });
  Press("cmdClose");
  OpenDialog();
  EXPECT_EQ(Stored("Dave").Name, "");
}

// Only the opening guards the table: one that cannot be read ends the
// program after saying why, before the dialog shows.
TEST_F(AddUserTest, AUserTableThatCannotBeOpenedEndsTheProgramAfterSayingWhy) {
  std::vector<std::string> told;
  SetFileErrorHandler([&told](const std::string& message, ui::Buttons, const std::string& title) {
    told.push_back(title + "|" + message);
    return ui::Answer::Ok;
  });
  std::ofstream(SetupDb(), std::ios::binary | std::ios::trunc) << "damaged";
  EXPECT_THROW(OpenDialog(), ui::ProgramEnd);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].rfind("Fatal Error|Can't open file " + SetupDb() + "\r\n\r\n", 0), 0u)
      << told[0];
  EXPECT_FALSE(frmAddUser.Visible());
}

class OwnPasswordTest : public AddUserTest {
 protected:
  void Ask(const std::string& prompt, std::optional<std::string> answer) {
    script.ExpectInput(prompt, std::move(answer));
  }
  static void ChangeIt() { frmMainMenu.menuSetupPassword.onClick(); }
};

// The old password first, the new one twice; every refusal leaves the stored
// password as it was.
TEST_F(OwnPasswordTest, TheOldPasswordIsAskedFirstAndEveryRefusalChangesNothing) {
  struct Case {
    std::vector<std::optional<std::string>> answers;  // old, new, repeated
    const char* told;                                 // "" for none
  };
  const Case cases[] = {
      {{std::nullopt}, ""},
      {{"wrong"}, "The password is not correct; it is unchanged."},
      {{"secret", std::nullopt}, ""},
      {{"secret", ""}, "The password must have at least 8 characters. It is unchanged."},
      {{"secret", "seven-7"}, "The password must have at least 8 characters. It is unchanged."},
      {{"secret", "ALICE"}, "The password must have at least 8 characters. It is unchanged."},
      {{"secret", "n3w-pass", "n3W-pass"}, "The two passwords differ; the password is unchanged."},
      {{"secret", "n3w-pass", std::nullopt}, ""},
  };
  const char* prompts[] = {"Old password of Alice:", "New password:", "Repeat the new password:"};
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < c.answers.size(); ++i) Ask(prompts[i], c.answers[i]);
    if (*c.told) script.ExpectBox(c.told);
    ChangeIt();
    EXPECT_TRUE(password::Verify(Stored("Alice").PwHash, "secret")) << c.told;
  }
  Ask(prompts[0], "secret");
  Ask(prompts[1], "n3w pass");
  Ask(prompts[2], "n3w pass");
  script.ExpectBox("Your password has been changed.");
  ChangeIt();
  const UserRow alice = Stored("Alice");
  EXPECT_TRUE(password::Verify(alice.PwHash, "n3w pass"));
  EXPECT_EQ(alice.Setup, 1) << "only the password changes";
}

// A user without Setup privilege reaches the change through the Setup menu,
// which offers nothing else.
TEST_F(OwnPasswordTest, AUserWithoutSetupPrivilegeChangesTheirOwnThroughTheSetupMenu) {
  AddUserRow("Bob", 1, 0, 0, 0, "hunter2");
  CurrentUser = "bob";
  OfferSetupMenu(false);
  script.Menu("menuSetup", "menuSetupPassword");
  Ask("Old password of Bob:", "hunter2");
  Ask("New password:", "b0b-pass");
  Ask("Repeat the new password:", "b0b-pass");
  script.ExpectBox("Your password has been changed.").Then([] { ui::EndProgram(0); });
  EXPECT_THROW(ui::Run(), ui::ProgramEnd);
  EXPECT_TRUE(password::Verify(Stored("Bob").PwHash, "b0b-pass"));
  EXPECT_TRUE(password::Verify(Stored("Alice").PwHash, "secret"));
  EXPECT_FALSE(frmMainMenu.menuSetupUsers.enabled);
}

}  // namespace
