// The common test fixture of the program's tests: a fresh program state, a
// temporary home directory, the environment and clock under the test's
// control, and the script driver attached.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/forms.h"
#include "platform/password.h"
#include "platform/script.h"
#include "platform/tablestore.h"
#include "platform/text.h"
#include "list/pr_list.h"
#include "records/fxwl.h"
#include "records/global.h"
#include "setup/addproj.h"
#include "setup/config.h"
#include "shell/mainmenu.h"
#include "shell/sel_proj.h"
#include "shell/state.h"

namespace testing_fixture {

// A user of a test home: name, privileges, password ("" for none).
struct TestUser {
  std::string name;
  std::string password = "secret";
  bool setup = true;
};

// One hash per password for the whole test program: hashing is slow on purpose.
inline const std::string& HashOf(const std::string& secret) {
  static std::map<std::string, std::string> hashes;
  auto it = hashes.find(secret);
  if (it == hashes.end()) it = hashes.emplace(secret, password::Hash(secret)).first;
  return it->second;
}

}  // namespace testing_fixture

class ProgramTest : public ::testing::Test {
 protected:
  using TestUser = testing_fixture::TestUser;

  void SetUp() override {
    ResetProgramState();
    home_ = std::filesystem::temp_directory_path() /
            ("fixwell-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_);
    // The local copy of a project database is made in the current directory.
    previousDir_ = std::filesystem::current_path();
    std::filesystem::current_path(home_);
    fs::SetEnvForTest("FXWL_HOME", home_.string());
    fs::SetEnvForTest("FXWL_USER", std::string());
    fs::SetEnvForTest("FXWL_PROJECT", std::string());
    fs::SetAvailableMemoryForTest(std::int64_t{1} << 30);
    fs::SetClockForTest(fs::Clock{1994, 3, 5, 14, 30, 5});
    ui::Attach(script);
  }

  void TearDown() override {
    EXPECT_TRUE(script.Done()) << "the script has steps left over";
    ui::Detach();
    ResetProgramState();
    fs::SetEnvForTest("FXWL_HOME", std::nullopt);
    fs::SetEnvForTest("FXWL_USER", std::nullopt);
    fs::SetEnvForTest("FXWL_PROJECT", std::nullopt);
    fs::SetAvailableMemoryForTest(std::nullopt);
    fs::SetClockForTest(std::nullopt);
    std::error_code ignored;
    std::filesystem::current_path(previousDir_, ignored);
    std::filesystem::remove_all(home_, ignored);
  }

  std::string Home() const { return home_.string(); }
  std::string SetupDb() const { return (home_ / "FXWL.MDB").string(); }

  // Makes the setup database with these users (stored in the given spelling).
  void MakeSetupDatabase(std::initializer_list<TestUser> users) {
    auto table = store::Table::Open(SetupDb(), UserTable(), store::Access::ReadWrite);
    for (const TestUser& user : users) {
      const std::string hash =
          user.password.empty() ? std::string() : testing_fixture::HashOf(user.password);
      table->Insert(UserRowOf({user.name, 1, 1, 1, static_cast<std::int16_t>(user.setup), hash}));
    }
    store::Table::Open(SetupDb(), ProjectTable(), store::Access::ReadWrite);
  }

  // Adds projects with their directory, database and default setup, as the
  // setup tool does; the program state is put back afterwards.
  void MakeProjects(std::initializer_list<const char*> names) {
    SetHome(Home());
    ReadProjects(frmSelProj.lstProjects);
    for (const char* name : names) {
      SetCurrentProject(name);
      ASSERT_TRUE(CreateProject());
      frmSelProj.lstProjects.AddItem(name);
    }
    ASSERT_TRUE(WriteProjects(frmSelProj.lstProjects));
    ResetProgramState();
    ui::Attach(script);
  }

  // Alice signed on to a project ALPHA, as after the start-up.
  void UseAlphaAsAlice() {
    MakeSetupDatabase({{"Alice"}});
    MakeProjects({"ALPHA"});
    SetHome(Home());
    SetCurrentProject("ALPHA");
    CurrentUser = "Alice";
  }

  // Alice with every privilege, the project's lists read into the data form,
  // as the start-up leaves them for a user who may run every command.
  static void AliceWithEveryPrivilege() {
    UserRecord = {"Alice", 1, 1, 1, 1, ""};
    ReadPriorities();
    ReadProblemTypes();
    ReadDetectMethods();
  }

  // The main window in list mode over the current project's problem list,
  // as the start-up leaves it.
  static void ShowListWindow() {
    ui::SetMainWindow(frmMainMenu);
    ui::Show(frmMainMenu);
    EnterListMode();
    OpenProblemList();
  }

  // A new report of project ALPHA as the data form fills it.
  static PrRecord SampleReport(const std::string& title) {
    PrRecord r;
    r.Title = title;
    r.Priority = 3;
    r.Status = kNew;
    r.PType = "Software";
    r.Detect = "Code Review";
    r.Originator = "Alice";
    r.ODate = 34398;
    r.TranDate = 34398;
    return r;
  }

  // Saves a new report as the New command does (a new edit, then Save); its
  // number, or 0 when the save failed. The edit stays open for Save again.
  static int SaveNewReport(const PrRecord& record, const ReportTextSet& texts = {}) {
    ForgetSaveProgress();
    CurrentAction = Action::Originate;
    ProblemRecord = record;
    ReportTexts = texts;
    return WriteReport() ? ProblemRecord.Number : 0;
  }

  // The list's items, in order.
  static std::vector<std::string> Items(const ui::Control& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.ListCount(); ++i) items.push_back(list.List(i));
    return items;
  }

  // Compares the screen with the saved one in tests/screens/NAME.txt; with
  // FIXWELL_UPDATE_SCREENS=1 in the environment it saves the screen instead.
  static void ExpectScreen(const std::string& name, const std::string& screen) {
    const std::filesystem::path path =
        std::filesystem::path(FIXWELL_SOURCE_DIR) / "tests" / "screens" / (name + ".txt");
    if (const char* update = std::getenv("FIXWELL_UPDATE_SCREENS"); update && *update == '1') {
      std::ofstream(path) << screen << "\n";
      return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << "no saved screen " << path << "; the screen is:\n" << screen;
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_EQ(saved.str(), screen + "\n") << "screen " << name << " differs";
  }

  ui::ScriptDriver script;

 private:
  std::filesystem::path home_;
  std::filesystem::path previousDir_;
};
