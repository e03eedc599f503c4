// The save as a whole, in separate processes: each file call a save makes
// fails in turn (through the fault shim), and saves are killed at every call
// that changes a file and at random moments. At every moment the project
// keeps its rules (Faults): each report wholly as before or wholly as saved,
// as any workstation reads it, and once one more workstation has run, every
// committed save complete with exactly one log line and no pending record.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "fault/save_plan.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/pending.h"
#include "records/util.h"

extern char** environ;

namespace {

namespace stdfs = std::filesystem;
using save_plan::FileOf;
using save_plan::LineOf;
using save_plan::StrayTexts;

constexpr int kReports = 5;  // in the project before each run

std::string Bin(const std::string& name) {
  return std::string(FIXWELL_BIN_DIR) + "/" + name;
}

// The environment that loads the fault shim with a plan.
std::vector<std::string> ShimEnv(const std::string& plan) {
  return {"FIXWELL_FAULT=" + plan, "LD_PRELOAD=" + Bin("libfault_shim.so"),
          "ASAN_OPTIONS=verify_asan_link_order=0"};
}

// The folder a workstation keeps its local copy in: one for the runs that
// follow each other, as one workstation started again and again.
std::string StationOf(const std::string& home) {
  return home + "-ws";
}

// A save_worker process, a workstation of the home started in its folder:
// its output read line by line, its input written.
class Worker {
 public:
  Worker(const std::string& home, std::vector<std::string> args,
         const std::vector<std::string>& env = {}, std::string folder = "") {
    if (folder.empty()) folder = StationOf(home);
    args.insert(args.begin(), {Bin("save_worker"), home});
    std::vector<std::string> vars = env;
    for (char** e = environ; *e; ++e) {
      const std::string var = *e;
      const std::string name = var.substr(0, var.find('=') + 1);
      if (std::none_of(env.begin(), env.end(),
                       [&](const auto& v) { return v.starts_with(name); })) {
        vars.push_back(var);
      }
    }
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    for (std::string& v : vars) envp.push_back(v.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    int toWorker[2], fromWorker[2];
    if (pipe2(toWorker, O_CLOEXEC) != 0 || pipe2(fromWorker, O_CLOEXEC) != 0) return;
    // Spawned, not forked: a copy of a sanitized test process is slow to make.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_adddup2(&actions, toWorker[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromWorker[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fromWorker[1], 2);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(toWorker[0]);
    close(fromWorker[1]);
    in_ = toWorker[1];
    out_ = fdopen(fromWorker[0], "r");
  }

  ~Worker() {
    if (pid_ > 0 && !ended_) {
      Kill();
      Wait();
    }
    if (in_ >= 0) close(in_);
    if (out_) fclose(out_);
  }

  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // The next line it prints, "told:" lines kept aside; "" once it has ended.
  std::string Next() {
    char* text = nullptr;
    std::size_t size = 0;
    for (ssize_t n; out_ && (n = getline(&text, &size, out_)) > 0;) {
      std::string line(text, static_cast<std::size_t>(n));
      if (line.ends_with('\n')) line.pop_back();
      transcript_ += line + "\n";
      if (line.starts_with("told: ")) {
        told_.push_back(line.substr(6));
        continue;
      }
      std::free(text);
      return line;
    }
    std::free(text);
    return "";
  }

  // Reads on to a line that starts so; "" when the worker ended first.
  std::string NextStarting(const std::string& start) {
    for (std::string line; !(line = Next()).empty();) {
      if (line.starts_with(start)) return line;
    }
    return "";
  }

  void Send(const std::string& line = "go") {
    const std::string text = line + "\n";
    if (write(in_, text.data(), text.size()) < 0) return;
  }

  void Kill() {
    if (pid_ > 0) kill(pid_, SIGKILL);
  }

  // The exit status, or 128 plus the signal that ended it. The rest of its
  // output is read first.
  int Wait() {
    while (!Next().empty()) {
    }
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    ended_ = true;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  }

  const std::string& Transcript() const { return transcript_; }
  const std::vector<std::string>& Told() const { return told_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  FILE* out_ = nullptr;
  bool ended_ = false;
  std::string transcript_;
  std::vector<std::string> told_;
};

// Runs a worker to its end; its output.
std::string RunWorker(const std::string& home, const std::vector<std::string>& args,
                      int* status = nullptr) {
  Worker w(home, args);
  const int s = w.Wait();
  if (status) *status = s;
  return w.Transcript();
}

std::string ReadWhole(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The project as it lies in the home at one moment, read as the test's own
// workstation would, without completing anything.
struct Project {
  std::string damaged;                       // why the database is not whole
  std::vector<PrRecord> rows;                // in number order
  std::map<int, PendingRow> pending;         // by number
  std::map<std::string, std::string> files;  // the project folder's files and their content
  std::string log;                           // transact.log, as it stands

  int Version(int number) const {
    return number >= 1 && number <= static_cast<int>(rows.size()) ? rows[number - 1].Est_IHours
                                                                  : -1;
  }
  std::optional<std::string> File(const std::string& name) const {
    const auto it = files.find(name);
    return it == files.end() ? std::nullopt : std::optional(it->second);
  }
  std::optional<std::string> TextFile(int number) const { return File(NumberText(number) + ".PR"); }
  // The log's lines of one report, in the order written.
  std::vector<std::string> LinesOf(int number) const {
    std::vector<std::string> lines;
    for (const std::string& line : SplitCrLf(log)) {
      if (line.find("  PR " + NumberText(number) + " was ") != std::string::npos) {
        lines.push_back(line);
      }
    }
    return lines;
  }
};

Project ReadProject(const std::string& home) {
  Project p;
  const std::string dir = home + "/ALPHA";
  const std::string db = dir + "/ALPHA.MDB";
  if (!store::IsDatabase(db, &p.damaged)) return p;
  p.damaged.clear();
  auto rows = store::Table::Open(db, PrDataTable(), store::Access::ReadOnly);
  rows->SetIndex("IdxNumber");
  for (rows->MoveFirst(); !rows->AtEOF(); rows->MoveNext()) {
    p.rows.push_back(RecordOf(rows->Read()));
  }
  auto pending = store::Table::Open(db, PendingTable(), store::Access::ReadOnly);
  for (pending->MoveFirst(); !pending->AtEOF(); pending->MoveNext()) {
    PendingRow row;
    store::ReadRow(kPendingColumns, pending->Read(), row);
    p.pending[row.Number] = row;
  }
  for (const auto& entry : stdfs::directory_iterator(dir)) {
    p.files[entry.path().filename().string()] = ReadWhole(entry.path());
  }
  p.log = p.File("transact.log").value_or("");
  return p;
}

enum class Moment {
  Any,      // whatever became of a save, as another workstation finds it
  Settled,  // after one more workstation run (or a save that said it succeeded)
};

// The rules the project keeps; the faults found, one line each. strays: the
// numbers a text file of no stored report was put at.
std::vector<std::string> Faults(const Project& p, Moment when, const std::set<int>& strays = {}) {
  if (!p.damaged.empty()) return {"the database is damaged: " + p.damaged};
  std::vector<std::string> faults;
  const auto fault = [&](const std::string& what) { faults.push_back(what); };
  const int count = static_cast<int>(p.rows.size());
  const bool settled = when == Moment::Settled;
  for (int i = 0; i < count; ++i) {
    if (p.rows[i].Number != i + 1) {
      fault("number " + NumberText(p.rows[i].Number) + " out of place");
    }
  }
  for (const auto& [number, record] : p.pending) {
    if (number < 1 || number > count) {
      fault("a pending record of number " + NumberText(number) + ", which no row holds");
    }
  }
  if (settled && !p.pending.empty()) {
    fault("a pending record of " + NumberText(p.pending.begin()->first) + " is left");
  }
  for (int number = 1; number <= count; ++number) {
    const std::string name = NumberText(number);
    const int version = p.Version(number);
    const auto record = p.pending.find(number);
    const bool pending = record != p.pending.end();
    const std::optional<std::string> file = p.TextFile(number);
    const std::string expected = FileOf(number, version);
    // What View shows: the pending record's texts while there is one.
    const std::optional<std::string> seen = pending ? std::optional(record->second.Texts) : file;
    if (seen != expected) {
      fault("report " + name + " of version " + std::to_string(version) + " shows other texts" +
            (pending ? " in its pending record" : "") + ": " + text::Shown(seen.value_or("none")));
    } else if (pending && file != expected) {
      // Not yet replaced: an older version whole, or what a new report's
      // number held before its row (nothing, its empty lock file, a stray).
      bool whole = !file || file->empty() || (strays.count(number) && file == StrayTexts(number));
      for (int v = 0; v <= version && !whole; ++v) whole = file == FileOf(number, v);
      if (!whole) fault("report " + name + " has a text file of no version: " + *file);
    }
    // Its lines: those of its versions in order, each once; those not yet
    // in the log owed by its pending record.
    const std::vector<std::string> lines = p.LinesOf(number);
    std::size_t written = 0;
    while (written < lines.size() && static_cast<int>(written) <= version &&
           lines[written] == LineOf(number, static_cast<int>(written))) {
      ++written;
    }
    if (written < lines.size()) {
      const std::string& line = lines[written];
      const bool again =
          std::find(lines.begin(), lines.begin() + written, line) != lines.begin() + written;
      bool uncommitted = false;
      for (int v = version + 1; v <= version + 3; ++v) uncommitted |= line == LineOf(number, v);
      fault("report " + name + " of version " + std::to_string(version) + " has the log line \"" +
            line + "\" " +
            (again ? "twice"
             : uncommitted
                 ? "of a save that did not commit"
                 : "where \"" + LineOf(number, static_cast<int>(written)) + "\" belongs"));
    }
    const std::vector<std::string> owed =
        pending ? SplitCrLf(record->second.LogLines) : std::vector<std::string>{};
    for (int v = static_cast<int>(written); v <= version; ++v) {
      if (settled || std::find(owed.begin(), owed.end(), LineOf(number, v)) == owed.end()) {
        fault("report " + name + " lacks the log line of version " + std::to_string(v) + ": " +
              LineOf(number, v));
        break;
      }
    }
  }
  for (int number = count + 1; number <= count + 3; ++number) {
    if (!p.LinesOf(number).empty()) {
      fault("a log line of number " + NumberText(number) + ", which no row holds");
    }
  }
  if (!p.log.empty() && !p.log.ends_with("\r\n")) fault("the log ends in a part of a line");
  for (const auto& [name, content] : p.files) {
    const int number = std::atoi(name.c_str());
    const bool report = name.size() >= 7 && name.substr(4, 3) == ".PR";
    const std::string rest = report ? name.substr(7) : "";
    // A journal a kill left before it held anything stays until the next
    // write; reading the database has rolled back any that did.
    if (name == "ALPHA.MDB" || name == "ALPHA.MDB-journal" || name == "transact.log" ||
        name.ends_with(".TEM")) {
      continue;
    }
    if (report && rest.empty()) {
      if (number > count && !(strays.count(number) && content == StrayTexts(number))) {
        fault("a text file " + name + " of a number no row holds: " + text::Shown(content));
      }
    } else if (report && rest == ".orphan") {
      if (!strays.count(number) || number > count || content != StrayTexts(number)) {
        fault("a text file moved aside that was no stray: " + name);
      }
    } else if (!(report && rest == ".tmp" && !settled)) {
      fault("a file " + name + " is left in the project folder");
    }
  }
  for (const int number : strays) {
    const bool aside = p.File(NumberText(number) + ".PR.orphan").has_value();
    if (number <= count && !aside && (settled || p.TextFile(number) != StrayTexts(number))) {
      fault("the stray text file of " + NumberText(number) + " is lost");
    }
  }
  return faults;
}

std::string Listed(const std::vector<std::string>& faults) {
  std::string all;
  for (const std::string& f : faults) all += "\n  " + f;
  return all;
}

// Each report as a view worker's output shows it: with the texts of the
// version its row holds, whole. current: the worker's copy was made after
// the last save, so it shows every report as the project holds it.
std::vector<std::string> ViewFaults(const std::string& output, const Project& p,
                                    bool current = true) {
  std::vector<std::string> faults;
  std::istringstream lines(output);
  int shown = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string view, texts;
    int number = 0, version = 0;
    if (!(words >> view >> number >> version) || view != "view") continue;
    std::getline(words >> std::ws, texts);
    ++shown;
    std::string expected;
    for (char c : FileOf(number, version)) {
      expected += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
    }
    if (texts != expected || (current && version != p.Version(number))) {
      faults.push_back("View showed report " + NumberText(number) + " of version " +
                       std::to_string(version) + " (the project's row holds " +
                       std::to_string(p.Version(number)) + ") with " + texts);
    }
  }
  if (current && shown != static_cast<int>(p.rows.size())) {
    faults.push_back("View showed " + std::to_string(shown) + " of " +
                     std::to_string(p.rows.size()) + " reports");
  }
  return faults;
}

// Where a kill found the save of report `number` (0 a new one): by what the
// project holds against what it held before.
enum Landed { kBeforeCommit, kBeforeTexts, kBeforeLine, kBeforeCleared, kAfter, kLandings };
constexpr const char* kLandedNames[] = {
    "before the commit", "between the commit and the texts", "between the texts and the log line",
    "between the line and the record cleared", "after the save was complete"};

Landed LandedAt(const Project& before, const Project& after, int number) {
  if (number == 0) number = static_cast<int>(before.rows.size()) + 1;
  const int version = after.Version(number);
  if (version < 0 || version == before.Version(number)) return kBeforeCommit;
  if (!after.pending.count(number)) return kAfter;
  if (after.TextFile(number) != FileOf(number, version)) return kBeforeTexts;
  const std::vector<std::string> lines = after.LinesOf(number);
  return std::find(lines.begin(), lines.end(), LineOf(number, version)) == lines.end()
             ? kBeforeLine
             : kBeforeCleared;
}

class SaveFaultTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    UseAlphaAsAlice();
    fs::SetClockForTest(save_plan::ClockOf(0));
    for (int i = 1; i <= kReports; ++i) {
      PrRecord report;
      report.Title = "report " + std::to_string(i);
      report.Originator = save_plan::kUser;
      ASSERT_EQ(SaveNewReport(report, save_plan::TextsOf(0, 0)), i);
    }
    CloseLocalCopy();
    template_ = Home() + "-template";
    stdfs::remove_all(template_);
    stdfs::copy(Home(), template_, stdfs::copy_options::recursive);
    ASSERT_EQ(Faults(ReadProject(template_), Moment::Settled), std::vector<std::string>{});
  }

