// The installation tool, run as the installer runs it: a first setup
// database with a user holding every privilege, projects added with their
// default setup, and refusals that leave everything as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/password.h"
#include "platform/tablestore.h"
#include "platform/text.h"
#include "records/fxwl.h"
#include "setup/config.h"

namespace {

// A word in single quotes, for a shell command line.
std::string ShellWord(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct Result {
  int status;
  std::string output;  // standard output and standard error together
};

class SetupToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::temp_directory_path() /
            ("fixwell-setup-" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(home_);
  }
  void TearDown() override { std::filesystem::remove_all(home_); }

  // Runs fixwell-setup with the arguments, feeding input on standard input.
  Result Tool(const std::string& args, const std::string& input = "") {
    const char* bin = FIXWELL_BIN_DIR;
    EXPECT_NE(bin, nullptr);
    const std::string command = "printf '%s' '" + input + "' | " + std::string(bin ? bin : ".") +
                                "/fixwell-setup " + args + " 2>&1";
    Result result{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  }

  std::string Home() const { return home_.string(); }
  std::string SetupDb() const { return (home_ / "FXWL.MDB").string(); }

  std::vector<std::string> Projects() {
    std::vector<std::string> names;
    auto table = store::Table::Open(SetupDb(), ProjectTable(), store::Access::ReadOnly);
    for (table->MoveFirst(); !table->AtEOF(); table->MoveNext()) {
      names.push_back(table->Read().Text(0));
    }
    return names;
  }

 private:
  std::filesystem::path home_;
};

TEST_F(SetupToolTest, FirstUserHoldsEveryPrivilegeAndAHashedPassword) {
  const Result r = Tool("--home " + Home() + " --user ' Admin ' --password-stdin", "s3cret-pw\n");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "Home " + Home() +
                          " made with user Admin (all privileges). Start: FXWL_HOME=" + Home() +
                          " fixwell\n");
  auto users = store::Table::Open(SetupDb(), UserTable(), store::Access::ReadOnly);
  users->SetIndex(kUserNameIndex);
  ASSERT_EQ(users->RecordCount(), 1);
  ASSERT_TRUE(users->Seek(std::string("admin")));
  UserRow row;
  SetHome(Home());
  ASSERT_TRUE(ReadUserRow("admin", row));
  EXPECT_EQ(row.Name, text::PadRight("Admin", kNameWidth));
  for (std::int16_t flag : {row.Standard, row.AssignPR, row.CLOSEPR, row.Setup}) {
    EXPECT_EQ(flag, 1);
  }
  const std::string hash = row.PwHash;
  EXPECT_EQ(hash.find("s3cret-pw"), std::string::npos);
  EXPECT_TRUE(password::Verify(hash, "s3cret-pw"));
  EXPECT_TRUE(Projects().empty());
}

TEST_F(SetupToolTest, ProjectGetsItsDirectoryDatabaseAndDefaultSetup) {
  ASSERT_EQ(
      Tool("--home " + Home() + " --user admin --password-stdin --project beta", "pass-word\n")
          .status,
      0);
  ASSERT_EQ(Tool("--home " + Home() + "/ --project ALPHA").status, 0);
  EXPECT_EQ(Projects(), (std::vector<std::string>{"ALPHA   ", "BETA    "}));
  const std::string db = Home() + "/ALPHA/ALPHA.MDB";
  EXPECT_EQ(store::Table::Open(db, PrDataTable(), store::Access::ReadOnly)->RecordCount(), 0);
  EXPECT_EQ(store::Table::Open(db, PriorityTable(), store::Access::ReadOnly)->RecordCount(), 5);
  EXPECT_EQ(store::Table::Open(db, DetectTable(), store::Access::ReadOnly)->RecordCount(), 7);
  auto workflow = store::Table::Open(db, WorkflowTable(), store::Access::ReadOnly);
  workflow->MoveFirst();
  EXPECT_EQ(workflow->Read().Int(1), 8);
  auto reports = store::Table::Open(db, PrDataTable(), store::Access::ReadOnly);
  for (const char* index : {"IdxNumber", "IdxStatus", "IdxPriority", "IdxTranDate"}) {
    EXPECT_NO_THROW(reports->SetIndex(index)) << index;
  }
}

TEST_F(SetupToolTest, RefusalsSayWhyAndChangeNothing) {
  ASSERT_EQ(
      Tool("--home " + Home() + " --user admin --password-stdin --project ALPHA", "pass-word\n")
          .status,
      0);
  const auto stamp = std::filesystem::last_write_time(SetupDb());
  struct Case {
    std::string args;
    std::string input;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"--home " + Home() + " --project alpha", "", 1,
       "fixwell-setup: project ALPHA already exists\n"},
      {"--home " + Home() + " --project ../evil", "", 1,
       "fixwell-setup: the project name ../evil is not a plain directory name of 1 to 8 "
       "letters, digits, _ or -\n"},
      {"--home " + Home() + " --project TOOLONGNAME", "", 1,
       "fixwell-setup: the project name TOOLONGNAME is not a plain directory name of 1 to 8 "
       "letters, digits, _ or -\n"},
      {"--home " + Home() + "/nowhere --project BETA", "", 1,
       "fixwell-setup: " + Home() + "/nowhere/FXWL.MDB does not exist\n"},
      {"--home " + Home() + "/other --user admin", "", 1,
       "fixwell-setup: no terminal to ask the password on; use --password-stdin\n"},
      {"--home " + Home() + "/other --user admin --password-stdin", "\n", 1,
       "fixwell-setup: the password must have at least 8 characters\n"},
      {"--home " + Home() + "/other --user admin --password-stdin", "seven-7\n", 1,
       "fixwell-setup: the password must have at least 8 characters\n"},
      {"--home " + Home() + "/other --user Operator --password-stdin", "OPERATOR\n", 1,
       "fixwell-setup: the password must not be the user's name\n"},
      {"--home " + Home(), "", 2,
       "fixwell-setup: give --user NAME, --project NAME or both (see fixwell-setup --help)\n"},
      {"--user admin", "", 2, "fixwell-setup: --home DIR is required (see fixwell-setup --help)\n"},
      {"--home", "", 2, "fixwell-setup: --home needs a value (see fixwell-setup --help)\n"},
  };
  for (const Case& c : cases) {
    const Result r = Tool(c.args, c.input);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.output, c.message) << c.args;
  }
  EXPECT_EQ(std::filesystem::last_write_time(SetupDb()), stamp);
  EXPECT_EQ(Projects(), std::vector<std::string>{"ALPHA   "});
  EXPECT_FALSE(std::filesystem::exists(Home() + "/other/FXWL.MDB"));
  EXPECT_FALSE(std::filesystem::exists(Home() + "/TOOLONGNAME"));
}

