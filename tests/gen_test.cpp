// The report generator, run as a user runs it: the projects it makes keep the
// program's own rules (dense numbers, whole text files, one log line per
// step in the log's format, stored fields as a save stores them), follow the
// project's lists, users and workflow, repeat for a seed and continue a
// project's numbering and its log in date order, appending under the log's
// lock beside other workstations; bad arguments change nothing.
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

#include "base/scratch.h"
#include "fixture.h"
#include "records/fxwl.h"
#include "records/util.h"
#include "screens/pr.h"

namespace {

// The fields of a log line "mm-dd-yyyy hh:mm:ss  PR nnnn was VERB by USER.",
// numbered as their place in the line: 1 month, 2 day, 3 year, 4-6 the time,
// 7 the report number, 8 the verb, 9 the user.
struct LogFields {
  // Ten slots for nine fields: slot 0 stays empty so that an index is the same as the place in the
  // line.
  std::string part[10];
  const std::string& operator[](int i) const { return part[i]; }
  const std::string& str(int i) const { return part[i]; }
};

// An empty string has to be refused explicitly, as all_of is true for an empty range.
bool Digits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Splits the line by fixed columns up to the report number, then by the words " was " and " by ".
// When it returns false, m may be partly filled and must not be used.
bool ParseLog(const std::string& line, LogFields& m) {
  // 40 is the shortest possible line: 24 characters up to the number, 4 digits, " was ", a verb of
  // one letter, " by ", a user of one letter and the period (24+4+5+1+4+1+1). Testing the length
  // first also keeps the fixed positions below inside the string.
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
  // The number begins at column 24 and may have more than four digits, so its end is searched for.
  // With PR 0013 " was " is found at 28.
  const std::size_t was = line.find(" was ", 24);
  if (was == std::string::npos) return false;
  m.part[7] = line.substr(24, was - 24);
  // Takes the first " by " after the start of the verb, so a user name that contains " by " itself
  // stays whole.
  const std::size_t by = line.find(" by ", was + 5);
  if (by == std::string::npos) return false;
  // The 5 is the length of " was ". With it at 28 and " by " at 39, the verb is the 6 characters
  // from 33, as in "closed".
  m.part[8] = line.substr(was + 5, by - was - 5);
  // Skips the 4 characters of " by " and leaves off the closing period; a name that ends in a
  // period of its own keeps that one.
  m.part[9] = line.substr(by + 4, line.size() - by - 5);
  for (int i = 1; i <= 7; ++i) {
    if (!Digits(m.part[i])) return false;
  }
  // The number must have at least its four padded digits, and the verb only lower-case letters.
  return m.part[7].size() >= 4 && !m.part[8].empty() && !m.part[9].empty() &&
         std::all_of(m.part[8].begin(), m.part[8].end(),
                     [](char c) { return c >= 'a' && c <= 'z'; });
}

struct Result {
  // The exit status, or -1 when the command could not be started or did not end by a normal exit.
  int status;
  std::string errors;  // standard error
  std::string output;  // standard output
};

// What a generated project holds: its rows by number, the bytes of each
// report's text file, the log's lines.
struct Contents {
  std::vector<PrRecord> rows;  // in IdxNumber order
  // A report without a text file has no entry here, so comparing the size with the number of rows
  // reveals missing files.
  std::map<int, std::string> files;
  std::vector<std::string> log;
};

// Reads in binary so that line ends are compared as they are. A file that cannot be opened gives
// an empty string, not an error.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Compares the records in the form in which they are stored, column by column.
bool SameRecord(const PrRecord& a, const PrRecord& b) {
  return RowOf(a).values == RowOf(b).values;
}

// The action a log verb stands for.
int ActionOf(const std::string& verb) {
  // The numbers must agree with the program's Action values, since the log test casts them to
  // Action to rebuild each line.
  static const std::map<std::string, int> actions = {
      {"originated", 1}, {"assigned", 2},  {"investigated", 3}, {"resolved", 4}, {"failed", 5},
      {"verified", 6},   {"postponed", 7}, {"closed", 8},       {"modified", 9}};
  const auto it = actions.find(verb);
  // An unknown verb gives 0, which no known verb has, so callers can test for it.
  return it == actions.end() ? 0 : it->second;
}

// Runs the generator as a separate process on the test's home directory, then looks at the
// database, text files and log it left there. Gen starts it, Read collects a project's contents,
// and Users gives the user table. MakeHome has to come before Gen, because the generator refuses a
// home without a setup database.
class GeneratorTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // The fixture's fixed day holds in this process only. Without the real clock here, Today()
    // would give a day in 1994 while the generator dates by the present one.
    fs::SetClockForTest(std::nullopt);  // the generator dates by the real clock
  }

  // The arguments go to a shell as they are, so blanks separate them and nothing is quoted.
  Result Gen(const std::string& args) {
    const char* bin = FIXWELL_BIN_DIR;
    EXPECT_NE(bin, nullptr);
    const std::string out = Home() + "/gen.out";
    // The order of the redirections matters: standard error is first pointed at the pipe, then
    // standard output is moved to the file. The other way round, both would end up in the file and
    // errors would stay empty.
    const std::string command =
        std::string(bin ? bin : ".") + "/fixwell-gen " + args + " 2>&1 >" + out;
    Result result{-1, "", ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.errors += buffer;
    // Waits for the generator to end, so it has to come before the output file is read.
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.output = ReadBytes(out);
    return result;
  }

  // A home with one user and the setup database only.
  void MakeHome(std::initializer_list<TestUser> users = {{"demo"}}) { MakeSetupDatabase(users); }

  std::string ProjectDir(const std::string& project) const { return Home() + "/" + project; }

  // Expects the project to have a log, which a project made with no reports does not have.
  Contents Read(const std::string& project) {
    Contents c;
    const std::string dir = ProjectDir(project);
    auto table =
        store::Table::Open(dir + "/" + project + ".MDB", PrDataTable(), store::Access::ReadOnly);
    // Walking this index gives the rows in number order, which lets the tests look up report n at
    // position n - 1.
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

  // A whole day number without a time of day, to be compared directly with the date columns.
  static double Today() {
    const fs::Clock now = fs::Now();
    return DateSerial(now.year, now.month, now.day);
  }

  std::string LogPath(const std::string& project) const {
    return ProjectDir(project) + "/transact.log";
  }

  // The users of the setup database, in name order.
  std::vector<UserRow> Users() {
    std::vector<UserRow> users;
    auto table = store::Table::Open(SetupDb(), UserTable(), store::Access::ReadOnly);
    table->SetIndex(kUserNameIndex);
    for (table->MoveFirst(); !table->AtEOF(); table->MoveNext()) {
      // A reference to the table's current row; everything needed is copied out of it before
      // MoveNext.
      const store::Row& row = table->Read();
      // Texts lose the padding of their columns so that names can be compared with plain strings.
      users.push_back({text::TrimRight(row.Text(0)), static_cast<std::int16_t>(row.Int(1)),
                       static_cast<std::int16_t>(row.Int(2)), static_cast<std::int16_t>(row.Int(3)),
                       static_cast<std::int16_t>(row.Int(4)), text::TrimRight(row.Text(5))});
    }
    return users;
  }
};

// The moment of a log line as "yyyymmddhhmmss", which sorts as time does.
std::string StampOf(const std::string& line) {
  LogFields m;
  EXPECT_TRUE(ParseLog(line, m)) << line;
  // Puts the year first, so that comparing strings compares moments: "03-05-1994 09:07:02" becomes
  // "19940305090702".
  return m.str(3) + m.str(1) + m.str(2) + m.str(4) + m.str(5) + m.str(6);
}

// The people named in the reports' person fields.
std::set<std::string> PeopleOf(const Contents& c) {
  std::set<std::string> people;
  for (const PrRecord& r : c.rows) {
    for (const std::string* name :
         {&r.Originator, &r.Investigator, &r.Resolver, &r.Verifier, &r.Closer}) {
      // Blank fields belong to steps not taken yet and are not counted as a person.
      if (text::TrimRight(*name) != "") people.insert(text::TrimRight(*name));
    }
  }
  return people;
}

TEST_F(GeneratorTest, GeneratedProjectKeepsTheProgramsRules) {
  MakeHome();
  ASSERT_EQ(Gen("--home " + Home() + " --project demo --reports 40").status, 0);
  // Taken after the run, so that no report can be dated later than this even if midnight passed in
  // between.
  const double today = Today();
  // The project was made as the setup tool makes one.
  SetHome(Home());
  ReadProjects(frmSelProj.lstProjects);
  // The project was asked for as "demo" and must be listed in capitals.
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
    // Numbers start at 1 and have no gaps, so the row at position i is report i + 1.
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
    // A date of 0 means the step has not happened. It passes the first two checks and is left out
    // of the comparison with the date of origin.
    for (double day : {r.ODate, r.IDate, r.RDate, r.VDate, r.CDate, r.TranDate}) {
      EXPECT_EQ(day, std::floor(day));
      EXPECT_LE(day, r.TranDate);
      if (day != 0) {
        EXPECT_GE(day, r.ODate);
      }
    }
    // Allows 1098 days, three years counted as leap years.
    EXPECT_GE(r.ODate, today - 3 * 366);
    EXPECT_LE(r.TranDate, today);
    if (i > 0) {
      EXPECT_GE(r.ODate, c.rows[i - 1].ODate) << "numbers follow origination";
    }
    // What the state implies.
    const bool worked = r.Status != kNew;
    const bool resolved = r.Status == kResolved || r.Status == kFailed || r.Status == kVerified ||
                          r.Status == kClosed;
    // A failed report counts as verified here, because its verification took place and has a date.
    const bool verified = r.Status == kFailed || r.Status == kVerified || r.Status == kClosed;
    if (!worked) {
      EXPECT_EQ(text::TrimRight(r.Resolver), "");
      // The sum stands for four checks: with no work done, none of these hours may be set.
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
    // Parsing the file and writing it again must give the same bytes, so nothing in it may be lost
    // or be outside the known sections.
    EXPECT_EQ(FormatReportTexts(texts), file);
    // Each heading must stand there once, even when its section is empty.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "$INVESTIGATION:"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "$VERIFICATION:"), 1);
    EXPECT_NE(texts.Description, "");
    EXPECT_EQ(texts.Investigation != "", r.IDate != 0);
    EXPECT_EQ(texts.Resolution != "", resolved);
    EXPECT_EQ(texts.Verification != "", r.VDate != 0);
  }
  // All eight states have to occur among the 40 reports; otherwise the checks by state above might
  // never have been put to use.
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
    // The range is asserted because the number is used below as a position in the rows.
    ASSERT_GE(number, 1);
    ASSERT_LE(number, 40);
    ASSERT_NE(action, 0) << line;
    const std::string stamp = m.str(3) + m.str(1) + m.str(2) + m.str(4) + m.str(5) + m.str(6);
    // Equal stamps are allowed: two steps may fall in the same second.
    EXPECT_LE(previousStamp, stamp) << "out of date order: " << line;
    previousStamp = stamp;
    actions[number].push_back(action);
    days[number].push_back(DateSerial(std::stoi(m[3]), std::stoi(m[1]), std::stoi(m[2])));
    // Relies on the dense numbering: report n is at position n - 1.
    const PrRecord& r = c.rows[static_cast<std::size_t>(number - 1)];
    if (action == 1) {
      EXPECT_EQ(m.str(9), text::TrimRight(r.Originator)) << line;
    } else if (action == 8) {
      EXPECT_EQ(m.str(9), text::TrimRight(r.Closer)) << line;
    }
    // Byte for byte the line the program's own save writes at that moment.
    const fs::Clock at{std::stoi(m[3]), std::stoi(m[1]), std::stoi(m[2]),
                       std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6])};
    // The line is rebuilt from its parsed parts with the program's own LogLine, so any difference
    // in spacing, padding or wording shows.
    EXPECT_EQ(LogLine(number, static_cast<Action>(action), m[9], at), line);
  }
  // Every report must have left at least one line.
  ASSERT_EQ(actions.size(), 40u);
  for (const PrRecord& r : c.rows) {
    SCOPED_TRACE("report " + NumberText(r.Number));
    const std::vector<int>& steps = actions[r.Number];
    EXPECT_EQ(steps.front(), 1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), 1), 1);
    // The first line carries the day of origin and the last one the day of the last change, so log
    // and database tell the same history.
    EXPECT_EQ(days[r.Number].front(), r.ODate);
    EXPECT_EQ(days[r.Number].back(), r.TranDate);
    // The last step gave the report its state; with separate closing, a
    // closed report's last step is Close.
    EXPECT_EQ(steps.back(), r.Status);
    // An investigation date and an "investigated" line must come together or not at all.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), 3) > 0, r.IDate != 0);
  }
}