  void TearDown() override {
    stdfs::remove_all(template_);
    for (const char* run : {"-run", "-run-ws", "-run-ws-a", "-run-ws-b"}) {
      stdfs::remove_all(Home() + run);
    }
    ProgramTest::TearDown();
    // A parameterized test's home lies in a folder of its own.
    std::error_code ignored;
    const stdfs::path parent = stdfs::path(Home()).parent_path();
    if (parent != stdfs::temp_directory_path()) stdfs::remove(parent, ignored);
  }

  // A fresh copy of the project as it stood before any run.
  std::string FreshHome() {
    const std::string run = Home() + "-run";
    stdfs::remove_all(run);
    stdfs::copy(template_, run, stdfs::copy_options::recursive);
    stdfs::remove_all(StationOf(run));
    stdfs::create_directories(StationOf(run));
    return run;
  }

  // Puts a text file of no stored report at a number.
  static void PutStray(const std::string& home, int number) {
    std::ofstream(home + "/ALPHA/" + NumberText(number) + ".PR", std::ios::binary)
        << StrayTexts(number);
  }

  // The local copies of runs that ended are gone from a workstation's folder
  // once one more workstation has started there and exited.
  static std::vector<std::string> LeftCopies(const std::string& folder) {
    std::vector<std::string> left;
    for (const auto& entry : stdfs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("db") && name.find(".tmp") != std::string::npos) left.push_back(name);
    }
    return left;
  }

