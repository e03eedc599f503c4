// The projects dialog: ADD making a project's directory, database and default
// setup and making it current; the refused names and the failures that leave
// nothing behind; the restore of a project whose database is still there,
// with its own lists; DELETE touching no file; Close writing the Project
// table without losing another workstation's change; and the first start of
// an installation without projects.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fixture.h"
#include "list/pr_list.h"
#include "list/problist.h"
#include "records/fxwl2.h"
#include "records/util.h"
#include "screens/pr.h"
#include "shell/mainmenu.h"
#include "shell/startup.h"

namespace {

class AddProjTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    UseAlphaAsAlice();
    ui::SetMainWindow(frmMainMenu);
    ui::Show(frmMainMenu);
    EnterListMode();
    ReadProjects(frmSelProj.lstProjects);
    ReadPriorities();
    ReadProblemTypes();
    ReadDetectMethods();
    ReadWorkflowOptions();
    OpenProblemList();
  }

  void TearDown() override {
    ReportTable.reset();
    ProgramTest::TearDown();
  }

  // The dialog from the Setup menu; returns when the script has closed it.
  static void OpenDialog() { frmMainMenu.menuSetupProjects.onClick(); }

  // Types a name into the emptied field and presses a button.
  void Enter(const std::string& name, const char* button) {
    script.Click("frmAddProj", "txtProject")
        .Key(ui::key::Home)
        .Key(ui::key::End, ui::shift::Shift)
        .Key(ui::key::Delete)
        .Type(name)
        .Click("frmAddProj", button);
  }
  void Close() { script.Click("frmAddProj", "cmdClose"); }

  // The rows of the Project table, without their padding.
  std::vector<std::string> ProjectRows() const {
    std::vector<std::string> names;
    auto table = store::Table::Open(SetupDb(), ProjectTable(), store::Access::ReadOnly);
    for (table->MoveFirst(); !table->AtEOF(); table->MoveNext()) {
      names.push_back(text::TrimRight(table->Read().Text(0)));
    }
    return names;
  }

  std::string Dir(const std::string& project) const { return Home() + "/" + project; }
  std::string Db(const std::string& project) const { return Dir(project) + "/" + project + ".MDB"; }

  // A second project made as the setup tool makes it, its priorities
  // changed, so its lists differ from ALPHA's.
  void MakeBetaWithOwnPriorities() {
    SetCurrentProject("BETA");
    ASSERT_TRUE(CreateProject());
    ClearList(frmProbRpt.lstPriority);
    frmProbRpt.lstPriority.AddItem("1 Now");
    frmProbRpt.lstPriority.AddItem("2 Soon");
    ASSERT_TRUE(WritePriorities());
    WorkflowOptions.WhenToClose = kCloseWhenResolved;
    ASSERT_TRUE(WriteWorkflowOptions());
    SetCurrentProject("ALPHA");
    ReadPriorities();
    ReadWorkflowOptions();
  }
};

TEST_F(AddProjTest, AddMakesTheProjectWithItsDefaultsListsItAndMakesItCurrent) {
  script.Then([this] { ExpectScreen("addproj_dialog", ui::ScreenText()); });
  Enter("proj1", "cmdAdd");
  script.Then([this] {
    EXPECT_EQ(CurrentProject, "PROJ1");
    EXPECT_EQ(ProjectDbPath, Db("PROJ1"));
    EXPECT_EQ(frmAddProj.txtProject.Text(), "");
    EXPECT_TRUE(frmAddProj.txtProject.HasFocus());
    EXPECT_EQ(Items(frmAddProj.lstProjects), (std::vector<std::string>{"ALPHA", "PROJ1"}));
    EXPECT_EQ(Items(frmSelProj.lstProjects), (std::vector<std::string>{"ALPHA", "PROJ1"}));
    EXPECT_EQ(ProjectRows(), std::vector<std::string>{"ALPHA"}) << "written only by Close";
    ExpectScreen("addproj_added", ui::ScreenText());
  });
  Close();
  OpenDialog();
  EXPECT_FALSE(frmAddProj.Visible());
  EXPECT_EQ(ProjectRows(), (std::vector<std::string>{"ALPHA", "PROJ1"}));
  EXPECT_EQ(frmProbList.caption, "PROJ1: Problem List");
  EXPECT_EQ(SelectedCount, 0);

  // The new database: an empty PR_Data with its four indexes and the setup
  // tables of a new project, which are the lists in memory too.
  auto reports = store::Table::Open(Db("PROJ1"), PrDataTable(), store::Access::ReadOnly);
  EXPECT_EQ(reports->RecordCount(), 0);
  for (const char* index : {"IdxNumber", "IdxStatus", "IdxPriority", "IdxTranDate"}) {
    EXPECT_NO_THROW(reports->SetIndex(index)) << index;
  }
  const std::vector<std::string> priorities{"1 Blocking", "2 Critical", "3 Major", "4 Minor",
                                            "5 Trivial"};
  EXPECT_EQ(Items(frmProbRpt.lstPriority), priorities);
  ReadPriorities();
  EXPECT_EQ(Items(frmProbRpt.lstPriority), priorities);
  auto workflow = store::Table::Open(Db("PROJ1"), WorkflowTable(), store::Access::ReadOnly);
  ASSERT_EQ(workflow->RecordCount(), 1);
  workflow->MoveFirst();
  EXPECT_EQ(workflow->Read().Int(1), kCloseSeparately);
  EXPECT_TRUE(script.BoxesSeen().empty());
}