// The way back for a locked-out user: on an existing setup database --user
// sets that user's password, or adds the user with every privilege, saying
// first which; the rest of the row and the other users stay as they were.
TEST_F(SetupToolTest, OnAnExistingSetupDatabaseUserSetsThatPasswordAfterSayingSo) {
  const std::string home = "--home " + Home();
  ASSERT_EQ(Tool(home + " --user Admin --password-stdin --project ALPHA", "old-pass\n").status, 0);
  SetHome(Home());
  {
    auto users = store::Table::Open(SetupDb(), UserTable());
    users->SetIndex(kUserNameIndex);
    ASSERT_TRUE(users->Seek(text::PadRight("admin", kNameWidth)));
    UserRow row = UserRowFrom(users->Read());
    row.AssignPR = 0;
    users->Write([&] { users->Update(UserRowOf(row)); });
  }
  const Result reset = Tool(home + " --user ADMIN --password-stdin", "new pass word\n");
  ASSERT_EQ(reset.status, 0) << reset.output;
  EXPECT_EQ(reset.output, "Setting the password of Admin in " + SetupDb() + ".\n");
  UserRow admin;
  ASSERT_TRUE(ReadUserRow("admin", admin));
  EXPECT_EQ(text::TrimRight(admin.Name), "Admin");
  EXPECT_EQ(admin.AssignPR, 0);
  EXPECT_EQ(admin.Setup, 1);
  EXPECT_TRUE(password::Verify(admin.PwHash, "new pass word"));
  EXPECT_FALSE(password::Verify(admin.PwHash, "old-pass"));

  const Result added = Tool(home + " --user ' Carol ' --password-stdin", "pass-word\n");
  ASSERT_EQ(added.status, 0) << added.output;
  EXPECT_EQ(added.output,
            "Adding Carol with every privilege to " + SetupDb() + " and setting the password.\n");
  UserRow carol;
  ASSERT_TRUE(ReadUserRow("carol", carol));
  for (std::int16_t flag : {carol.Standard, carol.AssignPR, carol.CLOSEPR, carol.Setup}) {
    EXPECT_EQ(flag, 1);
  }
  EXPECT_TRUE(password::Verify(carol.PwHash, "pass-word"));
  ASSERT_TRUE(ReadUserRow("admin", admin));
  EXPECT_TRUE(password::Verify(admin.PwHash, "new pass word"));
  EXPECT_EQ(Projects(), std::vector<std::string>{"ALPHA   "});
}