TEST_F(GeneratorTest, ReportsFollowTheProjectsListsUsersAndWorkflow) {
  MakeHome({{"Alice"}, {"Bob"}, {"Carol"}});
  MakeProjects({"ALPHA"});
  SetHome(Home());
  // The project must be the current one before its lists and options are changed and written
  // below.
  SetCurrentProject("ALPHA");
  // The list is cut down to one entry, and one the default lists lack, so every report has to show
  // it if the generator reads the project's own lists.
  ClearList(frmProbRpt.lstProbType);
  frmProbRpt.lstProbType.AddItem("Firmware");
  ClearList(frmProbRpt.lstDetect);
  frmProbRpt.lstDetect.AddItem("Field Report");
  WorkflowOptions = {1, kCloseWhenResolved};
  ASSERT_TRUE(WriteProblemTypes());
  ASSERT_TRUE(WriteDetectMethods());
  ASSERT_TRUE(WriteWorkflowOptions());

  // The name is given in small letters but must reach the existing project ALPHA.
  ASSERT_EQ(Gen("--home " + Home() + " --project alpha --reports 60").status, 0);
  const Contents c = Read("ALPHA");
  ASSERT_EQ(c.rows.size(), 60u);
  // The empty name is allowed for steps a report has not reached.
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
  // Makes sure the checks on closed reports ran at all.
  EXPECT_GT(closed, 0);
  // With this workflow closing is part of resolving, so no separate line may be written for it.
  for (const std::string& line : c.log) {
    EXPECT_EQ(line.find(" was closed by "), std::string::npos) << line;
  }
}

