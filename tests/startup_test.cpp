// The start-up through the script driver: the fatal conditions, the choice of
// user and project from the environment or the dialogs, the sign-on, the
// Setup menu by privilege, the project change and the main window it leaves.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "list/problist.h"
#include "records/util.h"
#include "screens/pr.h"
#include "shell/mainmenu.h"
#include "shell/sel_user.h"
#include "shell/startup.h"

namespace {

// A fatal box sends the user to a section of the user guide by its name: that
// section must be there, as a heading of docs/guide.md.
void ExpectTheGuideHasTheSectionNamedIn(const std::string& message) {
  // Boxes quote the section as (guide: "Making a home"), so the name is whatever stands between
  // this mark and the next double quote.
  const std::string mark = "(guide: \"";
  const std::size_t at = message.find(mark);
  // A message without the mark passes unchecked. The memory boxes, for one, name no section.
  if (at == std::string::npos) return;
  const std::size_t from = at + mark.size();
  const std::string section = message.substr(from, message.find('"', from) - from);
  // If the guide cannot be opened, the loop below reads nothing, found stays false and the
  // expectation fails, so a missing guide never passes for a good one.
  std::ifstream guide(std::filesystem::path(FIXWELL_SOURCE_DIR) / "docs" / "guide.md");
  bool found = false;
  for (std::string line; std::getline(guide, line);) {
    // The whole line has to match: for "Making a home" only "## Making a home" or "### Making a
    // home" counts, not a first-level heading or a line that merely contains the words.
    found = found || line == "## " + section || line == "### " + section;
  }
  EXPECT_TRUE(found) << "docs/guide.md has no section \"" << section << "\"";
}

// Lies outside the statuses 0 and 1 that the tests expect of an ended program, so a start-up that
// returns cannot be mistaken for one that ended.
constexpr int kFinished = -1;

// A test first prepares the databases and the environment, then queues the expected prompts, boxes
// and clicks in script, and calls RunStartUp or RunProgram last, since the queue is played back
// while those run. The order of the queued steps is therefore part of what is tested.
class StartUpTest : public ProgramTest {
 protected:
  // Runs the start-up; kFinished when it returned, else the status it ended with.
  int RunStartUp() {
    // The end of the program arrives here as an exception and not as an exit of the process, so
    // the test can still look at the status, the files and the global state afterwards.
    try {
      StartUp();
      return kFinished;
    } catch (const ui::ProgramEnd& end) {
      return end.status;
    }
  }

  // Runs the main loop after the start-up until the program ends.
  int RunProgram() {
    // The main loop is entered only after a complete start-up. Otherwise the status of the
    // start-up is passed on and script steps meant for the main window are not played.
    const int status = RunStartUp();
    if (status != kFinished) return status;
    try {
      ui::Run();
    } catch (const ui::ProgramEnd& end) {
      return end.status;
    }
    // Reached only when the loop returns without a ProgramEnd. A test that expects status 0 then
    // fails on -1.
    return kFinished;
  }

  void SetEnv(const char* name, const std::string& value) { fs::SetEnvForTest(name, value); }

  // Only queues the prompt, so it must be called before the start-up and in the order the prompts
  // come. The default answer fits users made by name alone, such as Alice, while Bob has to be
  // given his own. A nullopt cancels the prompt, which differs from an empty answer: that one
  // counts as a failed try.
  void ExpectPassword(const std::string& user, std::optional<std::string> answer = "secret") {
    script.ExpectInput("Password of " + user + ":", std::move(answer));
  }

  // Replaces the rows of the Project table, as another program may write it.
  void SetProjectRows(std::initializer_list<const char*> names) {
    auto table = store::Table::Open(SetupDb(), ProjectTable());
    // Deleting the old rows and inserting the new ones share one Write. An empty list of names
    // leaves the table without rows.
    table->Write([&] {
      // The loop has no step of its own: it relies on Delete to leave the table at the following
      // row or at the end.
      for (table->MoveFirst(); !table->AtEOF();) table->Delete();
      for (const char* name : names) table->Insert({{std::string(name)}});
    });
  }

