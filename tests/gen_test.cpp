// The report generator, run as a user runs it: the projects it makes keep the
// program's own rules (dense numbers, whole text files, one log line per
// step in the log's format, stored fields as a save stores them), follow the
// project's lists, users and workflow, repeat for a seed and continue a
// project's numbering; bad arguments change nothing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "records/fxwl.h"
#include "records/util.h"
#include "screens/pr.h"

namespace {

// The fields of a log line "mm-dd-yyyy hh:mm:ss  PR nnnn was VERB by USER.",
// numbered as their place in the line: 1 month, 2 day, 3 year, 4-6 the time,
// 7 the report number, 8 the verb, 9 the user.
struct LogFields {
  std::string part[10];
  const std::string& operator[](int i) const { return part[i]; }
  const std::string& str(int i) const { return part[i]; }
};

bool Digits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ParseLog(const std::string& line, LogFields& m) {
  if (line.size() < 40 || line.substr(19, 5) != "  PR " || line.back() != '.') return false;
  if (line[2] != '-' || line[5] != '-' || line[10] != ' ' || line[13] != ':' || line[16] != ':') {
    return false;
  }
  m.part[1] = line.substr(0, 2);
  m.part[2] = line.substr(3, 2);
  m.part[3] = line.substr(6, 4);
  m.part[4] = line.substr(11, 2);
  m.part[5] = line.substr(14, 2);
  m.part[6] = line.substr(17, 2);
  const std::size_t was = line.find(" was ", 24);
  if (was == std::string::npos) return false;
  m.part[7] = line.substr(24, was - 24);
  const std::size_t by = line.find(" by ", was + 5);
  if (by == std::string::npos) return false;
  m.part[8] = line.substr(was + 5, by - was - 5);
  m.part[9] = line.substr(by + 4, line.size() - by - 5);
  for (int i = 1; i <= 7; ++i) {
    if (!Digits(m.part[i])) return false;
  }
  return m.part[7].size() >= 4 && !m.part[8].empty() && !m.part[9].empty() &&
         std::all_of(m.part[8].begin(), m.part[8].end(),
                     [](char c) { return c >= 'a' && c <= 'z'; });
}

struct Result {
  int status;
  std::string errors;  // standard error
};

// What a generated project holds: its rows by number, the bytes of each
// report's text file, the log's lines.
struct Contents {
  std::vector<PrRecord> rows;  // in IdxNumber order
  std::map<int, std::string> files;
  std::vector<std::string> log;
};

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool SameRecord(const PrRecord& a, const PrRecord& b) {
  return RowOf(a).values == RowOf(b).values;
}

// The action a log verb stands for.
int ActionOf(const std::string& verb) {
  static const std::map<std::string, int> actions = {
      {"originated", 1}, {"assigned", 2},  {"investigated", 3}, {"resolved", 4}, {"failed", 5},
      {"verified", 6},   {"postponed", 7}, {"closed", 8},       {"modified", 9}};
  const auto it = actions.find(verb);
  return it == actions.end() ? 0 : it->second;
}

class GeneratorTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    fs::SetClockForTest(std::nullopt);  // the generator dates by the real clock
  }

  Result Gen(const std::string& args) {
    const char* bin = FIXWELL_BIN_DIR;
    EXPECT_NE(bin, nullptr);
    const std::string command =
        std::string(bin ? bin : ".") + "/fixwell-gen " + args + " 2>&1 >/dev/null";
    Result result{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.errors += buffer;
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  }

  // A home with one user and the setup database only.
  void MakeHome(std::initializer_list<TestUser> users = {{"demo"}}) { MakeSetupDatabase(users); }

  std::string ProjectDir(const std::string& project) const { return Home() + "/" + project; }

  Contents Read(const std::string& project) {
    Contents c;
    const std::string dir = ProjectDir(project);
    auto table =
        store::Table::Open(dir + "/" + project + ".MDB", PrDataTable(), store::Access::ReadOnly);
    table->SetIndex("IdxNumber");
    for (table->MoveFirst(); !table->AtEOF(); table->MoveNext()) {
      c.rows.push_back(RecordOf(table->Read()));
      const int n = c.rows.back().Number;
      const std::string path = dir + "/" + NumberText(n) + ".PR";
      if (std::filesystem::exists(path)) c.files[n] = ReadBytes(path);
    }
    EXPECT_TRUE(fs::ReadLines(dir + "/transact.log", c.log));
    return c;
  }

  static double Today() {
    const fs::Clock now = fs::Now();
    return DateSerial(now.year, now.month, now.day);
  }
};