  std::string template_;
};

// One case of the fault table: the fault planned for a save, and the report
// saved (0 a new one, over a stray text file when `stray`).
struct FaultCase {
  const char* fault;  // with %d for the call that fails
  int number;
  bool stray;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.fault << " saving " << (c.number == 0 ? "a new report" : NumberText(c.number))
      << (c.stray ? " over a stray text file" : "");
}

std::string CaseName(const testing::TestParamInfo<FaultCase>& info) {
  std::string name = info.param.fault;
  name = name.substr(0, name.find(':')) + "_" + name.substr(name.rfind(':') + 1);
  name += info.param.number == 0 ? "_new" : "_change";
  return name + (info.param.stray ? "_over_a_stray" : "");
}

class FailingCallTest : public SaveFaultTest, public testing::WithParamInterface<FaultCase> {};

// Each file call of a save fails in turn. The failure is told with its cause;
// right after it, another workstation finds the report wholly old or wholly
// new; Save again completes the save by itself; Cancel instead leaves it
// complete, or wholly undone, once one more workstation has run.
TEST_P(FailingCallTest, NothingHalfDoneIsEverSeenAndEachSaveEndsWithOneLine) {
  const FaultCase& c = GetParam();
  const std::set<int> strays = c.stray ? std::set<int>{kReports + 1} : std::set<int>{};
  int runs = 0, fired = 0, failed = 0, cancelledStood = 0;
  for (int n = 1; n < 400; ++n) {
    char fault[64];
    std::snprintf(fault, sizeof fault, c.fault, n);
    const std::string number = std::to_string(c.number);
    bool exhausted = false;
    for (const std::string then : {"again", "cancel"}) {
      SCOPED_TRACE(std::string(fault) + ", then " + then);
      const std::string home = FreshHome();
      if (c.stray) PutStray(home, kReports + 1);
      const auto check = [&](const Project& p, Moment when, const std::string& at) {
        const std::vector<std::string> faults = Faults(p, when, strays);
        EXPECT_TRUE(faults.empty()) << at << ":" << Listed(faults);
      };
      Worker saver(home, {"save", number, then}, ShimEnv(fault));
      ASSERT_EQ(saver.Next(), "ready") << saver.Transcript();
      saver.Send();
      const std::string first = saver.NextStarting("first=");
      ASSERT_FALSE(first.empty()) << saver.Transcript();
      ++runs;
      exhausted = first.find(" fired=0") != std::string::npos;
      if (!exhausted) ++fired;
      if (first.starts_with("first=ok")) {
        // A save that says it succeeded is complete by itself.
        EXPECT_EQ(saver.Wait(), 0) << saver.Transcript();
        const Project p = ReadProject(home);
        check(p, Moment::Settled, "after a save that succeeded");
        EXPECT_EQ(p.rows.size(), static_cast<std::size_t>(c.number == 0 ? kReports + 1 : kReports));
        EXPECT_EQ(p.Version(c.number == 0 ? kReports + 1 : c.number), c.number == 0 ? 0 : 1);
        break;
      }
      ++failed;
      EXPECT_FALSE(exhausted) << "a save failed with no fault injected: " << saver.Transcript();
      ASSERT_FALSE(saver.Told().empty()) << saver.Transcript();
      EXPECT_NE(saver.Told().front().find("\\r\\n\\r\\n"), std::string::npos)
          << "no cause: " << saver.Transcript();
      // The saver waits in the edit; another workstation finds this.
      check(ReadProject(home), Moment::Any, "right after the failure");
      if (then == "again") {
        saver.Send();
        EXPECT_EQ(saver.NextStarting("then="), "then=ok") << saver.Transcript();
        EXPECT_EQ(saver.Wait(), 0) << saver.Transcript();
        const Project p = ReadProject(home);
        check(p, Moment::Settled, "after Save again");
        EXPECT_EQ(p.rows.size(), static_cast<std::size_t>(c.number == 0 ? kReports + 1 : kReports));
        EXPECT_EQ(p.Version(c.number == 0 ? kReports + 1 : c.number), c.number == 0 ? 0 : 1);
      } else {
        // A workstation that starts meanwhile completes what it may, and its
        // View shows every report whole.
        const std::string viewed = RunWorker(home, {"view"});
        const Project meanwhile = ReadProject(home);
        check(meanwhile, Moment::Any, "after another workstation started");
        const std::vector<std::string> shown = ViewFaults(viewed, meanwhile);
        EXPECT_TRUE(shown.empty()) << Listed(shown) << "\n" << viewed;
        saver.Send();
        EXPECT_EQ(saver.NextStarting("then="), "then=cancelled") << saver.Transcript();
        EXPECT_EQ(saver.Wait(), 0) << saver.Transcript();
        check(ReadProject(home), Moment::Any, "after Cancel");
        const std::string later = RunWorker(home, {"view"});
        const Project p = ReadProject(home);
        check(p, Moment::Settled, "after Cancel and one more workstation");
        const std::vector<std::string> shownLater = ViewFaults(later, p);
        EXPECT_TRUE(shownLater.empty()) << Listed(shownLater) << "\n" << later;
        if (p.Version(c.number == 0 ? kReports + 1 : c.number) == (c.number == 0 ? 0 : 1)) {
          ++cancelledStood;
        }
      }
      if (HasFailure()) {
        std::cout << saver.Transcript();
        return;
      }
    }
    if (exhausted) break;  // the save makes fewer calls of that family
  }
  std::cout << runs << " saves with one failing call, the shim failed a call in " << fired << ", "
            << failed << " of them failed; " << cancelledStood
            << " cancelled ones stood (committed before the failure)\n";
  // A shim that injects nothing would leave every save whole and prove
  // nothing: each case must have injected faults and made saves fail.
  EXPECT_GT(fired, 0) << "the shim failed no call of " << c.fault;
  EXPECT_GT(failed, 0) << "no call of " << c.fault << " failed in any save";
}