  // Two users and two projects, the usual small installation.
  void MakeTeam() {
    // Bob differs from Alice in two ways the tests use: his own password, and no Setup privilege,
    // so UserRecord.Setup is 0 for him and 1 for her.
    MakeSetupDatabase({{"Alice"}, {"Bob", "hunter2", false}});
    MakeProjects({"ALPHA", "BETA"});
  }
};

// A plain TEST, since the function turns one string into another and needs neither a home nor the
// script.
TEST(HomeDirectory, LeadingBlanksAndOneTrailingSlashGoAndCaseStays) {
  struct Case {
    const char* value;
    const char* home;
  };
  // Only one slash goes: "/srv/fx//" keeps its first and becomes "/srv/fx/", and "/" alone becomes
  // empty. A relative path is left as it is.
  const Case cases[] = {
      {"/srv/fx/", "/srv/fx"},   {"   ", ""}, {"  /Srv/Fx", "/Srv/Fx"},
      {"/srv/fx//", "/srv/fx/"}, {"/", ""},   {"relative/dir", "relative/dir"},
  };
  for (const Case& c : cases) EXPECT_EQ(HomeDirFrom(c.value), c.home) << c.value;
}

// The conditions share one test because each ends the start-up before anything is signed on or
// opened. The environment and the memory are set again for every case, so none depends on the one
// before.
TEST_F(StartUpTest, FatalConditionsEndWithTheirMessageAndWriteNothing) {
  struct Case {
    const char* home;
    std::int64_t memory;
    std::string message;
    const char* title;
  };
  // An empty value counts as not set, but one of blanks counts as set and shrinks to an empty
  // home, which gives the path /FXWL.MDB. The memory cases show a need of 55000 bytes: with 54000
  // free 1000 are lacking, with 0 all 55000.
  const Case cases[] = {
      {"", 1 << 30,
       "The FXWL_HOME environment variable is not set.\r\nSee installation instructions for help."
       "\r\n(guide: \"Where Fixwell finds its home\")",
       "FATAL ERROR"},
      {"   ", 1 << 30,
       "File /FXWL.MDB does not exist.\r\nSee setup instructions for help."
       "\r\n(guide: \"Making a home\")",
       "FATAL ERROR"},
      {"/no/such/dir/", 1 << 30,
       "File /no/such/dir/FXWL.MDB does not exist.\r\nSee setup instructions for help."
       "\r\n(guide: \"Making a home\")",
       "FATAL ERROR"},
      {"/tmp", 54000,
       "You don't have enough free conventional memory\r\nto run Fixwell.  You need 1000 more "
       "bytes.",
       ""},
      {"/tmp", 0,
       "You don't have enough free conventional memory\r\nto run Fixwell.  You need 55000 more "
       "bytes.",
       ""},
  };
  for (const Case& c : cases) {
    SetEnv("FXWL_HOME", c.home);
    fs::SetAvailableMemoryForTest(c.memory);
    script.ExpectBox(c.message, ui::Answer::Ok, c.title);
    EXPECT_EQ(RunStartUp(), 1) << c.message;
    ExpectTheGuideHasTheSectionNamedIn(c.message);
  }
  // No database was made in the fixture's home, so it must still be empty after the failed starts.
  EXPECT_TRUE(std::filesystem::is_empty(Home()));
}

// "does not exist" only for a setup database that is truly missing; a folder,
// a loop of links or a name too long says what it is. Long or strange names
// are shown cut and visible.
TEST_F(StartUpTest, ASetupDatabaseThatCannotBeUsedSaysWhy) {
  const std::string folder = Home() + "/folder";
  // The database name itself is made a directory, so the path exists but cannot be opened as a
  // file.
  std::filesystem::create_directories(folder + "/FXWL.MDB");
  const std::string loop = Home() + "/loop";
  std::filesystem::create_directories(loop);
  // The link points to itself, so following it never reaches a file and the system reports a loop
  // instead of a missing file.
  std::filesystem::create_symlink(loop + "/FXWL.MDB", loop + "/FXWL.MDB");
  // A single directory name of 300 characters exceeds the usual limit of 255 bytes, so the system
  // rejects the path before it can tell whether the file exists.
  const std::string deep = "/" + std::string(300, 'd');
  struct Case {
    std::string home;
    std::string message;
  };
  // The reason in the middle of the loop and the long-name messages is the system's own error
  // text. The last home is written as two literals because in one the d of "dir" would be read as
  // a further hex digit of \x01. That control character must appear as ^A.
  const Case cases[] = {
      {folder,
       "File " + folder +
           "/FXWL.MDB cannot be used: it is a folder.\r\n(guide: \"When Fixwell will not start\")"},
      {loop, "File " + loop +
                 "/FXWL.MDB cannot be reached.\r\n\r\nToo many levels of symbolic links\r\n(guide: "
                 "\"When Fixwell will not start\")"},
      {deep, "File " + text::Shown(deep + "/FXWL.MDB") +
                 " cannot be reached.\r\n\r\nFile name too long\r\n(guide: \"When Fixwell will not "
                 "start\")"},
      {"/no/such\x01"
       "dir",
       "File /no/such^Adir/FXWL.MDB does not exist.\r\nSee setup instructions for help."
       "\r\n(guide: \"Making a home\")"},
  };
  for (const Case& c : cases) {
    SetEnv("FXWL_HOME", c.home);
    script.ExpectBox(c.message, ui::Answer::Ok, "FATAL ERROR");
    EXPECT_EQ(RunStartUp(), 1) << c.message;
    ExpectTheGuideHasTheSectionNamedIn(c.message);
  }
  // The path has 310 characters, 301 for the directory and 9 for "/FXWL.MDB". It is cut to 160
  // with an ellipsis, and its end stays, so the file name can still be read.
  const std::string shown = text::Shown(deep + "/FXWL.MDB");
  EXPECT_EQ(text::Length(shown), 160);
  EXPECT_NE(shown.find("\u2026"), std::string::npos);
  EXPECT_TRUE(shown.ends_with("dddd/FXWL.MDB"));
  // The length 5 is given because the text holds a NUL that would otherwise end it after the first
  // letter. NUL, DEL and ESC come out as ^@, ^? and ^[.
  EXPECT_EQ(text::Shown(std::string("a\0b\x7f\x1b", 5)), "a^@b^?^[");
}

TEST_F(StartUpTest, HomeDirectoryKeepsItsCaseAndDropsOneTrailingSlash) {
  MakeSetupDatabase({{"Alice"}});
  MakeProjects({"ALPHA"});
  SetEnv("FXWL_HOME", "  " + Home() + "/");
  // No dialog is queued: with one user and one project, both are taken without asking.
  ExpectPassword("Alice");
  ASSERT_EQ(RunStartUp(), kFinished);
  EXPECT_EQ(HomeDir, Home());
  EXPECT_EQ(SetupDbPath, Home() + "/FXWL.MDB");
  EXPECT_EQ(ProjectDbPath, Home() + "/ALPHA/ALPHA.MDB");
}

TEST_F(StartUpTest, EnvironmentUserInOtherCaseSignsOnWithoutTheDialog) {
  MakeTeam();
  SetEnv("FXWL_USER", "  aLiCe");
  SetEnv("FXWL_PROJECT", "alpha");
  // The prompt shows the name as the User table spells it, not as the environment does.
  ExpectPassword("Alice");
  ASSERT_EQ(RunStartUp(), kFinished);
  EXPECT_EQ(text::TrimRight(UserRecord.Name), "Alice");
  EXPECT_EQ(UserRecord.Setup, 1);
  EXPECT_EQ(CurrentProject, "ALPHA");
  EXPECT_FALSE(frmSelUser.Visible());
  // The sign-on also loads the setup of the project, here its five priorities and the rule for
  // closing.
  EXPECT_EQ(frmProbRpt.lstPriority.ListCount(), 5);
  EXPECT_EQ(WorkflowOptions.WhenToClose, kCloseSeparately);
}

TEST_F(StartUpTest, TheOnlyUserIsChosenAfterAnUnknownEnvironmentUser) {
  MakeSetupDatabase({{"Alice"}});
  MakeProjects({"ALPHA"});
  SetEnv("FXWL_USER", "Zed");
  script.ExpectBox("Zed is not a valid user name.");
  ExpectPassword("Alice");
  ASSERT_EQ(RunStartUp(), kFinished);
  EXPECT_EQ(text::TrimRight(CurrentUser), "Alice");
}

TEST_F(StartUpTest, UserDialogRefusesAnUnknownNameAndStays) {
  MakeTeam();
  SetEnv("FXWL_PROJECT", "ALPHA");
  // The steps are played while StartUp waits in the dialog. Home and then Shift+End select the
  // whole text, so the typed name replaces what the field held. List rows count from 0, so row 1
  // is Bob.
  script.Then([this] { ExpectScreen("sel_user", ui::ScreenText()); })
      .Click("frmSelUser", "txtUser")
      .Key(ui::key::Home)
      .Key(ui::key::End, ui::shift::Shift)
      .Type("carol")
      .Click("frmSelUser", "cmdUserOk")
      .ExpectBox("carol is not a valid user name.")
      .Then([] { EXPECT_TRUE(frmSelUser.Visible()); })
      .DblClickItem("frmSelUser", "lstUsers", 1);
  ExpectPassword("Bob", "hunter2");
  ASSERT_EQ(RunStartUp(), kFinished);
  EXPECT_EQ(CurrentUser, "Bob");
  EXPECT_EQ(UserRecord.Setup, 0);
}

TEST_F(StartUpTest, ExitInTheUserDialogEndsTheProgram) {
  MakeTeam();
  script.Click("frmSelUser", "cmdExit");
  // Leaving by choice gives status 0, while a refused sign-on gives 1.
  EXPECT_EQ(RunStartUp(), 0);
}

TEST_F(StartUpTest, WrongPasswordsAskAgainAndTheThirdEndsTheProgram) {
  MakeTeam();
  SetEnv("FXWL_USER", "Alice");
  SetEnv("FXWL_PROJECT", "ALPHA");
  ExpectPassword("Alice", "guess");
  script.ExpectBox("The password is not correct.");
  // Differs from the right password only in its first letter: case matters here, unlike in user
  // names.
  ExpectPassword("Alice", "Secret");
  script.ExpectBox("The password is not correct.");
  // An empty answer is a try like the others, and being the third it brings the longer message and
  // the end.
  ExpectPassword("Alice", "");
  script.ExpectBox("The password is not correct.\r\nSign-on has failed three times.");
  EXPECT_EQ(RunStartUp(), 1);
}

TEST_F(StartUpTest, RightPasswordAtTheSecondTrySignsOn) {
  MakeTeam();
  SetEnv("FXWL_USER", "Alice");
  SetEnv("FXWL_PROJECT", "ALPHA");
  ExpectPassword("Alice", "guess");
  script.ExpectBox("The password is not correct.");
  ExpectPassword("Alice");
  EXPECT_EQ(RunStartUp(), kFinished);
}

TEST_F(StartUpTest, CancelledPasswordOrNoPasswordEndsTheProgram) {
  MakeSetupDatabase({{"Alice"}, {"Nopass", ""}});
  MakeProjects({"ALPHA"});
  SetEnv("FXWL_USER", "alice");
  // A cancelled prompt ends the program at once, with no box and no further try.
  ExpectPassword("Alice", std::nullopt);
  EXPECT_EQ(RunStartUp(), 1);

  SetEnv("FXWL_USER", "NOPASS");
  // No prompt is queued for this user: the box comes in its place.
  script.ExpectBox(
      "User Nopass has no password yet.\r\nAsk a user with Setup privilege to set one.");
  EXPECT_EQ(RunStartUp(), 1);
}

// A planted hash too cheap to resist guessing (or too dear to compute) is
// refused before any password is asked.
TEST_F(StartUpTest, AStoredHashOutsideThePolicyIsRefusedBeforeAsking) {
  MakeSetupDatabase({{"Alice"}});
  MakeProjects({"ALPHA"});
  {
    auto users = store::Table::Open(SetupDb(), UserTable());
    users->SetIndex(kUserNameIndex);
    // The index is searched with the name filled up with blanks to the full width of the field.
    ASSERT_TRUE(users->Seek(text::PadRight("Alice", kNameWidth)));
    users->Write([&] {
      // The parameters stand readable in the hash text: m=8 asks for only 8 KiB of memory and t=1
      // for a single pass, so it can be refused without computing anything.
      users->Update(UserRowOf({"Alice", 1, 1, 1, 1,
                               "$argon2id$v=19$m=8,t=1,p=1$y6kFgYo2kJmK6UGp7o2gVQ$"
                               "d5dLPpnXjQSyx03uKi1NG3DeC0EAYXo2bnPx7fSif7c"}));
    });
  }
  SetEnv("FXWL_USER", "alice");
  script.ExpectBox(
      "The stored password of Alice cannot be used.\r\nAsk a user with Setup privilege to set it "
      "again.");
  EXPECT_EQ(RunStartUp(), 1);
}

TEST_F(StartUpTest, UnlistedProjectIsReportedThenChosenInTheDialog) {
  // The folder above the home is the system's temporary folder, shared with
  // other programs: what the typed "../x" could make there is told by the
  // change of that folder, not by whether it exists.
  const std::filesystem::path outside = Home() + "/../x";
  std::error_code none;
  const bool existed = std::filesystem::exists(outside);
  // For a directory this time changes when an entry is made in it, which existence alone would not
  // show.
  const auto stamp =
      existed ? std::filesystem::last_write_time(outside, none) : std::filesystem::file_time_type{};
  MakeTeam();
  SetEnv("FXWL_USER", "alice");
  SetEnv("FXWL_PROJECT", "gamma");
  ExpectPassword("Alice");
  // Names are put in upper case before they are checked, so "gamma" is reported as GAMMA and
  // "../x" as ../X. The refused name leaves the dialog open, and the double click then takes row
  // 1, BETA.
  script.ExpectBox("GAMMA is not a valid project name.")
      .Then([this] { ExpectScreen("sel_proj", ui::ScreenText()); })
      .Click("frmSelProj", "txtProject")
      .Key(ui::key::Home)
      .Key(ui::key::End, ui::shift::Shift)
      .Type("../x")
      .Key(ui::key::Enter)
      .ExpectBox("../X is not a valid project name.")
      .DblClickItem("frmSelProj", "lstProjects", 1);
  ASSERT_EQ(RunStartUp(), kFinished);
  EXPECT_EQ(CurrentProject, "BETA");
  EXPECT_EQ(ProjectDbPath, Home() + "/BETA/BETA.MDB");
  EXPECT_EQ(std::filesystem::exists(outside), existed);
  if (existed) {
    EXPECT_EQ(std::filesystem::last_write_time(outside, none), stamp);
  }
}

TEST_F(StartUpTest, NoProjectsAsksToCreateOneUntilCancelled) {
  MakeSetupDatabase({{"Alice"}});
  ExpectPassword("Alice");
  // Ok opens the dialog for a new project. Closing it without adding one brings the same question
  // again, and only Cancel ends the program, with status 0.
  script.ExpectBox("There are no projects defined.\r\nCreate a project?", ui::Answer::Ok)
      .Click("frmAddProj", "cmdClose")
      .ExpectBox("There are no projects defined.\r\nCreate a project?", ui::Answer::Cancel);
  EXPECT_EQ(RunStartUp(), 0);
}

// While the question is open the setup tool adds a project: the next round
// reads the Project table again and opens it.
TEST_F(StartUpTest, AProjectAddedWhileNoneExistsIsFoundAndOpened) {
  MakeSetupDatabase({{"Alice"}});
  MakeProjects({"ALPHA"});
  // Only the row goes, while the database of ALPHA stays on disk. Putting the row back later is
  // thus enough for the project to open.
  SetProjectRows({});
  ExpectPassword("Alice");
  script.ExpectBox("There are no projects defined.\r\nCreate a project?", ui::Answer::Ok)
      .Then([this] { SetProjectRows({"ALPHA"}); })
      .Click("frmAddProj", "cmdClose");
  ASSERT_EQ(RunStartUp(), kFinished);
  EXPECT_EQ(CurrentProject, "ALPHA");
  EXPECT_EQ(frmProbList.caption, "ALPHA: Problem List");
}

// A row of the Project table becomes a path only as a typed name would: one
// that is no plain directory name is told and never opened.
TEST_F(StartUpTest, AListedProjectThatIsNoPlainNameIsRefused) {
  MakeSetupDatabase({{"Alice"}});
  MakeProjects({"ALPHA"});
  // The directory exists, so the refusal must come from the name and not from a missing folder.
  std::filesystem::create_directories(Home() + "/A B");
  SetProjectRows({"A B"});
  ExpectPassword("Alice");
  script.ExpectBox("A B is not a valid project name.");
  // The only listed project is taken without a dialog, so once it is refused nothing is left to
  // choose and the start-up ends.
  EXPECT_EQ(RunStartUp(), 1);
  EXPECT_EQ(CurrentProject, "");
  EXPECT_FALSE(std::filesystem::exists(Home() + "/A B/A B.MDB"));

  // Among others, by FXWL_PROJECT and in the dialog.
  ResetProgramState();
  // The second start-up in this test begins from reset state, and the script is attached again
  // after the reset.
  ui::Attach(script);
  SetProjectRows({"A B", "ALPHA"});
  SetEnv("FXWL_PROJECT", "a b");
  ExpectPassword("Alice");
  script.ExpectBox("A B is not a valid project name.")
      .DblClickItem("frmSelProj", "lstProjects", 0)
      .ExpectBox("A B is not a valid project name.")
      .DblClickItem("frmSelProj", "lstProjects", 1);
  ASSERT_EQ(RunStartUp(), kFinished);
  EXPECT_EQ(CurrentProject, "ALPHA");
}

// A project known before the sign-on has its local copy made while the
// password is checked; nothing of it is shown until the sign-on succeeds, and
// the list then opens on that copy.
TEST_F(StartUpTest, TheKnownProjectsCopyIsMadeDuringTheSignOnAndShownOnlyAfter) {
  MakeTeam();
  SetEnv("FXWL_USER", "alice");
  SetEnv("FXWL_PROJECT", "beta");
  std::uintmax_t copyInode = 0;
  // Gives 0 when the file is not there. The number identifies the file itself, so a copy made anew
  // under the same path can be told from the first one.
  auto inode = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uintmax_t>(st.st_ino) : 0;
  };
  // The wrong answer keeps the sign-on from finishing, which gives the next step a moment to look
  // at the copy and the screen before any success.
  ExpectPassword("Alice", "wrong");
  script
      .Then([&] {
        // Inside a lambda this leaves only the lambda when it fails, and the rest of the script
        // goes on.
        ASSERT_FALSE(LocalCopyPath.empty());
        copyInode = inode(LocalCopyPath);
        EXPECT_NE(copyInode, 0u);
        EXPECT_FALSE(frmProbList.Visible());
        EXPECT_EQ(ui::ScreenText().find("BETA"), std::string::npos);
      })
      .ExpectBox("The password is not correct.");
  ExpectPassword("Alice");
  ASSERT_EQ(RunStartUp(), kFinished);
  EXPECT_TRUE(frmProbList.Visible());
  EXPECT_EQ(frmProbList.caption, "BETA: Problem List");
  EXPECT_EQ(inode(LocalCopyPath), copyInode) << "the list opened on another copy";
}