// Nothing is made for a refused name, and the current project stays.
TEST_F(AddProjTest, RefusedNamesAreToldAndNothingIsMade) {
  { std::ofstream(Dir("NEWP")) << "a file where the directory would go"; }
  const std::string plain =
      " is not a valid project name.\r\n"
      "A project name has 1 to 8 letters, digits, _ or -, and does not start with -.";
  struct Case {
    std::string typed;
    std::string message;
    std::string title;
  };
  const Case cases[] = {
      {"", "No project name specified.", "Error"},
      {"   ", "No project name specified.", "Error"},
      {"alpha", "Project ALPHA already exists.", ""},
      {" Alpha ", "Project ALPHA already exists.", ""},
      {"../x", "../X" + plain, "Error"},
      {"a b", "A B" + plain, "Error"},
      {"-x", "-X" + plain, "Error"},
      {"x.y", "X.Y" + plain, "Error"},
      {"caf\u00e9", "CAF\u00e9" + plain, "Error"},
      {"newp",
       "Cannot create project directory " + Dir("NEWP") + "\r\n\r\nA file of that name exists.",
       "Error"},
  };
  for (const Case& c : cases) {
    Enter(c.typed, "cmdAdd");
    script.ExpectBox(c.message, ui::Answer::Ok, c.title).Then([&c] {
      EXPECT_EQ(CurrentProject, "ALPHA") << c.typed;
      EXPECT_EQ(Items(frmAddProj.lstProjects), std::vector<std::string>{"ALPHA"}) << c.typed;
    });
  }
  Close();
  OpenDialog();
  EXPECT_EQ(ProjectRows(), std::vector<std::string>{"ALPHA"});
  EXPECT_EQ(Items(frmSelProj.lstProjects), std::vector<std::string>{"ALPHA"});
  for (const char* made : {"X", "A B", "-X", "X.Y", "CAF\u00e9", "caf\u00e9"}) {
    EXPECT_FALSE(std::filesystem::exists(Dir(made))) << made;
  }
  EXPECT_FALSE(std::filesystem::exists(Home() + "/../X"));
  EXPECT_TRUE(std::filesystem::is_regular_file(Dir("NEWP")));
  EXPECT_EQ(frmProbList.caption, "ALPHA: Problem List");
}

// Collects the file failures the program tells, answering each with OK.
class Told {
 public:
  Told() {
    SetFileErrorHandler([this](const std::string& message, ui::Buttons, const std::string& title) {
      boxes.push_back(title + "|" + message);
      return ui::Answer::Ok;
    });
  }
  ~Told() { SetFileErrorHandler(nullptr); }
  std::vector<std::string> boxes;
};