INSTANTIATE_TEST_SUITE_P(
    Saves, FailingCallTest,
    testing::Values(FaultCase{"write:%d:EIO", 0, false}, FaultCase{"write:%d:ENOSPC", 0, false},
                    FaultCase{"sync:%d:EIO", 0, false}, FaultCase{"rename:%d:EIO", 0, false},
                    FaultCase{"open:%d:EIO", 0, false}, FaultCase{"unlink:%d:EIO", 0, false},
                    FaultCase{"rename:%d:EACCES", 0, true}, FaultCase{"write:%d:EIO", 0, true},
                    FaultCase{"write:%d:ENOSPC", 2, false}, FaultCase{"sync:%d:EIO", 2, false},
                    FaultCase{"rename:%d:EIO", 2, false}, FaultCase{"open:%d:EACCES", 2, false},
                    FaultCase{"unlink:%d:EIO", 2, false}),
    CaseName);

// A new report whose save failed after its row committed waits for Save
// again in its originator's edit; another workstation that changes it
// meanwhile must not have its change overwritten by that Save again (nor its
// line left without its change).
TEST_F(SaveFaultTest, ANewReportAwaitingSaveAgainKeepsAnotherWorkstationsChange) {
  const std::string home = FreshHome();
  const std::string other = home + "-ws-b";
  stdfs::create_directories(other);
  // The first rename of a new report's save is its text file's.
  Worker originator(home, {"save", "0", "again"}, ShimEnv("rename:1:EIO"));
  ASSERT_EQ(originator.Next(), "ready");
  originator.Send();
  ASSERT_TRUE(originator.NextStarting("first=").starts_with("first=failed"))
      << originator.Transcript();
  Worker changer(home, {"save", std::to_string(kReports + 1)}, {}, other);
  ASSERT_EQ(changer.Next(), "ready") << changer.Transcript();
  changer.Send();
  changer.Wait();
  originator.Send();
  originator.Wait();
  RunWorker(home, {"refresh"});
  const std::vector<std::string> faults = Faults(ReadProject(home), Moment::Settled);
  EXPECT_TRUE(faults.empty()) << Listed(faults) << "\n"
                              << originator.Transcript() << changer.Transcript();
}