TEST_F(GeneratorTest, ASingleUserTakesEveryStep) {
  MakeHome({{"solo"}});
  ASSERT_EQ(Gen("--home " + Home() + " --project DEMO --reports 40").status, 0);
  EXPECT_EQ(PeopleOf(Read("DEMO")), std::set<std::string>{"solo"});
  // Without --team the generator must not add users of its own.
  ASSERT_EQ(Users().size(), 1u);
}

TEST_F(GeneratorTest, TeamJoinsTheUsersOnceAndSharesTheWork) {
  // One team name is there already, spelt otherwise and with its own rights.
  MakeHome({{"solo"}, {"TOM KELLER", "secret", true}});
  // Four team members are asked for, but one of them exists as "TOM KELLER", so three are added to
  // the two users: five in all.
  ASSERT_EQ(Gen("--home " + Home() + " --project DEMO --reports 60 --team 4").status, 0);
  const std::vector<UserRow> users = Users();
  std::set<std::string> names;
  for (const UserRow& u : users) {
    SCOPED_TRACE(u.Name);
    names.insert(u.Name);
    // The two users who were there keep their rights and password; the name must not be respelt
    // either.
    if (u.Name == "solo" || u.Name == "TOM KELLER") {
      EXPECT_EQ(u.Setup, 1);
      EXPECT_NE(u.PwHash, "");
    } else {  // added as a member of the team
      // New members can do the work on reports but have no right to the setup, and their password
      // is empty.
      EXPECT_EQ(std::vector<int>({u.Standard, u.AssignPR, u.CLOSEPR, u.Setup}),
                std::vector<int>({1, 1, 1, 0}));
      EXPECT_EQ(u.PwHash, "");
    }
  }
  EXPECT_EQ(names,
            (std::set<std::string>{"Anna Berg", "Mia Novak", "Ravi Iyer", "TOM KELLER", "solo"}));
  const std::set<std::string> people = PeopleOf(Read("DEMO"));
  // std::includes needs sorted ranges, which sets provide. It holds when everyone named in a
  // report is a known user.
  EXPECT_TRUE(std::includes(names.begin(), names.end(), people.begin(), people.end()));
  // At least four people must appear, so the work is not left to one or two.
  EXPECT_GT(people.size(), 3u);

  // A second run with the same team adds nobody.
  ASSERT_EQ(Gen("--home " + Home() + " --project DEMO --reports 0 --team 4").status, 0);
  EXPECT_EQ(Users().size(), users.size());
}