TEST_F(GeneratorTest, GeneratedProjectKeepsTheProgramsRules) {
  MakeHome();
  ASSERT_EQ(Gen("--home " + Home() + " --project demo --reports 40").status, 0);
  const double today = Today();
  // The project was made as the setup tool makes one.
  SetHome(Home());
  ReadProjects(frmSelProj.lstProjects);
  EXPECT_EQ(Items(frmSelProj.lstProjects), std::vector<std::string>{"DEMO"});

  const Contents c = Read("DEMO");
  ASSERT_EQ(c.rows.size(), 40u);
  std::set<int> states;
  const std::set<std::string> types = {"Documentation", "Hardware", "Software"};
  const std::set<std::string> detects = {"Beta Test",     "Code Review",      "Customer Report",
                                         "Design Review", "Integration Test", "Module Test",
                                         "System Test"};
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    const PrRecord& r = c.rows[i];
    SCOPED_TRACE("report " + NumberText(r.Number));
    EXPECT_EQ(r.Number, static_cast<int>(i) + 1);
    states.insert(r.Status);
    EXPECT_GE(r.Priority, 1);
    EXPECT_LE(r.Priority, 5);
    EXPECT_TRUE(types.count(text::TrimRight(r.PType)));
    EXPECT_TRUE(detects.count(text::TrimRight(r.Detect)));
    // Stored as a save stores them: padded text, whole days.
    EXPECT_EQ(text::Length(r.Title), kTitleWidth);
    EXPECT_NE(text::TrimRight(r.Title), "");
    for (const std::string* name :
         {&r.Originator, &r.Investigator, &r.Resolver, &r.Verifier, &r.Closer}) {
      EXPECT_EQ(text::Length(*name), kNameWidth);
    }
    EXPECT_EQ(text::Length(r.PType), kTypeWidth);
    for (double day : {r.ODate, r.IDate, r.RDate, r.VDate, r.CDate, r.TranDate}) {
      EXPECT_EQ(day, std::floor(day));
      EXPECT_LE(day, r.TranDate);
      if (day != 0) {
        EXPECT_GE(day, r.ODate);
      }
    }
    EXPECT_GE(r.ODate, today - 3 * 366);
    EXPECT_LE(r.TranDate, today);
    if (i > 0) {
      EXPECT_GE(r.ODate, c.rows[i - 1].ODate) << "numbers follow origination";
    }
    // What the state implies.
    const bool worked = r.Status != kNew;
    const bool resolved = r.Status == kResolved || r.Status == kFailed || r.Status == kVerified ||
                          r.Status == kClosed;
    const bool verified = r.Status == kFailed || r.Status == kVerified || r.Status == kClosed;
    if (!worked) {
      EXPECT_EQ(text::TrimRight(r.Resolver), "");
      EXPECT_EQ(r.Est_IHours + r.Act_IHours + r.Act_RHours + r.Act_VHours, 0);
    }
    EXPECT_EQ(r.RDate != 0, resolved);
    // A report resolved again after a failure keeps the failed verification.
    EXPECT_TRUE(verified ? r.VDate != 0 : resolved || r.VDate == 0);
    EXPECT_EQ(r.CDate != 0, r.Status == kClosed);
    EXPECT_EQ(text::TrimRight(r.Closer) != "", r.Status == kClosed);
    if (resolved) {
      EXPECT_GT(r.Act_RHours, 0);
    }

    // A whole text file, whose texts are those the state has reached.
    ASSERT_TRUE(c.files.count(r.Number));
    const std::string& file = c.files.at(r.Number);
    const std::vector<std::string> lines = text::SplitLines(file);
    const ReportTextSet texts = ParseReportTexts(lines);
    EXPECT_EQ(FormatReportTexts(texts), file);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "$INVESTIGATION:"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "$VERIFICATION:"), 1);
    EXPECT_NE(texts.Description, "");
    EXPECT_EQ(texts.Investigation != "", r.IDate != 0);
    EXPECT_EQ(texts.Resolution != "", resolved);
    EXPECT_EQ(texts.Verification != "", r.VDate != 0);
  }
  EXPECT_EQ(states, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(c.files.size(), 40u);
}