// Nothing is written without a password, and a project that cannot be made
// along with the password never takes the existing setup database with it.
TEST_F(SetupToolTest, AFailedPasswordChangeKeepsTheSetupDatabase) {
  const std::string home = "--home " + Home();
  ASSERT_EQ(Tool(home + " --user admin --password-stdin", "old-pass\n").status, 0);
  const Result none = Tool(home + " --user admin --password-stdin", "");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.output, "Setting the password of admin in " + SetupDb() +
                             ".\nfixwell-setup: no password on standard input\n");
  { std::ofstream(Home() + "/BETA") << "a file where the directory should be"; }
  const Result blocked = Tool(home + " --user admin --password-stdin --project beta", "new-pass\n");
  EXPECT_EQ(blocked.status, 1);
  EXPECT_NE(blocked.output.find("project directory " + Home() + "/BETA"), std::string::npos)
      << blocked.output;
  SetHome(Home());
  UserRow admin;
  ASSERT_TRUE(ReadUserRow("admin", admin)) << "the setup database is gone";
  EXPECT_TRUE(password::Verify(admin.PwHash, "new-pass"));
  EXPECT_TRUE(Projects().empty());
}

// Every argument is checked before anything is made: a refused command leaves
// no home, no setup database and no project behind, whichever part is wrong.
TEST_F(SetupToolTest, ARefusedFirstRunMakesNothing) {
  const std::string home = "--home " + Home();
  const std::string nameRefused =
      " is not a plain directory name of 1 to 8 letters, digits, _ or -\n";
  struct Case {
    std::string args;
    std::string input;
    std::string message;
  };
  const std::vector<Case> cases = {
      {home + " --user admin --password-stdin --project ../evil", "pass-word\n",
       "fixwell-setup: the project name ../evil" + nameRefused},
      {home + " --user admin --password-stdin --project TOOLONGNAME", "pass-word\n",
       "fixwell-setup: the project name TOOLONGNAME" + nameRefused},
      {home + " --user admin --password-stdin --project ''", "pass-word\n",
       "fixwell-setup: the project name " + nameRefused},
      {home + " --user '  ' --password-stdin --project ALPHA", "pass-word\n",
       "fixwell-setup: the user name is empty\n"},
      {home + " --user " + std::string(26, 'a') + " --password-stdin --project ALPHA",
       "pass-word\n", "fixwell-setup: the user name is longer than 25 characters\n"},
      {home + " --user \"$(printf 'ad\\tmin')\" --password-stdin", "pass-word\n",
       "fixwell-setup: the user name holds a control character\n"},
      {home + " --user admin --password-stdin --project ALPHA", "\n",
       "fixwell-setup: the password must have at least 8 characters\n"},
      {home + " --user admin --password-stdin --project ALPHA", "",
       "fixwell-setup: no password on standard input\n"},
      {home + " --user admin --project ALPHA", "pass-word\n",
       "fixwell-setup: no terminal to ask the password on; use --password-stdin\n"},
      // A refused name is told before the password is read.
      {home + " --user admin --password-stdin --project ../evil", "",
       "fixwell-setup: the project name ../evil" + nameRefused},
  };
  for (const Case& c : cases) {
    const Result r = Tool(c.args, c.input);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.output, c.message) << c.args;
    EXPECT_FALSE(std::filesystem::exists(Home())) << c.args;
    std::filesystem::remove_all(Home());
  }
}

TEST_F(SetupToolTest, AFirstRunWhoseProjectCannotBeMadeLeavesNoSetupDatabase) {
  std::filesystem::create_directories(Home() + "/ALPHA");
  { std::ofstream(Home() + "/ALPHA/ALPHA.MDB") << "left from an earlier installation"; }
  { std::ofstream(Home() + "/BETA") << "a file where the directory should be"; }
  const std::string args = "--home " + Home() + " --user admin --password-stdin --project ";
  const Result taken = Tool(args + "alpha", "pass-word\n");
  EXPECT_EQ(taken.status, 1);
  EXPECT_EQ(taken.output, "fixwell-setup: " + Home() +
                              "/ALPHA/ALPHA.MDB exists but project ALPHA is not listed in the "
                              "setup database; it is not touched\n");
  EXPECT_FALSE(std::filesystem::exists(SetupDb()));
  const Result blocked = Tool(args + "beta", "pass-word\n");
  EXPECT_EQ(blocked.status, 1);
  EXPECT_NE(blocked.output.find("Cannot create project directory"), std::string::npos)
      << blocked.output;
  EXPECT_FALSE(std::filesystem::exists(SetupDb()));
  // Once the way is clear the same command succeeds.
  std::filesystem::remove(Home() + "/BETA");
  ASSERT_EQ(Tool(args + "beta", "pass-word\n").status, 0);
  EXPECT_EQ(Projects(), std::vector<std::string>{"BETA    "});
}