TEST_F(GeneratorTest, ZeroReportsAddNothingButStillMakeTheProjectAndTeam) {
  MakeHome();
  const Result made = Gen("--home " + Home() + " --project NEW --reports 0 --team 2");
  EXPECT_EQ(made.status, 0) << made.errors;
  // The whole output is compared, so nothing else may be printed.
  EXPECT_EQ(made.output, "fixwell-gen: project NEW: no reports added (--reports 0)\n");
  SetHome(Home());
  ReadProjects(frmSelProj.lstProjects);
  EXPECT_EQ(Items(frmSelProj.lstProjects), std::vector<std::string>{"NEW"});
  // The count is taken from the table directly, as Read would fail on the log that does not exist
  // yet.
  EXPECT_EQ(store::Table::Open(ProjectDbPathOf("NEW"), PrDataTable(), store::Access::ReadOnly)
                ->RecordCount(),
            0);
  EXPECT_FALSE(std::filesystem::exists(LogPath("NEW")));
  // The user demo and the two team members.
  EXPECT_EQ(Users().size(), 3u);

  ASSERT_EQ(Gen("--home " + Home() + " --project NEW --reports 3").status, 0);
  const Contents before = Read("NEW");
  EXPECT_EQ(Gen("--home " + Home() + " --project NEW --reports 0").output,
            "fixwell-gen: project NEW: no reports added (--reports 0)\n");
  const Contents after = Read("NEW");
  EXPECT_EQ(after.rows.size(), 3u);
  EXPECT_EQ(after.log, before.log);
}