TEST_F(GeneratorTest, LogHasOneLinePerStepInDateOrderAsTheSaveWritesIt) {
  MakeHome();
  ASSERT_EQ(Gen("--home " + Home() + " --project DEMO --reports 40 --seed 7").status, 0);
  const Contents c = Read("DEMO");
  std::map<int, std::vector<int>> actions;  // by report, in log order
  std::map<int, std::vector<double>> days;
  std::string previousStamp;
  for (const std::string& line : c.log) {
    LogFields m;
    ASSERT_TRUE(ParseLog(line, m)) << line;
    const int number = std::stoi(m[7]);
    const int action = ActionOf(m[8]);
    ASSERT_GE(number, 1);
    ASSERT_LE(number, 40);
    ASSERT_NE(action, 0) << line;
    const std::string stamp = m.str(3) + m.str(1) + m.str(2) + m.str(4) + m.str(5) + m.str(6);
    EXPECT_LE(previousStamp, stamp) << "out of date order: " << line;
    previousStamp = stamp;
    actions[number].push_back(action);
    days[number].push_back(DateSerial(std::stoi(m[3]), std::stoi(m[1]), std::stoi(m[2])));
    const PrRecord& r = c.rows[static_cast<std::size_t>(number - 1)];
    if (action == 1) {
      EXPECT_EQ(m.str(9), text::TrimRight(r.Originator)) << line;
    } else if (action == 8) {
      EXPECT_EQ(m.str(9), text::TrimRight(r.Closer)) << line;
    }
    // Byte for byte the line the program's own save writes at that moment.
    const fs::Clock at{std::stoi(m[3]), std::stoi(m[1]), std::stoi(m[2]),
                       std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6])};
    EXPECT_EQ(LogLine(number, static_cast<Action>(action), m[9], at), line);
  }
  ASSERT_EQ(actions.size(), 40u);
  for (const PrRecord& r : c.rows) {
    SCOPED_TRACE("report " + NumberText(r.Number));
    const std::vector<int>& steps = actions[r.Number];
    EXPECT_EQ(steps.front(), 1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), 1), 1);
    EXPECT_EQ(days[r.Number].front(), r.ODate);
    EXPECT_EQ(days[r.Number].back(), r.TranDate);
    // The last step gave the report its state; with separate closing, a
    // closed report's last step is Close.
    EXPECT_EQ(steps.back(), r.Status);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), 3) > 0, r.IDate != 0);
  }
}

TEST_F(GeneratorTest, ReportsFollowTheProjectsListsUsersAndWorkflow) {
  MakeHome({{"Alice"}, {"Bob"}, {"Carol"}});
  MakeProjects({"ALPHA"});
  SetHome(Home());
  SetCurrentProject("ALPHA");
  ClearList(frmProbRpt.lstProbType);
  frmProbRpt.lstProbType.AddItem("Firmware");
  ClearList(frmProbRpt.lstDetect);
  frmProbRpt.lstDetect.AddItem("Field Report");
  WorkflowOptions = {1, kCloseWhenResolved};
  ASSERT_TRUE(WriteProblemTypes());
  ASSERT_TRUE(WriteDetectMethods());
  ASSERT_TRUE(WriteWorkflowOptions());

  ASSERT_EQ(Gen("--home " + Home() + " --project alpha --reports 60").status, 0);
  const Contents c = Read("ALPHA");
  ASSERT_EQ(c.rows.size(), 60u);
  const std::set<std::string> users = {"", "Alice", "Bob", "Carol"};
  int closed = 0;
  for (const PrRecord& r : c.rows) {
    SCOPED_TRACE("report " + NumberText(r.Number));
    EXPECT_EQ(text::TrimRight(r.PType), "Firmware");
    EXPECT_EQ(text::TrimRight(r.Detect), "Field Report");
    for (const std::string* name :
         {&r.Originator, &r.Investigator, &r.Resolver, &r.Verifier, &r.Closer}) {
      EXPECT_TRUE(users.count(text::TrimRight(*name))) << *name;
    }
    // Closing when resolved: a closed report was closed by its resolver that day.
    if (r.Status == kClosed) {
      ++closed;
      EXPECT_EQ(r.CDate, r.RDate);
      EXPECT_EQ(r.Closer, r.Resolver);
    }
  }
  EXPECT_GT(closed, 0);
  for (const std::string& line : c.log) {
    EXPECT_EQ(line.find(" was closed by "), std::string::npos) << line;
  }
}