// The failure is told once, by the routine that met it, with its cause: no
// second line repeats it.
TEST_F(SetupToolTest, AProjectThatCannotBeMadeIsToldOnceAndNotListed) {
  ASSERT_EQ(Tool("--home " + Home() + " --user admin --password-stdin", "pass-word\n").status, 0);
  { std::ofstream(Home() + "/BETA") << "a file where the directory should be"; }
  const Result r = Tool("--home " + Home() + " --project beta");
  EXPECT_EQ(r.status, 1);
  const std::string lead = "fixwell-setup: Cannot create project directory " + Home() + "/BETA: ";
  EXPECT_EQ(r.output.rfind(lead, 0), 0u) << r.output;
  EXPECT_GT(r.output.size(), lead.size() + 1) << "the cause is missing: " << r.output;
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  EXPECT_TRUE(Projects().empty());
}

// A project made whose name cannot then be listed is taken away again, so
// the same command succeeds once the cause is gone.
TEST_F(SetupToolTest, AProjectThatCannotBeListedIsTakenAwaySoTheCommandCanBeRepeated) {
  ASSERT_EQ(Tool("--home " + Home() + " --user admin --password-stdin", "pass-word\n").status, 0);
  // The setup database's journal cannot be made: its writes fail.
  std::filesystem::create_directory(Home() + "/FXWL.MDB-journal");
  EXPECT_EQ(Tool("--home " + Home() + " --project gamma").status, 1);
  EXPECT_FALSE(std::filesystem::exists(Home() + "/GAMMA"));
  std::filesystem::remove(Home() + "/FXWL.MDB-journal");
  EXPECT_EQ(Tool("--home " + Home() + " --project gamma").status, 0);
  EXPECT_EQ(Projects(), std::vector<std::string>{"GAMMA   "});
}

TEST_F(SetupToolTest, HelpAndVersionAnswerOnStandardOutput) {
  const Result help = Tool("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("Usage: fixwell-setup --home DIR --user NAME"), std::string::npos);
  EXPECT_NE(help.output.find("fixwell-setup --help | --version"), std::string::npos);
  const Result version = Tool("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, std::string("fixwell-setup ") + FIXWELL_VERSION + "\n");
}

// Each success says in one line what it made; a new home's line ends with the
// command that starts the program on it, DIR quoted only where a shell would
// split or expand it, so the command can be pasted as it stands.
TEST_F(SetupToolTest, EachSuccessSaysWhatItMadeInOneLine) {
  std::filesystem::create_directories(Home());
  const std::string plain = Home() + "/a-b_c.d,e:f@g%h+i=j";
  struct Case {
    std::string dir;
    std::string args;  // after --home DIR
    std::string line;  // with DIR as the shell word shown
  };
  // The line of a new home, DIR shown as the given shell word.
  const auto made = [](const std::string& shown, const std::string& what) {
    return "Home " + shown + " made with user " + what + ". Start: FXWL_HOME=" + shown +
           " fixwell\n";
  };
  const std::string admin = "admin (all privileges)";
  const std::vector<Case> cases = {
      {plain, " --user ' Ann Berg ' --password-stdin --project demo",
       made(plain, "Ann Berg (all privileges) and project DEMO")},
      {plain + "/", " --project beta", "Project BETA added to home " + plain + "/.\n"},
      {Home() + "/two words", " --user admin --password-stdin",
       made("'" + Home() + "/two words'", admin)},
      {Home() + "/it's", " --user admin --password-stdin",
       made("'" + Home() + "/it'\\''s'", admin)},
      {Home() + "/$HOME~*?[x]", " --user admin --password-stdin",
       made("'" + Home() + "/$HOME~*?[x]'", admin)},
      {Home() + "/j\xc3\xb6rg", " --user admin --password-stdin",
       made(Home() + "/j\xc3\xb6rg", admin)},
  };
  for (const Case& c : cases) {
    const Result r = Tool("--home " + ShellWord(c.dir) + c.args, "pass-word\n");
    ASSERT_EQ(r.status, 0) << c.dir << ": " << r.output;
    EXPECT_EQ(r.output, c.line) << c.dir;
    // The start command, run by a shell, gives the program exactly DIR.
    const std::size_t start = r.output.find("Start: ");
    if (start == std::string::npos) continue;
    std::string command = r.output.substr(start + 7);
    command = command.substr(0, command.rfind(" fixwell\n")) + " printenv FXWL_HOME";
    FILE* pipe = popen(("sh -c " + ShellWord(command)).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string seen;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) seen += buffer;
    pclose(pipe);
    EXPECT_EQ(seen, c.dir + "\n") << command;
  }
}

}  // namespace