// Every user may change his own password there; nothing else of the menu is
// offered without the Setup privilege.
TEST_F(StartUpTest, SetupMenuOffersOnlyThePasswordToUsersWithoutSetupPrivilege) {
  MakeTeam();
  SetEnv("FXWL_USER", "bob");
  SetEnv("FXWL_PROJECT", "BETA");
  ExpectPassword("Bob", "hunter2");
  ASSERT_EQ(RunStartUp(), kFinished);
  // The menu itself has to stay enabled, or the password entry inside it could not be reached.
  EXPECT_TRUE(frmMainMenu.menuSetup.enabled);
  for (const ui::MenuItem* item : frmMainMenu.menuSetup.items) {
    if (item->separator) continue;
    // Checks both directions: the password entry must be enabled and every other entry must not.
    EXPECT_EQ(item->enabled, item == &frmMainMenu.menuSetupPassword) << item->name;
  }
}

TEST_F(StartUpTest, MainWindowIsInListModeAndExitEndsTheProgram) {
  MakeTeam();
  SetEnv("FXWL_USER", "alice");
  SetEnv("FXWL_PROJECT", "ALPHA");
  ExpectPassword("Alice");
  script.Then([this] { ExpectScreen("main_window", ui::ScreenText()); }).Menu("menuExit");
  EXPECT_EQ(RunProgram(), 0);
  // The forms outlive the end of the program, so the menu can still be examined here.
  EXPECT_TRUE(frmMainMenu.menuEditPR.visible);
  EXPECT_FALSE(frmMainMenu.menuSave.visible);
  EXPECT_FALSE(frmMainMenu.menuList.visible);
}