// The database cannot be made (its path is longer than the store takes):
// told once; the directory made for it goes again, the project is not listed
// and the lists in memory are still the current project's.
TEST_F(AddProjTest, ADatabaseThatCannotBeMadeIsToldOnceAndLeavesNothing) {
  // A home of 486 characters: ALPHA's database path (502) is within the
  // store's limit of 504, that of a name of eight letters (508) is not.
  std::string deep = Home();
  while (deep.size() < 470) {
    deep += "/" + std::string(std::min<std::size_t>(60, 470 - deep.size()), 'd');
  }
  deep += "/" + std::string(486 - deep.size() - 1, 'h');
  ASSERT_EQ(deep.size(), 486u);
  std::filesystem::create_directories(deep);
  std::filesystem::copy_file(SetupDb(), deep + "/FXWL.MDB");
  std::filesystem::copy(Dir("ALPHA"), deep + "/ALPHA");
  SetHome(deep);
  SetCurrentProject("ALPHA");
  frmProbRpt.lstPriority.AddItem("9 Kept");
  const std::vector<std::string> alphas = Items(frmProbRpt.lstPriority);
  Told told;

  Enter("longname", "cmdAdd");
  script.Then([&] {
    ASSERT_EQ(told.boxes.size(), 1u);
    EXPECT_EQ(told.boxes[0].rfind("Error|Cannot create project database ", 0), 0u) << told.boxes[0];
    EXPECT_FALSE(std::filesystem::exists(deep + "/LONGNAME"));
    EXPECT_EQ(CurrentProject, "ALPHA");
    EXPECT_EQ(ProjectDbPath, deep + "/ALPHA/ALPHA.MDB");
    EXPECT_EQ(Items(frmAddProj.lstProjects), std::vector<std::string>{"ALPHA"});
    EXPECT_EQ(Items(frmSelProj.lstProjects), std::vector<std::string>{"ALPHA"});
    EXPECT_EQ(Items(frmProbRpt.lstPriority).size(), 5u) << "ALPHA's own, read again";
    EXPECT_EQ(frmAddProj.txtProject.Text(), "longname");
  });
  // A shorter name is made in the same home.
  Enter("short", "cmdAdd");
  Close();
  OpenDialog();
  EXPECT_EQ(told.boxes.size(), 1u);
  EXPECT_EQ(CurrentProject, "SHORT");
  EXPECT_TRUE(std::filesystem::exists(deep + "/SHORT/SHORT.MDB"));
  EXPECT_TRUE(script.BoxesSeen().empty());
}

TEST_F(AddProjTest, ARestoreAsksThenListsTheProjectWithItsOwnListsAndWorkflow) {
  MakeBetaWithOwnPriorities();
  const std::string question = Db("BETA") + " already exists.\r\nDo you want to restore it?";
  // Cancel leaves everything; OK lists it again and reads its setup.
  Enter("beta", "cmdAdd");
  script.ExpectBox(question, ui::Answer::Cancel).Then([] {
    EXPECT_EQ(CurrentProject, "ALPHA");
    EXPECT_EQ(Items(frmAddProj.lstProjects), std::vector<std::string>{"ALPHA"});
  });
  Enter("Beta", "cmdAdd");
  script.ExpectBox(question, ui::Answer::Ok).Then([this] {
    EXPECT_EQ(CurrentProject, "BETA");
    EXPECT_EQ(ProjectDbPath, Db("BETA"));
    EXPECT_EQ(Items(frmAddProj.lstProjects), (std::vector<std::string>{"ALPHA", "BETA"}));
    EXPECT_EQ(Items(frmProbRpt.lstPriority), (std::vector<std::string>{"1 Now", "2 Soon"}));
    EXPECT_EQ(WorkflowOptions.WhenToClose, kCloseWhenResolved);
  });
  Close();
  OpenDialog();
  EXPECT_EQ(ProjectRows(), (std::vector<std::string>{"ALPHA", "BETA"}));
  EXPECT_EQ(frmProbList.caption, "BETA: Problem List");
}

// A file in a database's place that is no database is not listed.
TEST_F(AddProjTest, AFileThatIsNoDatabaseIsNotRestored) {
  std::filesystem::create_directories(Dir("OLD"));
  { std::ofstream(Db("OLD")) << "not a database"; }
  Told told;
  Enter("old", "cmdAdd");
  script.ExpectBox(Db("OLD") + " already exists.\r\nDo you want to restore it?", ui::Answer::Ok);
  Close();
  OpenDialog();
  ASSERT_EQ(told.boxes.size(), 1u);
  EXPECT_EQ(told.boxes[0].rfind("Error|Cannot restore the project database " + Db("OLD"), 0), 0u)
      << told.boxes[0];
  EXPECT_EQ(CurrentProject, "ALPHA");
  EXPECT_EQ(ProjectRows(), std::vector<std::string>{"ALPHA"});
  std::ifstream in(Db("OLD"));
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "not a database");
}