// A workstation whose copy was made before another's save shows, in View,
// the report as its row in the copy holds it: never that row with the texts
// the later save wrote. Not so yet: View reads the row from the copy as the
// last refresh left it and the texts from their file as they are now, so it
// stays disabled until View reads both as of one state of the database.
TEST_F(SaveFaultTest, DISABLED_AViewOnAnOlderCopyShowsOneVersionWhole) {
  const std::string home = FreshHome();
  const std::string other = home + "-ws-b";
  stdfs::create_directories(other);
  Worker viewer(home, {"view", "later"}, {}, other);
  ASSERT_EQ(viewer.Next(), "ready") << viewer.Transcript();
  Worker saver(home, {"save", "2"});
  ASSERT_EQ(saver.Next(), "ready");
  saver.Send();
  ASSERT_EQ(saver.Wait(), 0) << saver.Transcript();
  viewer.Send();
  ASSERT_EQ(viewer.Wait(), 0) << viewer.Transcript();
  const std::vector<std::string> faults = ViewFaults(viewer.Transcript(), ReadProject(home), false);
  EXPECT_TRUE(faults.empty()) << Listed(faults);
}

// One kind of save killed at each call: its command, and for a new report
// whether a stray text file waits at its number.
struct KillCase {
  const char* name;
  Action command;
  bool stray;
};