TEST_F(GeneratorTest, OneUserGetsAFixedTeamBesideThem) {
  MakeHome({{"solo"}});
  ASSERT_EQ(Gen("--home " + Home() + " --project DEMO --reports 40").status, 0);
  std::set<std::string> people;
  for (const PrRecord& r : Read("DEMO").rows) {
    for (const std::string* name : {&r.Originator, &r.Investigator, &r.Resolver, &r.Verifier}) {
      if (text::TrimRight(*name) != "") people.insert(text::TrimRight(*name));
    }
  }
  EXPECT_GT(people.size(), 3u);
}

TEST_F(GeneratorTest, SameSeedGivesTheSameProjectAndAnotherSeedAnother) {
  // Reports are dated back from today: a run that spans midnight is repeated.
  Contents a, b, other;
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::filesystem::remove_all(ProjectDir("ONE"));
    std::filesystem::remove_all(ProjectDir("TWO"));
    std::filesystem::remove_all(ProjectDir("THREE"));
    std::filesystem::remove(SetupDb());
    MakeHome();
    const double before = Today();
    ASSERT_EQ(Gen("--home " + Home() + " --project ONE --reports 30 --seed 42").status, 0);
    ASSERT_EQ(Gen("--home " + Home() + " --project TWO --reports 30 --seed 42").status, 0);
    ASSERT_EQ(Gen("--home " + Home() + " --project THREE --reports 30 --seed 43").status, 0);
    if (Today() == before) break;
  }
  a = Read("ONE");
  b = Read("TWO");
  other = Read("THREE");
  ASSERT_EQ(a.rows.size(), b.rows.size());
  for (std::size_t i = 0; i < a.rows.size(); ++i) {
    EXPECT_TRUE(SameRecord(a.rows[i], b.rows[i])) << "report " << i + 1;
  }
  EXPECT_EQ(a.files, b.files);
  EXPECT_EQ(a.log, b.log);
  int differing = 0;
  for (std::size_t i = 0; i < a.rows.size(); ++i)
    differing += !SameRecord(a.rows[i], other.rows[i]);
  EXPECT_GT(differing, 20);
}

TEST_F(GeneratorTest, AppendingContinuesTheNumberingAndKeepsWhatWasThere) {
  MakeHome();
  ASSERT_EQ(Gen("--home " + Home() + " --project DEMO --reports 12").status, 0);
  const Contents before = Read("DEMO");
  ASSERT_EQ(Gen("--home " + Home() + " --project DEMO --reports 9 --seed 5").status, 0);
  const Contents after = Read("DEMO");
  ASSERT_EQ(after.rows.size(), 21u);
  for (std::size_t i = 0; i < after.rows.size(); ++i) {
    EXPECT_EQ(after.rows[i].Number, static_cast<int>(i) + 1);
    if (i < before.rows.size()) {
      EXPECT_TRUE(SameRecord(after.rows[i], before.rows[i])) << "report " << i + 1;
      EXPECT_EQ(after.files.at(after.rows[i].Number), before.files.at(before.rows[i].Number));
    } else {
      EXPECT_GE(after.rows[i].ODate, before.rows.back().ODate) << "report " << i + 1;
    }
  }
  EXPECT_EQ(after.files.size(), 21u);
  ASSERT_GT(after.log.size(), before.log.size());
  EXPECT_TRUE(std::equal(before.log.begin(), before.log.end(), after.log.begin()));
  EXPECT_NE(after.log[before.log.size()].find("  PR 0013 was originated by "), std::string::npos);
}