TEST_F(GeneratorTest, SameSeedGivesTheSameProjectAndAnotherSeedAnother) {
  // Reports are dated back from today: a run that spans midnight is repeated.
  Contents a, b, other;
  // A second attempt is made only if the day changed during the first. The projects and the setup
  // database are removed at the start, so each attempt begins with nothing.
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
    // The same day before and after means all three runs dated their reports from the same day.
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
  // More than 20 of the 30 reports must differ; a few chance matches between the two seeds are
  // tolerated.
  EXPECT_GT(differing, 20);
}

// --today stands for the clock's day: the history ends before it, whatever
// the day the run is made, and the same seed gives the same project.
TEST_F(GeneratorTest, TodayNamesTheDayTheHistoryEnds) {
  MakeHome();
  // Both projects get the same seed and day, so their files and logs are compared further down.
  for (const char* project : {"ONE", "TWO"}) {
    ASSERT_EQ(Gen("--home " + Home() + " --project " + project +
                  " --reports 40 --seed 5 --today 2001-06-15")
                  .status,
              0);
  }
  const Contents one = Read("ONE"), two = Read("TWO");
  ASSERT_EQ(one.rows.size(), 40u);
  const DayNumber today = DateSerial(2001, 6, 15);
  DayNumber latest = 0;
  for (const PrRecord& r : one.rows) {
    EXPECT_GE(r.ODate, today - 3 * 366) << r.Number;
    latest = std::max(latest, r.TranDate);
  }
  // Strictly before the day named, which may not itself appear as a last change.
  EXPECT_LT(latest, today);
  EXPECT_GT(latest, today - 60) << "the history runs up to the day";
  EXPECT_EQ(one.files, two.files);
  EXPECT_EQ(one.log, two.log);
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
      // New reports may begin on the day of the last old one but not before it, so that numbers
      // still follow the dates of origin across both runs.
      EXPECT_GE(after.rows[i].ODate, before.rows.back().ODate) << "report " << i + 1;
    }
  }
  EXPECT_EQ(after.files.size(), 21u);
  // Also needed by the comparison below, which reads as many lines from the new log as the old one
  // had.
  ASSERT_GT(after.log.size(), before.log.size());
  EXPECT_TRUE(std::equal(before.log.begin(), before.log.end(), after.log.begin()));
  // The first line after the 12 old reports must originate number 13, so the log too continues
  // where it stopped.
  EXPECT_NE(after.log[before.log.size()].find("  PR 0013 was originated by "), std::string::npos);
}