class KilledSaveTest : public SaveFaultTest, public testing::WithParamInterface<KillCase> {
 protected:
  // A report whose next save is by the command; when none is, plain saves
  // of report 1 bring it there.
  static int ReportFor(const std::string& home, Action command) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      const Project p = ReadProject(home);
      for (int number = 1; number <= static_cast<int>(p.rows.size()); ++number) {
        if (save_plan::CommandOf(number, p.Version(number) + 1) == command) return number;
      }
      Worker plain(home, {"save", "1"});
      plain.Next();
      plain.Send();
      EXPECT_EQ(plain.Wait(), 0) << plain.Transcript();
    }
    return 0;
  }
};

void PrintTo(const KillCase& c, std::ostream* os) {
  *os << c.name;
}

std::string KillName(const testing::TestParamInfo<KillCase>& info) {
  return info.param.name;
}

// The save killed as it is about to make each call that changes a file, one
// kill per run, from its first call to its last: every state a crash can
// leave. Right after the kill the report is wholly old or wholly new as any
// workstation reads it; once the next workstation has started, the save is
// complete with one line, or was never made.
TEST_P(KilledSaveTest, AKillAtEveryCallLeavesTheReportWholeAndTheNextStartCompletesIt) {
  const KillCase& c = GetParam();
  const std::string home = FreshHome();
  std::set<int> strays;
  int kills = 0, calls = 0;
  int landed[kLandings] = {};
  for (int k = 1; calls == 0 && k < 1000; ++k) {
    SCOPED_TRACE("kill at call " + std::to_string(k));
    const int number = c.command == Action::Originate ? 0 : ReportFor(home, c.command);
    ASSERT_FALSE(HasFailure());
    if (c.stray) {
      const int next = static_cast<int>(ReadProject(home).rows.size()) + 1;
      if (!strays.count(next)) PutStray(home, next);
      strays.insert(next);
    }
    Worker w(home, {"save", std::to_string(number)}, ShimEnv("kill:" + std::to_string(k)));
    ASSERT_EQ(w.Next(), "ready") << w.Transcript();
    // The last kill, and this workstation's start-up since.
    const Project before = ReadProject(home);
    const std::vector<std::string> settled = Faults(before, Moment::Settled, strays);
    ASSERT_TRUE(settled.empty()) << "after the last kill and one more workstation:"
                                 << Listed(settled);
    w.Send();
    const int status = w.Wait();
    if (status != 128 + SIGKILL) {
      // The save made fewer calls than k: it ran whole.
      ASSERT_EQ(status, 0) << w.Transcript();
      const std::size_t at = w.Transcript().find("first=ok");
      ASSERT_NE(at, std::string::npos) << w.Transcript();
      calls = std::atoi(w.Transcript().c_str() + w.Transcript().find("calls=", at) + 6);
      const std::vector<std::string> faults = Faults(ReadProject(home), Moment::Settled, strays);
      EXPECT_TRUE(faults.empty()) << "after a save that ran whole:" << Listed(faults);
      break;
    }
    ++kills;
    const Project after = ReadProject(home);
    const std::vector<std::string> faults = Faults(after, Moment::Any, strays);
    ASSERT_TRUE(faults.empty()) << "right after the kill:" << Listed(faults) << "\n"
                                << w.Transcript();
    ++landed[LandedAt(before, after, number)];
  }
  ASSERT_GT(calls, 0) << "the save was never let run whole";
  int status = -1;
  RunWorker(home, {"refresh"}, &status);
  EXPECT_EQ(status, 0);
  const Project p = ReadProject(home);
  const std::vector<std::string> faults = Faults(p, Moment::Settled, strays);
  EXPECT_TRUE(faults.empty()) << "after the last workstation:" << Listed(faults);
  EXPECT_EQ(LeftCopies(StationOf(home)), std::vector<std::string>{});
  std::cout << c.name << ": " << kills << " kills in a save of " << calls
            << " changing calls; landed";
  for (int i = 0; i < kLandings; ++i) {
    std::cout << (i ? ", " : " ") << landed[i] << " " << kLandedNames[i];
  }
  std::cout << "\n";
  // The kills reached every part of the save.
  for (int i = 0; i < kLandings; ++i) EXPECT_GT(landed[i], 0) << kLandedNames[i];
}