TEST_F(AddProjTest, DeleteOnlyTakesTheNameOffAndCloseWritesTheTable) {
  MakeBetaWithOwnPriorities();
  SetCurrentProject("ALPHA");
  frmSelProj.lstProjects.AddItem("BETA");
  ASSERT_TRUE(WriteProjects(frmSelProj.lstProjects));
  struct Case {
    std::string typed;
    std::string message;
  };
  const Case refused[] = {
      {"", "No project name specified."},
      {"  ", "No project name specified."},
      {"alpha", "Can't delete current project."},
      {"zed", "ZED is not an existing project."},
  };
  for (const Case& c : refused) {
    Enter(c.typed, "cmdDelete");
    script.ExpectBox(c.message);
  }
  Enter(" beta", "cmdDelete");
  script.Then([this] {
    EXPECT_EQ(Items(frmAddProj.lstProjects), std::vector<std::string>{"ALPHA"});
    EXPECT_EQ(Items(frmSelProj.lstProjects), std::vector<std::string>{"ALPHA"});
    EXPECT_EQ(frmAddProj.lstProjects.ListIndex(), -1);
    EXPECT_EQ(ProjectRows(), (std::vector<std::string>{"ALPHA", "BETA"}));
  });
  Close();
  OpenDialog();
  EXPECT_EQ(ProjectRows(), std::vector<std::string>{"ALPHA"});
  EXPECT_TRUE(std::filesystem::exists(Db("BETA")));
  EXPECT_EQ(CurrentProject, "ALPHA");
}

// Close applies this opening's changes to the table as it stands: a project
// another workstation listed meanwhile stays listed, and a Close that changed
// nothing writes nothing.
TEST_F(AddProjTest, CloseKeepsAProjectListedElsewhereMeanwhile) {
  auto listElsewhere = [this](const char* name) {
    auto table = store::Table::Open(SetupDb(), ProjectTable());
    table->Write([&] { table->Insert({{std::string(name)}}); });
  };
  script.Then([&] { listElsewhere("GAMMA"); });
  Close();
  OpenDialog();
  EXPECT_EQ(ProjectRows(), (std::vector<std::string>{"ALPHA", "GAMMA"}));

  script.Then([&] { listElsewhere("ZETA"); });
  Enter("delta", "cmdAdd");
  Close();
  OpenDialog();
  const std::vector<std::string> rows = ProjectRows();
  EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()),
            (std::set<std::string>{"ALPHA", "DELTA", "GAMMA", "ZETA"}));
  EXPECT_EQ(Items(frmSelProj.lstProjects),
            (std::vector<std::string>{"ALPHA", "DELTA", "GAMMA", "ZETA"}));
}

// The first start of an installation without projects: the question, then
// the dialog, whose new project the start-up opens.
TEST_F(AddProjTest, TheFirstStartWithoutProjectsAddsOneInTheDialogAndOpensIt) {
  ResetProgramState();
  ui::Attach(script);
  std::filesystem::remove_all(Dir("ALPHA"));
  {
    auto table = store::Table::Open(SetupDb(), ProjectTable());
    table->Write([&] {
      for (table->MoveFirst(); !table->AtEOF();) table->Delete();
    });
  }
  fs::SetEnvForTest("FXWL_USER", std::string("Alice"));
  script.ExpectInput("Password of Alice:", std::string("secret"))
      .ExpectBox("There are no projects defined.\r\nCreate a project?", ui::Answer::Ok)
      .Then([] { EXPECT_TRUE(frmAddProj.Visible()); });
  Enter("first", "cmdAdd");
  Close();
  StartUp();
  EXPECT_EQ(CurrentProject, "FIRST");
  EXPECT_EQ(frmProbList.caption, "FIRST: Problem List");
  EXPECT_TRUE(frmProbList.Visible());
  EXPECT_EQ(ProjectRows(), std::vector<std::string>{"FIRST"});
  EXPECT_EQ(Items(frmProbRpt.lstPriority).size(), 5u);
}

}  // namespace