TEST_F(GeneratorTest, NewReportsFollowTheLatestStepSoTheLogStaysOldestFirst) {
  // What happened to the project between two runs; each gives the moment
  // ("yyyymmddhhmmss") before which no new line may fall.
  const double today = Today();
  // Adds a line to the log only; the database does not change. The generator must therefore take
  // the log into account, not just the dates of the reports.
  auto logged = [this](const fs::Clock& at) {
    const std::string line = LogLine(3, Action::Modify, "demo", at);
    EXPECT_TRUE(fs::AppendLine(LogPath("DEMO"), line));
    return StampOf(line);
  };
  struct Case {
    const char* what;
    std::function<std::string()> touch;
  };
  // Covers the places the latest step can be known from: the log alone, a log ahead of this clock,
  // and a report whose date is later than its log.
  const std::vector<Case> cases = {
      {"nothing: appending again", [this] { return StampOf(Read("DEMO").log.back()); }},
      {"a save logged now", [&] { return logged(fs::Now()); }},
      {"a save from a workstation whose clock runs a day ahead",
       [&] { return logged(MomentOf(today + 1, 9 * 3600)); }},
      {"a report dated today without its log line",
       [&] {
         // Opened for writing, unlike in Read, since the row is changed in place.
         auto table = store::Table::Open(ProjectDir("DEMO") + "/DEMO.MDB", PrDataTable());
         table->SetIndex("IdxNumber");
         EXPECT_TRUE(table->Seek(std::int64_t{5}));
         PrRecord r = RecordOf(table->Read());
         r.TranDate = today;
         table->Update(RowOf(r));
         // A stored date has no time, so the bound is the start of today: "00:00:00" on that day.
         return StampOf(LogLine(5, Action::Modify, "demo", MomentOf(today, 0)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(ProjectDir("DEMO"));
    std::filesystem::remove(SetupDb());
    MakeHome();
    ASSERT_EQ(Gen("--home " + Home() + " --project DEMO --reports 12").status, 0);
    std::string bound = c.touch();
    // Twice, so the second run also follows the first one's lines.
    for (const char* seed : {"5", "6"}) {
      const Contents before = Read("DEMO");
      double latestDay = 0;
      // Looks at both dates of each report, as the latest may be either an origin or a last
      // change.
      for (const PrRecord& r : before.rows) latestDay = std::max({latestDay, r.TranDate, r.ODate});
      ASSERT_EQ(Gen("--home " + Home() + " --project DEMO --reports 9 --seed " + seed).status, 0);
      const Contents after = Read("DEMO");
      ASSERT_EQ(after.rows.size(), before.rows.size() + 9);
      ASSERT_TRUE(std::equal(before.log.begin(), before.log.end(), after.log.begin()));
      for (std::size_t i = before.rows.size(); i < after.rows.size(); ++i) {
        EXPECT_GE(after.rows[i].ODate, latestDay) << "report " << i + 1;
      }
      for (std::size_t i = before.log.size(); i < after.log.size(); ++i) {
        EXPECT_GE(StampOf(after.log[i]), bound) << after.log[i];
      }
      // Goes over the whole log and so also tests the seams between the runs and the line added by
      // hand.
      for (std::size_t i = 1; i < after.log.size(); ++i) {
        EXPECT_LE(StampOf(after.log[i - 1]), StampOf(after.log[i])) << after.log[i];
      }
      // The next run must start no earlier than the last line of this one.
      bound = StampOf(after.log.back());
    }
  }
}

TEST_F(GeneratorTest, LinesOtherWorkstationsAppendMeanwhileAllStay) {
  // Two like projects: ONE gets its reports while another workstation keeps
  // appending to its log, TWO the same reports in peace.
  MakeHome();
  for (const char* project : {"ONE", "TWO"}) {
    ASSERT_EQ(Gen("--home " + Home() + " --project " + project + " --reports 20").status, 0);
  }
  const double day = Today();
  auto other = [](int i) { return "line " + std::to_string(i) + " of another workstation"; };
  scratch::Signal started, stop;
  const pid_t child = scratch::Spawn([&] {
    // The child gives up its own write end, so that the parent's CloseWrite is what ends the loop.
    stop.CloseWrite();
    for (int i = 0;; ++i) {
      // Asked before the line is appended, so a line is still written after the stop was seen. As
      // the parent stops only when the generator has ended, that line must come after the
      // generator's.
      const bool last = stop.Closed();  // one more line after the stop
      if (!fs::AppendLine(LogPath("ONE"), other(i))) return 1;
      // Raised once the first line is in the log, so the generator starts with a line of the other
      // workstation already there.
      if (i == 0) started.Raise();
      if (last) return 0;
    }
  });
  started.CloseWrite();
  ASSERT_TRUE(started.Await());
  const Result busy = Gen("--home " + Home() + " --project ONE --reports 300 --seed 3");
  stop.CloseWrite();
  // The child returns 1 when an append fails, so 0 means all its lines were accepted.
  EXPECT_EQ(scratch::Wait(child), 0);
  ASSERT_EQ(busy.status, 0) << busy.errors;
  ASSERT_EQ(Gen("--home " + Home() + " --project TWO --reports 300 --seed 3").status, 0);

  // Every line of the other workstation, once and in its order; the
  // generator's lines in one piece among them, just as TWO got them.
  std::vector<std::string> generated;
  std::vector<std::size_t> block;  // where the second run's lines are
  int others = 0;
  std::size_t firstOther = 0, lastOther = 0;
  std::string misplaced;  // the first line of the other workstation out of its place
  const std::vector<std::string> log = Read("ONE").log;
  for (std::size_t i = 0; i < log.size(); ++i) {
    // The generator's lines begin with a date, so this prefix tells the two writers apart.
    if (log[i].rfind("line ", 0) == 0) {
      // others is the number the next line must carry. A line lost, doubled or out of turn breaks
      // the count; only the first such line is kept for the message.
      if (misplaced.empty() && log[i] != other(others)) misplaced = log[i];
      if (others++ == 0) firstOther = i;
      lastOther = i;
    } else {
      generated.push_back(log[i]);
      // Lines before the first foreign one come from the first run of 20 reports and are not part
      // of the block.
      if (others > 0) block.push_back(i);
    }
  }
  EXPECT_EQ(misplaced, "") << "lines of the other workstation were lost";
  ASSERT_FALSE(block.empty());
  EXPECT_LT(firstOther, block.front());
  // The other workstation was still able to write after the generator had finished.
  EXPECT_GT(lastOther, block.back());
  // Positions without a gap: a block from 5 to 9 must have 9 - 5 + 1 = 5 lines. A foreign line in
  // between would make the span larger than the count.
  EXPECT_EQ(block.back() - block.front() + 1, block.size()) << "the generator's lines are split";
  // The history is dated back from today, so the two projects can be compared only if both runs
  // fell on the same day.
  if (Today() == day) {
    EXPECT_EQ(generated, Read("TWO").log);
  }
}

TEST_F(GeneratorTest, RefusalsSayWhyInOneLineAndChangeNothing) {
  MakeHome();
  ASSERT_EQ(Gen("--home " + Home() + " --project DEMO --reports 3").status, 0);
  const Contents before = Read("DEMO");
  // A project directory whose database is not listed is not touched.
  std::filesystem::create_directories(ProjectDir("STRAY"));
  { std::ofstream(ProjectDir("STRAY") + "/STRAY.MDB") << "not a database"; }
  // Listed projects without their database, or with a file that is none.
  SetHome(Home());
  ReadProjects(frmSelProj.lstProjects);
  // GONE is listed but gets no directory; BAD gets a directory and a file of 4096 letters in place
  // of a database.
  frmSelProj.lstProjects.AddItem("GONE");
  frmSelProj.lstProjects.AddItem("BAD");
  ASSERT_TRUE(WriteProjects(frmSelProj.lstProjects));
  std::filesystem::create_directories(ProjectDir("BAD"));
  { std::ofstream(ProjectDir("BAD") + "/BAD.MDB") << std::string(4096, 'x'); }

  struct Case {
    std::string args;
    // 2 is for arguments that are wrong in themselves, 1 for a request that does not fit the name
    // rules or what is on the disk.
    int status;
    std::string message;
  };
  const std::string home = "--home " + Home();
  // Two limits on the count are kept apart: 32768 is out of range as an argument, while 32765 is a
  // valid argument but 3 + 32765 = 32768 passes the highest number.
  const std::vector<Case> cases = {
      {home + " --project DEMO --reports 32768", 2,
       "--reports needs a whole number from 0 to 32767"},
      {home + " --project DEMO --reports 32765", 1,
       "project DEMO holds 3 reports; adding 32765 would pass 32767"},
      {home + " --project DEMO --reports 2x", 2, "--reports needs a whole number from 0 to 32767"},
      {home + " --project DEMO --reports 5 --team 13", 2,
       "--team needs a whole number from 0 to 12"},
      {home + " --project DEMO --reports 5 --team", 2, "--team needs a value"},
      {home + " --project DEMO --reports 5 --text-bytes -1", 2,
       "--text-bytes needs a whole number from 0 to 60000"},
      {home + " --project DEMO --reports 5 --seed", 2, "--seed needs a value"},
      {home + " --project DEMO --reports 5 --colour", 2, "unknown argument --colour"},
      {home + " --project DEMO --reports 5 --today 2025-04-31", 2,
       "--today needs a date YYYY-MM-DD from 1753-01-01 to 9999-12-31"},
      {home + " --project DEMO --reports 5 --today 25-04-01", 2,
       "--today needs a date YYYY-MM-DD from 1753-01-01 to 9999-12-31"},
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
    // The hint to --help belongs only to wrong arguments, not to refusals because of the project
    // or home.
    const std::string suffix = c.status == 2 ? " (see fixwell-gen --help)\n" : "\n";
    EXPECT_EQ(r.errors, "fixwell-gen: " + c.message + suffix) << c.args;
  }
  // Kept out of the table because only the start of the message is fixed here; what follows the
  // path is the reason given for the file.
  for (const std::string project : {"GONE", "BAD"}) {
    const Result r = Gen(home + " --project " + project + " --reports 5");
    EXPECT_EQ(r.status, 1);
    const std::string path = ProjectDir(project) + "/" + project + ".MDB";
    EXPECT_EQ(r.errors.rfind("fixwell-gen: cannot use " + path + ": ", 0), 0u) << r.errors;
    // One line end in all: the reason must not spread over several lines.
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1);
  }

  const Contents after = Read("DEMO");
  ASSERT_EQ(after.rows.size(), before.rows.size());
  EXPECT_EQ(after.files, before.files);
  EXPECT_EQ(after.log, before.log);
  EXPECT_EQ(ReadBytes(ProjectDir("STRAY") + "/STRAY.MDB"), "not a database");
  // Refusing the project must not create its missing directory.
  EXPECT_FALSE(std::filesystem::exists(ProjectDir("GONE")));
  EXPECT_EQ(ReadBytes(ProjectDir("BAD") + "/BAD.MDB"), std::string(4096, 'x'));
}

TEST_F(GeneratorTest, CheckRefusesADamagedDatabaseThatOpensWell) {
  MakeHome();
  ASSERT_EQ(Gen("--home " + Home() + " --project DEMO --reports 40").status, 0);
  // The last page, a page of the reports or of an index, wiped; the table
  // of tables on the first page still reads.
  const std::string db = ProjectDir("DEMO") + "/DEMO.MDB";
  {
    // Opened for both reading and writing so that the rest of the file is kept; opening for output
    // alone would empty it. The block closes the file before the generator runs.
    std::fstream file(db, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(-4096, std::ios::end);
    file << std::string(4096, '\0');
  }
  // Taken after the damage, so the comparison shows that the generator left the damaged file as it
  // found it, neither repaired nor added to.
  const std::string bytes = ReadBytes(db), log = ReadBytes(LogPath("DEMO"));
  const Result r = Gen("--home " + Home() + " --project DEMO --reports 5 --check");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "fixwell-gen: cannot use " + db + ": The database is damaged.\n");
  EXPECT_EQ(ReadBytes(db), bytes);
  EXPECT_EQ(ReadBytes(LogPath("DEMO")), log);
}

TEST_F(GeneratorTest, HelpAndVersionAnswerOnStandardOutput) {
  const char* bin = FIXWELL_BIN_DIR;
  ASSERT_NE(bin, nullptr);
  // Reads standard output alone through the pipe, unlike Gen, and expects an exit status of 0. If
  // the command cannot be started, the empty text fails the checks below.
  const auto output = [&](const std::string& args) {
    FILE* pipe = popen((std::string(bin) + "/fixwell-gen " + args).c_str(), "r");
    std::string out;
    if (pipe == nullptr) return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    EXPECT_EQ(pclose(pipe), 0) << args;
    return out;
  };
  const std::string help = output("--help");
  // Only the beginning is compared, so the rest of the help may change as long as the options
  // below are still named.
  EXPECT_EQ(help.rfind("Usage: fixwell-gen --home DIR --project NAME --reports N", 0), 0u);
  for (const char* option :
       {"--team T", "--text-bytes B", "--seed S", "--check", "fixwell-gen --help | --version"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(output("--version"), std::string("fixwell-gen ") + FIXWELL_VERSION + "\n");
}

}  // namespace