TEST_F(StartUpTest, ProjectsMenuChangesTheProjectAndLoadsItsSetup) {
  MakeTeam();
  {
    // The home is set before the project, whose path is built from it. "Firmware" is then written
    // to the setup of BETA, while the run below starts in ALPHA, so seeing it after the change
    // shows that the setup was read for the new project.
    SetHome(Home());
    SetCurrentProject("BETA");
    ClearList(frmProbRpt.lstProbType);
    frmProbRpt.lstProbType.AddItem("Firmware");
    ASSERT_TRUE(WriteProblemTypes());
  }
  SetEnv("FXWL_USER", "alice");
  SetEnv("FXWL_PROJECT", "ALPHA");
  ExpectPassword("Alice");
  // A single click only marks the row. The change happens with the OK button, unlike the double
  // click used at the start.
  script.Menu("menuProject")
      .Then([this] {
        EXPECT_EQ(frmSelProj.height, 15);
        ExpectScreen("sel_proj_change", ui::ScreenText());
      })
      .ClickItem("frmSelProj", "lstProjects", 1)
      .Click("frmSelProj", "cmdProjOK")
      .Then([] {
        EXPECT_EQ(CurrentProject, "BETA");
        EXPECT_EQ(Items(frmProbRpt.lstProbType), std::vector<std::string>{"Firmware"});
      })
      .Menu("menuExit");
  EXPECT_EQ(RunProgram(), 0);
}

