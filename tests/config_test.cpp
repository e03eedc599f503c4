// The setup tables: defaults of a new project, lists written and read back in
// order and cut to their width, the workflow row, projects restored without
// setup tables, and the read-error box with its retry.
#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "records/fxwl.h"
#include "records/util.h"
#include "screens/pr.h"
#include "shell/sel_user.h"

namespace {

// Checks how the setup lists and the workflow row travel between a project's database file and the
// globals that hold them, the list boxes of frmProbRpt and WorkflowOptions. UseProject selects the
// file that ProjectDbPath names. Tests that need the default contents create the project with
// MakeProjects before that, while others build a bare file or leave it absent. The Read functions
// fill the globals, the Write functions store them, and Rows counts what the file itself holds.
// When a read fails, the answer to the error box decides between another attempt and the end of
// the program.
class ConfigTest : public ProgramTest {
 protected:
  void UseProject(const char* name) {
    SetHome(Home());
    SetCurrentProject(name);
  }

  long Rows(const store::TableDef& def) {
    return store::Table::Open(ProjectDbPath, def, store::Access::ReadOnly)->RecordCount();
  }

  // The description the store gives for reading a table of a file, as the
  // read-error box shows it.
  static std::string ReadFailure(const std::string& path, const store::TableDef& def) {
    try {
      store::Table::Open(path, def, store::Access::ReadOnly)->RecordCount();
    } catch (const store::Error& e) {
      return e.description;
    }
    // If the read unexpectedly succeeds, this text ends up in the expected box message, which then
    // does not match.
    return "no failure";
  }
};

TEST_F(ConfigTest, NewProjectStartsWithTheDefaultListsSortedAndSeparateSteps) {
  MakeSetupDatabase({{"Alice"}});
  MakeProjects({"ALPHA"});
  UseProject("ALPHA");
  // Set beforehand so that the read has something to overwrite: AllowWork must go from 1 to 0.
  WorkflowOptions = {1, 4, 0, 0, 0, 0, 0};
  ReadPriorities();
  ReadProblemTypes();
  ReadDetectMethods();
  ReadWorkflowOptions();
  EXPECT_EQ(
      Items(frmProbRpt.lstPriority),
      (std::vector<std::string>{"1 Blocking", "2 Critical", "3 Major", "4 Minor", "5 Trivial"}));
  EXPECT_EQ(Items(frmProbRpt.lstProbType),
            (std::vector<std::string>{"Documentation", "Hardware", "Software"}));
  EXPECT_EQ(
      Items(frmProbRpt.lstDetect),
      (std::vector<std::string>{"Beta Test", "Code Review", "Customer Report", "Design Review",
                                "Integration Test", "Module Test", "System Test"}));
  EXPECT_EQ(WorkflowOptions.AllowWork, 0);
  EXPECT_EQ(WorkflowOptions.WhenToClose, kCloseSeparately);
  EXPECT_EQ(Rows(PrDataTable()), 0);
}

TEST_F(ConfigTest, ListsComeBackInTheirOrderCutToTheColumnWidth) {
  MakeSetupDatabase({{"Alice"}});
  MakeProjects({"ALPHA"});
  UseProject("ALPHA");
  ClearList(frmProbRpt.lstDetect);
  std::vector<std::string> expected;
  for (int i = 0; i < 30; ++i) {
    // Each text is over 40 characters long, and the letter and number near its start keep the
    // entries distinct after the cut: the first becomes "Method A0 found by a long runn".
    const std::string method = "Method " + std::string(1, static_cast<char>('A' + i % 26)) +
                               std::to_string(i) + " found by a long running soak test";
    frmProbRpt.lstDetect.AddItem(method);
  }
  // The expected order is taken from the box rather than from the loop that filled it, so whatever
  // order the box holds is the one that must come back.
  for (int i = 0; i < 30; ++i) expected.push_back(text::Left(frmProbRpt.lstDetect.List(i), 30));
  ClearList(frmProbRpt.lstPriority);
  frmProbRpt.lstPriority.AddItem("1 Showstopper");
  frmProbRpt.lstPriority.AddItem("2 Größer");
  ASSERT_TRUE(WriteDetectMethods());
  ASSERT_TRUE(WritePriorities());

  // The boxes still hold items from before the write, so a read that appended without clearing
  // first would fail the comparisons below.
  ReadDetectMethods();
  ReadPriorities();
  EXPECT_EQ(Items(frmProbRpt.lstDetect), expected);
  // Widths count characters, so the two-byte letters are kept whole.
  EXPECT_EQ(Items(frmProbRpt.lstPriority), (std::vector<std::string>{"1 Showstopp", "2 Größer"}));
  EXPECT_EQ(Rows(DetectTable()), 30);
}

TEST_F(ConfigTest, WorkflowRowIsCreatedOnceThenOnlyTheFirstRowChanges) {
  MakeSetupDatabase({{"Alice"}});
  MakeProjects({"ALPHA"});
  UseProject("ALPHA");
  EXPECT_EQ(Rows(WorkflowTable()), 1);
  {
    // A second row with its own value, 6, is put in directly. The braces release this table before
    // WriteWorkflowOptions runs.
    auto table = store::Table::Open(ProjectDbPath, WorkflowTable());
    table->Insert({{std::int64_t{0}, std::int64_t{6}, std::int64_t{0}, std::int64_t{0},
                    std::int64_t{0}, std::int64_t{0}, std::int64_t{0}}});
  }
  WorkflowOptions = {1, 4, 0, 0, 0, 0, 0};
  ASSERT_TRUE(WriteWorkflowOptions());
  auto table = store::Table::Open(ProjectDbPath, WorkflowTable(), store::Access::ReadOnly);
  ASSERT_EQ(table->RecordCount(), 2);
  table->MoveFirst();
  EXPECT_EQ(table->Read().Int(0), 1);
  EXPECT_EQ(table->Read().Int(1), 4);
  table->MoveNext();
  // The second row still holds 6, which shows that the write changed the first row and not the
  // whole table.
  EXPECT_EQ(table->Read().Int(1), 6);
}

TEST_F(ConfigTest, EmptyWorkflowTableGetsExactlyOneRow) {
  UseProject("ALPHA");
  // Selecting a project does not create its directory, so it has to exist before the store can
  // create the file in it.
  std::filesystem::create_directories(ProjectDirOf("ALPHA"));
  // Opening with the default access creates the table without rows, so the write finds nothing to
  // update and must insert.
  store::Table::Open(ProjectDbPath, WorkflowTable());
  WorkflowOptions = {0, 6, 0, 0, 0, 0, 0};
  ASSERT_TRUE(WriteWorkflowOptions());
  EXPECT_EQ(Rows(WorkflowTable()), 1);
}

TEST_F(ConfigTest, ProjectWithoutSetupTablesLoadsEmptyListsAndWritesNothing) {
  UseProject("OLD");
  std::filesystem::create_directories(ProjectDirOf("OLD"));
  store::Table::Open(ProjectDbPath, PrDataTable());
  // Time and size are taken after the reports table is created and before the first read, so any
  // write by the four reads shows up as a difference.
  const auto before = std::filesystem::last_write_time(ProjectDbPath);
  const auto size = std::filesystem::file_size(ProjectDbPath);
  // The two kinds of setup differ when their table is missing: a list box is emptied, so this item
  // must go, while WorkflowOptions keeps the values it had.
  frmProbRpt.lstPriority.AddItem("1 Left over");
  WorkflowOptions = {1, 4, 0, 0, 0, 0, 0};

  ReadPriorities();
  ReadProblemTypes();
  ReadDetectMethods();
  ReadWorkflowOptions();

  EXPECT_EQ(frmProbRpt.lstPriority.ListCount(), 0);
  EXPECT_EQ(frmProbRpt.lstProbType.ListCount(), 0);
  EXPECT_EQ(frmProbRpt.lstDetect.ListCount(), 0);
  EXPECT_EQ(WorkflowOptions.AllowWork, 1);
  EXPECT_EQ(WorkflowOptions.WhenToClose, 4);
  EXPECT_EQ(std::filesystem::last_write_time(ProjectDbPath), before);
  EXPECT_EQ(std::filesystem::file_size(ProjectDbPath), size);
  EXPECT_FALSE(
      store::Table::Open(ProjectDbPath, PriorityTable(), store::Access::ReadOnly)->Exists());
}

TEST_F(ConfigTest, RetryAfterTheCauseIsRemovedLoadsTheListOnce) {
  MakeSetupDatabase({{"Alice"}});
  MakeProjects({"ALPHA"});
  UseProject("ALPHA");
  const std::string good = ProjectDbPath + ".saved";
  // With the file moved away the first attempt fails; the handler moves it back before it answers
  // Retry, so the second attempt can succeed.
  std::filesystem::rename(ProjectDbPath, good);
  std::vector<std::string> messages;
  SetFileErrorHandler(
      [&](const std::string& message, ui::Buttons buttons, const std::string& title) {
        messages.push_back(title + "|" + message);
        EXPECT_EQ(buttons, ui::Buttons::AbortRetryIgnore);
        std::filesystem::rename(good, ProjectDbPath);
        return ui::Answer::Retry;
      });
  ReadPriorities();
  ASSERT_EQ(messages.size(), 1u);
  // rfind with position 0 tests only whether the message starts with this text; the store's own
  // description follows and is left open.
  EXPECT_EQ(messages[0].rfind(
                "Error|An error occured while reading file " + ProjectDbPath + "\r\n\r\n", 0),
            0u)
      << messages[0];
  // Five items, the default priorities, show that the failed attempt left nothing behind that the
  // retry would double.
  EXPECT_EQ(frmProbRpt.lstPriority.ListCount(), 5);
}

TEST_F(ConfigTest, AbortingAReadErrorEndsTheProgramWithoutWriting) {
  UseProject("GONE");
  // The box is compared with its whole text, so the store's wording is fetched first by provoking
  // the same failure.
  const std::string description = ReadFailure(ProjectDbPath, PriorityTable());
  script.ExpectBox(
      "An error occured while reading file " + ProjectDbPath + "\r\n\r\n" + description,
      ui::Answer::Abort, "Error");
  EXPECT_THROW(ReadPriorities(), ui::ProgramEnd);
  // Neither the failed read nor the abort may leave an empty database or a project directory
  // behind.
  EXPECT_FALSE(std::filesystem::exists(ProjectDbPath));
  EXPECT_FALSE(std::filesystem::exists(ProjectDirOf("GONE")));
}

TEST_F(ConfigTest, DamagedSetupDatabaseIsReportedForEveryAnswerButRetry) {
  // Ignore does not skip the error here: like Abort, it ends the program through ui::ProgramEnd.
  for (ui::Answer answer : {ui::Answer::Abort, ui::Answer::Ignore}) {
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anything reads the file.
    std::ofstream(SetupDb()) << "this is not a database, only some text in its place";
    SetHome(Home());
    const std::string description = ReadFailure(SetupDbPath, UserTable());
    script.ExpectBox(
        "An error occured while reading file " + SetupDbPath + "\r\n\r\n" + description, answer,
        "Error");
    EXPECT_THROW(ReadUsers(frmSelUser.lstUsers), ui::ProgramEnd);
  }
}

TEST(ProjectNames, OnlyPlainDirectoryNamesOfEightCharactersAreProjects) {
  struct Case {
    const char* name;
    bool valid;
  };
  // Eight characters pass and nine do not. A hyphen is accepted inside a name but not in front,
  // and a line feed at the end is refused too.
  const Case cases[] = {
      {"ALPHA", true},    {"A", true},          {"PROJ_1", true}, {"X-RAY", true},
      {"ABCDEFGH", true}, {"ABCDEFGHI", false}, {"", false},      {"..", false},
      {"A/B", false},     {"-RF", false},       {"A B", false},   {"ÄPFEL", false},
      {"ALPHA\n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidProjectName(c.name), c.valid) << c.name;
}

}  // namespace