TEST_F(GeneratorTest, RefusalsSayWhyInOneLineAndChangeNothing) {
  MakeHome();
  ASSERT_EQ(Gen("--home " + Home() + " --project DEMO --reports 3").status, 0);
  const Contents before = Read("DEMO");
  // A project directory whose database is not listed is not touched.
  std::filesystem::create_directories(ProjectDir("STRAY"));
  { std::ofstream(ProjectDir("STRAY") + "/STRAY.MDB") << "not a database"; }
  // A listed project without its database.
  SetHome(Home());
  ReadProjects(frmSelProj.lstProjects);
  frmSelProj.lstProjects.AddItem("GONE");
  ASSERT_TRUE(WriteProjects(frmSelProj.lstProjects));

  struct Case {
    std::string args;
    int status;
    std::string message;
  };
  const std::string home = "--home " + Home();
  const std::vector<Case> cases = {
      {home + " --project DEMO --reports 0", 2, "--reports needs a whole number from 1 to 32767"},
      {home + " --project DEMO --reports 32768", 2,
       "--reports needs a whole number from 1 to 32767"},
      {home + " --project DEMO --reports 32765", 1,
       "project DEMO holds 3 reports; adding 32765 would pass 32767"},
      {home + " --project DEMO --reports 2x", 2, "--reports needs a whole number from 1 to 32767"},
      {home + " --project DEMO --reports 5 --text-bytes -1", 2,
       "--text-bytes needs a whole number from 0 to 60000"},
      {home + " --project DEMO --reports 5 --seed", 2, "--seed needs a value"},
      {home + " --project DEMO --reports 5 --colour", 2, "unknown argument --colour"},
      {home + " --reports 5", 2, "--project NAME is required"},
      {home + " --project DEMO", 2, "--reports N is required"},
      {home + " --project ../evil --reports 5", 1,
       "the project name ../evil is not a plain directory name of 1 to 8 letters, digits, _ or "
       "-"},
      {"--home " + Home() + "/nowhere --project DEMO --reports 5", 1,
       Home() + "/nowhere/FXWL.MDB does not exist; make it with fixwell-setup first"},
      {home + " --project STRAY --reports 5", 1,
       Home() + "/STRAY/STRAY.MDB exists but project STRAY is not listed in the setup database; "
                "it is not touched"},
  };
  for (const Case& c : cases) {
    const Result r = Gen(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    const std::string suffix = c.status == 2 ? " (see fixwell-gen --help)\n" : "\n";
    EXPECT_EQ(r.errors, "fixwell-gen: " + c.message + suffix) << c.args;
  }
  const Result gone = Gen(home + " --project GONE --reports 5");
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.errors.rfind("fixwell-gen: cannot use " + ProjectDir("GONE") + "/GONE.MDB: ", 0),
            0u)
      << gone.errors;
  EXPECT_EQ(std::count(gone.errors.begin(), gone.errors.end(), '\n'), 1);

  const Contents after = Read("DEMO");
  ASSERT_EQ(after.rows.size(), before.rows.size());
  EXPECT_EQ(after.files, before.files);
  EXPECT_EQ(after.log, before.log);
  EXPECT_EQ(ReadBytes(ProjectDir("STRAY") + "/STRAY.MDB"), "not a database");
  EXPECT_FALSE(std::filesystem::exists(ProjectDir("GONE")));
}

TEST_F(GeneratorTest, HelpAnswersOnStandardOutput) {
  const char* bin = FIXWELL_BIN_DIR;
  ASSERT_NE(bin, nullptr);
  FILE* pipe = popen((std::string(bin) + "/fixwell-gen --help").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[512];
  std::string out;
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(out.rfind("Usage: fixwell-gen --home DIR --project NAME --reports N", 0), 0u);
}

}  // namespace