TEST_F(StartUpTest, EscLeavesTheProjectsDialogFromTheMenuWithoutAChange) {
  MakeTeam();
  SetEnv("FXWL_USER", "alice");
  SetEnv("FXWL_PROJECT", "ALPHA");
  ExpectPassword("Alice");
  // BETA is marked before Esc, so the test shows that marking a row changes neither the current
  // project nor its path.
  script.Menu("menuProject")
      .ClickItem("frmSelProj", "lstProjects", 1)
      .Key(ui::key::Esc)
      .Then([] {
        EXPECT_FALSE(frmSelProj.Visible());
        EXPECT_EQ(CurrentProject, "ALPHA");
        EXPECT_EQ(ProjectDbPath, ProjectDbPathOf("ALPHA"));
      })
      .Menu("menuExit");
  EXPECT_EQ(RunProgram(), 0);
}

TEST_F(StartUpTest, MissingProjectDatabaseIsReportedAndNotCreated) {
  MakeTeam();
  // The row of BETA stays in the Project table, so the name is accepted and the failure comes only
  // when its database is opened.
  std::filesystem::remove_all(Home() + "/BETA");
  SetEnv("FXWL_USER", "alice");
  SetEnv("FXWL_PROJECT", "BETA");
  ExpectPassword("Alice");
  std::string description;
  try {
    // Opens the same path in advance to learn the store's own description of the failure, so the
    // expected box need not repeat that text. ReadOnly keeps this attempt from making the file
    // that the test needs to be missing.
    store::Table::Open(Home() + "/BETA/BETA.MDB", PriorityTable(), store::Access::ReadOnly);
  } catch (const store::Error& e) {
    description = e.description;
  }
  script.ExpectBox(
      "An error occured while reading file " + Home() + "/BETA/BETA.MDB\r\n\r\n" + description,
      ui::Answer::Abort, "Error");
  EXPECT_EQ(RunStartUp(), 1);
  EXPECT_FALSE(std::filesystem::exists(Home() + "/BETA"));
}

TEST_F(StartUpTest, SetupDatabaseWithoutItsTablesIsRefused) {
  // Opening the table is enough to make the database, which then holds Project but not User.
  store::Table::Open(SetupDb(), ProjectTable());
  script.ExpectBox(
      "An error occured while reading file " + SetupDb() + "\r\n\r\nThe table User does not exist.",
      ui::Answer::Ignore, "Error");
  // Even the answer Ignore does not let the start-up go on without the User table.
  EXPECT_EQ(RunStartUp(), 1);
}

TEST_F(StartUpTest, NamesWithBytesThatAreNotUtf8AreShownReplaced) {
  MakeTeam();
  SetEnv("FXWL_USER", "Al\xFFice");
  SetEnv("FXWL_PROJECT", "ALPHA");
  // The byte FF cannot occur in UTF-8 and is shown as the replacement character U+FFFD, whose
  // three bytes stand here. With two users the dialog follows the box, and row 0 is Alice.
  script.ExpectBox("Al\xEF\xBF\xBDice is not a valid user name.")
      .DblClickItem("frmSelUser", "lstUsers", 0);
  ExpectPassword("Alice");
  EXPECT_EQ(RunStartUp(), kFinished);
}

}  // namespace