INSTANTIATE_TEST_SUITE_P(Saves, KilledSaveTest,
                         testing::Values(KillCase{"originate", Action::Originate, false},
                                         KillCase{"originate_over_a_stray", Action::Originate,
                                                  true},
                                         KillCase{"modify", Action::Modify, false},
                                         KillCase{"investigate", Action::Investigate, false},
                                         KillCase{"resolve", Action::Resolve, false}),
                         KillName);

// Two workstations save at once, new and changed reports, and both are killed
// at random moments spread over the measured length of a save; each
// workstation's start-up completes what the kills left. After every kill the
// rules hold as any workstation reads the project, and after every start-up
// nothing is left pending.
TEST_F(SaveFaultTest, WorkstationsKilledAtRandomMomentsWhileBothSaveKeepTheRules) {
  const std::string home = FreshHome();
  // Each workstation keeps its copy in its own folder.
  const std::string folderA = home + "-ws-a", folderB = home + "-ws-b";
  stdfs::create_directories(folderA);
  stdfs::create_directories(folderB);
  std::mt19937 random(20261224);
  std::vector<long> took;  // microseconds a save took, as the worker measured it
  int kills = 0, leftPending = 0;
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Worker a(home, {"loop", std::to_string(2 * round)}, {}, folderA);
    Worker b(home, {"loop", std::to_string(2 * round + 1)}, {}, folderB);
    ASSERT_EQ(a.Next(), "ready") << a.Transcript();
    ASSERT_EQ(b.Next(), "ready") << b.Transcript();
    const std::vector<std::string> settled = Faults(ReadProject(home), Moment::Settled);
    ASSERT_TRUE(settled.empty()) << "after the kills and two start-ups:" << Listed(settled);
    a.Send();
    b.Send();
    const int saves = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < saves; ++i) {
      ASSERT_EQ(a.NextStarting("saving"), "saving") << a.Transcript();
      if (i + 1 == saves) break;
      const std::string saved = a.NextStarting("saved ");
      ASSERT_FALSE(saved.empty()) << a.Transcript();
      took.push_back(std::atol(saved.c_str() + 6));
    }
    std::vector<long> sorted = took;
    std::sort(sorted.begin(), sorted.end());
    const long typical = sorted.empty() ? 5000 : sorted[sorted.size() / 2];
    // Into the save just begun, or a little past it.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % (typical * 3 / 2 + 1)));
    a.Kill();
    b.Kill();
    EXPECT_EQ(a.Wait(), 128 + SIGKILL) << a.Transcript();
    EXPECT_EQ(b.Wait(), 128 + SIGKILL) << b.Transcript();
    kills += 2;
    const Project p = ReadProject(home);
    const std::vector<std::string> faults = Faults(p, Moment::Any);
    ASSERT_TRUE(faults.empty()) << "right after the kills:" << Listed(faults) << "\n"
                                << a.Transcript() << b.Transcript();
    if (!p.pending.empty()) ++leftPending;
  }
  for (const std::string& folder : {folderA, folderB}) {
    Worker last(home, {"refresh"}, {}, folder);
    EXPECT_EQ(last.Wait(), 0) << last.Transcript();
    EXPECT_EQ(LeftCopies(folder), std::vector<std::string>{});
  }
  const Project p = ReadProject(home);
  const std::vector<std::string> faults = Faults(p, Moment::Settled);
  EXPECT_TRUE(faults.empty()) << "after the last workstation:" << Listed(faults);
  std::sort(took.begin(), took.end());
  std::cout << kills << " kills of two saving workstations; " << leftPending
            << " rounds left a save pending; a save took "
            << (took.empty() ? 0 : took[took.size() / 2]) << " us; " << p.rows.size()
            << " reports and " << SplitCrLf(p.log).size() << " log lines at the end\n";
  EXPECT_GT(p.rows.size(), static_cast<std::size_t>(kReports)) << "no save got through";
}

}  // namespace
