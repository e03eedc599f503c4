// What the benchmarks share: medians of timed runs, the bytes the process
// reads, the shell commands they compare against, the generated data sets
// they measure (made once by fixwell-setup and fixwell-gen and reused while
// they hold their reports; on a server home too), the program driven through
// its menus as a user drives it, another workstation's save in a process of
// its own, workstations saving at once, the figures printed against their
// targets, and the command line [--reports N] [DIR].
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "list/pr_list.h"
#include "list/problist.h"
#include "platform/forms.h"
#include "platform/script.h"
#include "platform/tablestore.h"
#include "platform/text.h"
#include "records/constant.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "screens/editwin.h"
#include "screens/pr.h"
#include "setup/config.h"
#include "shell/mainmenu.h"
#include "shell/state.h"

namespace bench {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

// --- Timing ---

inline double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The middle figure (the upper of the two middle ones); 0 for none.
inline double Median(std::vector<double> ms) {
  if (ms.empty()) return 0;
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// The median of runs of body, after prepare (untimed) each time.
inline double Measure(int runs, const std::function<void()>& body,
                      const std::function<void()>& prepare = nullptr) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    if (prepare) prepare();
    const auto start = Clock::now();
    body();
    ms.push_back(Ms(Clock::now() - start));
  }
  return Median(std::move(ms));
}

// --- The process's reads ---

// What this process has read so far, from /proc/self/io: rchar counts every
// read call, those the system's cache served too; readBytes what was fetched
// from the disk. Both 0 where the file is missing.
struct ReadCounters {
  std::uint64_t rchar = 0, readBytes = 0;
};

inline ReadCounters ReadSoFar() {
  ReadCounters c;
  std::ifstream in("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (in >> key >> value) {
    if (key == "rchar:") c.rchar = value;
    if (key == "read_bytes:") c.readBytes = value;
  }
  return c;
}

// What body reads, less the read of the counters themselves (the smallest
// of a few reads with nothing between).
inline ReadCounters ReadsOf(const std::function<void()>& body) {
  static const std::uint64_t own = [] {
    std::uint64_t least = UINT64_MAX;
    for (int i = 0; i < 5; ++i) {
      const ReadCounters before = ReadSoFar();
      least = std::min(least, ReadSoFar().rchar - before.rchar);
    }
    return least;
  }();
  const ReadCounters before = ReadSoFar();
  body();
  const ReadCounters after = ReadSoFar();
  const std::uint64_t rchar = after.rchar - before.rchar;
  return {rchar > own ? rchar - own : 0, after.readBytes - before.readBytes};
}

// --- Shell commands ---

// s as one word of the shell, whatever it holds.
inline std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs a command; a status other than 0 throws, naming the command.
inline void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    throw std::runtime_error("this command failed: " + command);
  }
}

// --- Generated data sets ---

// What a data set holds: one user with every privilege and one project of
// generated reports, worked on by a team.
struct DataSet {
  const char* project = "BIG";
  const char* user = "bench";
  const char* password = "benchmark";  // a password has at least 8 characters
  int team = 12;
  std::optional<int> textBytes;  // of each text; none: fixwell-gen's own size
  // fixwell-gen's choices and day: with a day given, the same reports in
  // every home made from the set, whenever it is made.
  int seed = 1;
  const char* today = nullptr;  // YYYY-MM-DD; none: the clock's day
};

inline stdfs::path ProjectDir(const stdfs::path& home, const DataSet& set) {
  return home / set.project;
}

inline std::string DatabaseOf(const stdfs::path& home, const DataSet& set) {
  return (ProjectDir(home, set) / (std::string(set.project) + ".MDB")).string();
}

// The reports in a project database; -1 when it is missing or no database.
inline long ReportsIn(const std::string& db) {
  if (!store::IsDatabase(db)) return -1;
  return store::Table::Open(db, PrDataTable(), store::Access::ReadOnly)->RecordCount();
}

// The usual place of the data set of n reports in the folder DIR.
inline stdfs::path ReportsHome(const stdfs::path& dir, int n) {
  return dir / ("reports-" + std::to_string(n)) / "home";
}

// Fills an empty home (a folder or a server URI) with the data set of n
// reports, by the program's own tools.
inline void MakeDataSet(const std::string& home, int n, const DataSet& set) {
  const std::string tools = FIXWELL_TOOLS_DIR;
  Shell("printf '%s\\n' " + Quoted(set.password) + " | " + Quoted(tools + "/fixwell-setup") +
        " --home " + Quoted(home) + " --user " + Quoted(set.user) + " --password-stdin --project " +
        Quoted(set.project) + " >/dev/null");
  Shell(Quoted(tools + "/fixwell-gen") + " --home " + Quoted(home) + " --project " +
        Quoted(set.project) + " --reports " + std::to_string(n) + " --team " +
        std::to_string(set.team) +
        (set.textBytes ? " --text-bytes " + std::to_string(*set.textBytes) : "") + " --seed " +
        std::to_string(set.seed) + (set.today ? std::string(" --today ") + set.today : "") +
        " >/dev/null");
}

// Makes the data set of n reports in home unless a complete one is there
// (its setup database and a project of exactly n reports); returns home.
inline stdfs::path PrepareHome(const stdfs::path& home, int n, const DataSet& set) {
  if (stdfs::exists(home / "FXWL.MDB") && ReportsIn(DatabaseOf(home, set)) == n) return home;
  std::cout << "Making " << n << " reports in " << home.string() << " ..." << std::endl;
  stdfs::remove_all(home);
  stdfs::create_directories(home);
  MakeDataSet(home.string(), n, set);
  return home;
}

// The same on a server home, given by its URI: a complete data set is kept,
// an empty database filled; a database holding anything else is left alone
// and refused, as it cannot be emptied the way a folder is.
inline void PrepareServerHome(const std::string& uri, int n, const DataSet& set) {
  const std::string home = HomeDirFrom(uri);  // registers the home with the store
  const std::string setup = home + "/FXWL.MDB";
  if (store::IsDatabase(setup)) {
    if (ReportsIn(home + "/" + set.project + "/" + set.project + ".MDB") == n) return;
    throw std::runtime_error("the server home " + home + " holds another data set than " +
                             std::to_string(n) + " reports; give an empty database");
  }
  std::cout << "Making " << n << " reports in " << home << " ..." << std::endl;
  MakeDataSet(uri, n, set);
}

// The median of runs of cp of the database file, to DIR/cp-copy.tmp.
inline double CopyMs(const std::string& db, const stdfs::path& dir, int runs = 9) {
  const std::string copy = (dir / "cp-copy.tmp").string();
  const double ms = Measure(runs, [&] { Shell("cp " + Quoted(db) + " " + Quoted(copy)); });
  stdfs::remove(copy);
  return ms;
}

// The median of runs of the sqlite3 tool reading all rows of the reports.
inline double ReadAllRowsMs(const std::string& db, int runs) {
  return Measure(runs,
                 [&] { Shell("sqlite3 " + Quoted(db) + " 'SELECT * FROM PR_Data' >/dev/null"); });
}

// The signed-on state of the program on the data set, its project current.
inline void SignOn(const stdfs::path& home, const DataSet& set) {
  SetHome(home.string());
  CurrentUser = set.user;
  SetCurrentProject(set.project);
}

// --- The program driven as a user drives it ---

// The program as after its start-up: signed on, the project's lists and
// options read, the main window and the problem list shown on a fresh local
// copy made in the current folder.
inline void StartProgram(const stdfs::path& home, const DataSet& set) {
  SignOn(home, set);
  if (!ReadUserRow(CurrentUser, UserRecord)) {
    throw std::runtime_error("the data set has no user " + CurrentUser);
  }
  UserRecord.PwHash.clear();
  ReadPriorities();
  ReadProblemTypes();
  ReadDetectMethods();
  ReadWorkflowOptions();
  OnViewRequested = ShowReport;
  ui::SetMainWindow(frmMainMenu);
  ui::Show(frmMainMenu);
  EnterListMode();
  OpenProblemList();
  ui::Refresh();
}

inline bool Editing() {
  return frmMainMenu.menuSave.visible && frmProbRpt.Visible();
}

// The list shows report `number` as its current line (the list is in number
// order with every report selected, so its position is its number).
inline void ShowInList(int number) {
  if (Editing()) frmMainMenu.menuCancel.onClick();
  ListPosition top = number - kListRows / 2;
  ListPosition target = number;
  ShowListPage(top, target);
  ui::Refresh();
  if (ProblemRecord.Number != number) {
    throw std::runtime_error("the list does not show report " + std::to_string(number) +
                             " at its position but report " + std::to_string(ProblemRecord.Number) +
                             "; is it in number order with every report?");
  }
}

// The step a command works on is somebody else's: it asks first, and the
// script answers Yes.
inline void AnswerStepQuestion(ui::ScriptDriver& script, Action action) {
  const bool investigate = action == Action::Investigate;
  if (action != Action::Investigate && action != Action::Resolve) return;
  const std::string& person = investigate ? ProblemRecord.Investigator : ProblemRecord.Resolver;
  if (text::CollateEqual(text::TrimRight(person), CurrentUser)) return;
  script.ExpectBox(std::string(investigate ? "Investigation" : "Resolution") +
                       " of this PR is not assigned\r\nto you (" + CurrentUser +
                       ").\r\n\r\nDo you want to continue?",
                   ui::Answer::Yes);
}

inline ui::MenuItem& ItemOf(Action action) {
  switch (action) {
    case Action::Investigate:
      return frmMainMenu.menuInvestigate;
    case Action::Resolve:
      return frmMainMenu.menuResolve;
    default:
      return frmMainMenu.menuModify;
  }
}

inline const char* NameOf(Action action) {
  switch (action) {
    case Action::Investigate:
      return "Investigate";
    case Action::Resolve:
      return "Resolve";
    default:
      return "Modify";
  }
}

// The command's menu item picked over the list, to the edit on the screen.
inline void Start(ui::ScriptDriver& script, Action action, int number) {
  AnswerStepQuestion(script, action);
  ItemOf(action).onClick();
  ui::Refresh();
  if (!Editing() || ProblemRecord.Number != number || !script.Done()) {
    throw std::runtime_error(std::string(NameOf(action)) + " did not start on report " +
                             std::to_string(number));
  }
}

// What the edit changes before it is saved: the title of a Modify, the
// resolution of a Resolve.
inline void ChangeEdit(Action action, int serial) {
  if (action == Action::Resolve) {
    frmEditWin.txtInfo.SetText("Resolved by the benchmark, run " + std::to_string(serial) + ".");
  } else {
    frmProbRpt.txtTitle.SetText("Modified by the benchmark " + std::to_string(serial));
  }
  ui::Refresh();
}

// Save from the edit to the list shown again.
inline void Save(ui::ScriptDriver& script, Action action) {
  const std::int16_t whenToClose = WorkflowOptions.WhenToClose;
  if (action == Action::Resolve && whenToClose == kCloseWhenResolved) {
    script.ExpectBox("Do you want to close the PR?", ui::Answer::No);
  }
  frmMainMenu.menuSave.onClick();
  ui::Refresh();
  if (Editing() || !frmProbList.Visible() || !script.Done()) {
    throw std::runtime_error(std::string("the save of ") + NameOf(action) + " did not complete");
  }
}

// View of the list's current report, timed from the list (each run goes
// back to it untimed), then Next stepping on through the list from the view,
// as the user reads report after report; ends in the list.
struct ViewTimes {
  double view = 0, next = 0;
};
inline ViewTimes MeasureViewAndNext(int viewRuns, int nextRuns) {
  ViewTimes t;
  t.view = Measure(
      viewRuns,
      [] {
        frmMainMenu.menuView.onClick();
        ui::Refresh();
      },
      [] {
        ReturnToList();
        ui::Refresh();
      });
  t.next = Measure(nextRuns, [] {
    frmMainMenu.menuNext.onClick();
    ui::Refresh();
  });
  ReturnToList();
  ui::Refresh();
  return t;
}

// --- Another workstation ---

inline std::string SelfPath() {
  return stdfs::read_symlink("/proc/self/exe").string();
}

// This program started again with args in folder, as a workstation of home
// signed on as the data set's user to its project, its standard output
// thrown away; the time from its start to its end. Throws when it fails.
inline double RunSelfMs(const std::string& folder, const std::string& home, const DataSet& set,
                        const std::vector<std::string>& args) {
  const std::string self = SelfPath();
  std::cout << std::flush;
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("FXWL_HOME", home.c_str(), 1);
    setenv("FXWL_USER", set.user, 1);
    setenv("FXWL_PROJECT", set.project, 1);
    const int null = open("/dev/null", O_WRONLY);
    if (chdir(folder.c_str()) != 0 || null < 0 || dup2(null, 1) < 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(self.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(self.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms = Ms(Clock::now() - start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(self + " " + (args.empty() ? "" : args[0]) + " failed on " + home +
                             " with status " + std::to_string(WEXITSTATUS(status)));
  }
  return ms;
}

// The work of --save-one HOME NUMBER TITLE: another workstation's Modify of
// one report, saved as the program saves it (the row, the text file, its
// own local copy made anew), run in a folder of its own. Status 0 when
// saved.
inline int SaveOne(const std::string& home, int number, const std::string& title,
                   const DataSet& set) {
  ResetProgramState();
  ui::ScriptDriver script;
  ui::Attach(script);
  SignOn(home, set);
  {
    auto table = store::Table::Open(ProjectDbPath, PrDataTable(), store::Access::ReadOnly);
    table->SetIndex("IdxNumber");
    if (!table->Seek(std::int64_t{number})) return 1;
    ProblemRecord = RecordOf(table->Read());
  }
  ReadReportTexts();
  ProblemRecord.Title = title;
  CurrentAction = Action::Modify;
  ForgetSaveProgress();
  const bool saved = WriteReport();
  ReleaseReportLock();
  CloseLocalCopy();
  ui::Detach();
  return saved ? 0 : 1;
}

// Another workstation saves report `number` (its title changed to "Saved
// elsewhere 1", 2, ... in turn) by running this program with --save-one in
// DIR/other-workstation.
class OtherWorkstation {
 public:
  OtherWorkstation(stdfs::path home, const stdfs::path& dir)
      : home_(std::move(home)), dir_(dir / "other-workstation") {
    stdfs::create_directories(dir_);
  }
  void Save(int number) {
    Shell("cd " + Quoted(dir_.string()) + " && " + Quoted(SelfPath()) + " --save-one " +
          Quoted(home_.string()) + " " + std::to_string(number) + " " +
          Quoted("Saved elsewhere " + std::to_string(++serial_)));
  }

 private:
  stdfs::path home_, dir_;
  int serial_ = 0;
};

// --- Workstations saving at once ---

// What one workstation of SavesAtOnce made: its saves, the time from the
// start to the end of the last, and the median save.
struct SaveRun {
  int saves = 0;
  double ms = 0, medianMs = 0;
};

// The start of a Modify of report `number` with its title changed: the
// refresh, the report's lock, its texts read.
inline void BeginModify(int number, const std::string& title) {
  ProblemRecord.Number = static_cast<std::int16_t>(number);
  if (!RefreshLocalDatabase() || !LockReport()) {
    throw std::runtime_error("report " + std::to_string(number) + " could not be taken to edit");
  }
  ReadReportTexts();
  ProblemRecord.Title = title;
  CurrentAction = Action::Modify;
  ForgetSaveProgress();
}

// One more save of this workstation, as the program makes it: report
// `number` taken to edit (the refresh, its lock, its texts), its title
// changed, WriteReport, and the list shown again. (The list is not walked to
// the report: with others saving meanwhile, its page may be of an older
// state.)
inline void SaveOneMore(int number, const std::string& title) {
  BeginModify(number, title);
  const bool saved = WriteReport();
  ReleaseReportLock();
  if (!saved) throw std::runtime_error("report " + std::to_string(number) + " was not saved");
  ReturnToList();
  ui::Refresh();
}

// The work of --save-loop HOME FOLDER INDEX WORKERS SECONDS: a workstation
// started in FOLDER as the program starts, "ready" on its standard output;
// after a line on its standard input it saves a Modify after another for
// SECONDS (SaveOneMore), of reports INDEX + 1,
// INDEX + 1 + WORKERS, ... in turn (so no two workstations want one report's
// lock), then prints "saved SAVES MS MEDIAN_MS". Status 0 when it ran.
inline int SaveLoop(const std::string& home, const stdfs::path& folder, int index, int workers,
                    double seconds, const DataSet& set) {
  ResetProgramState();
  ui::ScriptDriver script;
  ui::Attach(script);
  stdfs::create_directories(folder);
  stdfs::current_path(folder);
  StartProgram(home, set);
  const int reports = SelectedCount;
  std::cout << "ready" << std::endl;
  std::string line;
  if (!std::getline(std::cin, line)) return 1;
  std::vector<double> each;
  const Clock::time_point start = Clock::now();
  const Clock::time_point end =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  int number = 1 + index % std::max(1, reports);
  while (Clock::now() < end) {
    const Clock::time_point one = Clock::now();
    SaveOneMore(number, "Saved at once " + std::to_string(each.size() + 1));
    each.push_back(Ms(Clock::now() - one));
    number += workers;
    if (number > reports) number = 1 + index % std::max(1, reports);
  }
  const double ms = Ms(Clock::now() - start);
  const std::size_t saves = each.size();
  std::cout << "saved " << saves << " " << ms << " " << Median(std::move(each)) << std::endl;
  CloseLocalCopy();
  ui::Detach();
  return 0;
}

// What `workers` workstations saving at once made, each a process of this
// program run with --save-loop in DIR/saver-K: their saves per second
// together, and the median of their median saves.
struct SaveRate {
  int workers = 0, saves = 0;
  double seconds = 0, perSecond = 0, medianMs = 0;
};

inline SaveRate SavesAtOnce(const std::string& home, const stdfs::path& dir, int workers,
                            double seconds) {
  struct Worker {
    pid_t pid = -1;
    FILE* in = nullptr;   // the worker's standard output
    FILE* out = nullptr;  // its standard input
  };
  std::vector<Worker> all;
  const std::string self = SelfPath();
  for (int k = 0; k < workers; ++k) {
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
      throw std::runtime_error("no pipe");
    std::cout << std::flush;
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot start a workstation");
    if (pid == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      close(toChild[0]);
      close(toChild[1]);
      close(fromChild[0]);
      close(fromChild[1]);
      const std::string folder = (dir / ("saver-" + std::to_string(k))).string();
      const std::string index = std::to_string(k), count = std::to_string(workers),
                        span = std::to_string(seconds);
      execl(self.c_str(), self.c_str(), "--save-loop", home.c_str(), folder.c_str(), index.c_str(),
            count.c_str(), span.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    all.push_back({pid, fdopen(fromChild[0], "r"), fdopen(toChild[1], "w")});
  }
  const auto readLine = [](FILE* f) {
    std::string line;
    for (int c = std::fgetc(f); c != EOF && c != '\n'; c = std::fgetc(f)) {
      line += static_cast<char>(c);
    }
    return line;
  };
  bool ok = true;
  for (Worker& w : all) ok = readLine(w.in) == "ready" && ok;
  for (Worker& w : all) {
    std::fputs(ok ? "go\n" : "", w.out);
    std::fclose(w.out);  // a workstation not ready, or not told to go, ends
  }
  SaveRate rate;
  rate.workers = workers;
  std::vector<double> medians;
  for (Worker& w : all) {
    SaveRun run;
    const std::string line = readLine(w.in);
    ok = std::sscanf(line.c_str(), "saved %d %lf %lf", &run.saves, &run.ms, &run.medianMs) == 3 &&
         ok;
    std::fclose(w.in);
    int status = 0;
    waitpid(w.pid, &status, 0);
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    rate.saves += run.saves;
    rate.seconds = std::max(rate.seconds, run.ms / 1000);
    medians.push_back(run.medianMs);
  }
  if (!ok) throw std::runtime_error("a saving workstation failed on " + home);
  rate.perSecond = rate.seconds > 0 ? rate.saves / rate.seconds : 0;
  rate.medianMs = Median(std::move(medians));
  return rate;
}

// --- Figures ---

inline std::string Fixed(double v, int decimals = 3) {
  char s[32];
  std::snprintf(s, sizeof s, "%.*f", decimals, v);
  return s;
}

// s filled with blanks to width; a longer s stays whole.
inline std::string Padded(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// A figure and the target it is held to: "12.345 <= 25.000 ok", or with
// strict "12.345 < 25.000 ok"; OVER for a target missed.
inline std::string Cell(double ms, double target, bool strict = false) {
  const bool met = strict ? ms < target : ms <= target;
  return Fixed(ms) + (strict ? " < " : " <= ") + Fixed(target) + (met ? " ok" : " OVER");
}

// --- The command line ---

// [--reports N] [DIR] as a bench takes them.
struct Arguments {
  std::optional<int> reports;  // N, from 1 to kMaxReports
  std::string dir;             // DIR; empty for the bench's own folder
  std::optional<int> usage;    // the usage is printed and this status returned
};

// Reads the arguments; --help asks for the usage with status 0, anything
// else it does not take with status 2.
inline Arguments ParseArguments(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      args.usage = 0;
      return args;
    }
    if (arg == "--reports" && i + 1 < argc) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || n < 1 || n > kMaxReports) {
        args.usage = 2;
        return args;
      }
      args.reports = static_cast<int>(n);
    } else if (!arg.empty() && arg[0] != '-' && args.dir.empty()) {
      args.dir = arg;
    } else {
      args.usage = 2;
      return args;
    }
  }
  return args;
}

// The folder the data sets are kept in, made: dir, or the temporary
// folder's `name` when dir is empty; absolute, as the benches move the
// current folder into it.
inline stdfs::path DataFolder(const std::string& dir, const char* name) {
  const stdfs::path folder =
      stdfs::absolute(dir.empty() ? stdfs::temp_directory_path() / name : stdfs::path(dir));
  stdfs::create_directories(folder);
  return folder;
}

// Runs a bench's work and returns its status; a failure, or the program
// ended under it, prints "NAME: ..." on standard error and returns 1.
inline int Guarded(const std::string& name, const std::function<int()>& work) {
  try {
    return work();
  } catch (const std::exception& e) {
    std::cerr << name << ": " << e.what() << "\n";
  } catch (const ui::ProgramEnd& end) {
    std::cerr << name << ": the program ended (status " << end.status << ")\n";
  }
  return 1;
}

// The main of a bench measuring in one data folder: the arguments read (the
// usage printed for --help or arguments it does not take, and its status
// returned), the folder made, then work given the folder and N, if given;
// status 0 when the work ends, 1 after its failure.
inline int Main(int argc, char** argv, const char* name, const char* folder, int (*usage)(int),
                const std::function<void(const stdfs::path&, std::optional<int>)>& work) {
  const Arguments args = ParseArguments(argc, argv);
  if (args.usage) return usage(*args.usage);
  return Guarded(name, [&] {
    work(DataFolder(args.dir, folder), args.reports);
    return 0;
  });
}

// --- The syncs a save makes, and what a sync costs on this disk ---

// One sync call of a step, with the file it synced.
struct SyncCall {
  std::string call, path;
  bool folder = false;
};

inline bool HaveStrace() {
  return std::system("command -v strace >/dev/null 2>&1") == 0;
}

struct SyncCost {
  double file = 0;    // a small append and fdatasync
  double fsync = 0;   // a small write and fsync
  double folder = 0;  // fsync of the folder after a rename in it
};

// The median cost of each kind of sync in a folder, over runs of each.
inline SyncCost MeasureSyncs(const stdfs::path& folder, int runs = 41) {
  SyncCost cost;
  const std::string path = (folder / "bench-sync.tmp").string();
  const std::string renamed = (folder / "bench-sync2.tmp").string();
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || dir < 0) throw std::runtime_error("cannot open files in " + folder.string());
  const std::string line(80, 'x');
  std::vector<double> file, full, dirs;
  for (int i = 0; i < runs; ++i) {
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
    auto start = Clock::now();
    (void)fdatasync(fd);
    file.push_back(Ms(Clock::now() - start));
    if (pwrite(fd, line.data(), 10, 0) != 10) break;
    start = Clock::now();
    (void)fsync(fd);
    full.push_back(Ms(Clock::now() - start));
    std::rename(i % 2 == 0 ? path.c_str() : renamed.c_str(),
                i % 2 == 0 ? renamed.c_str() : path.c_str());
    start = Clock::now();
    (void)fsync(dir);
    dirs.push_back(Ms(Clock::now() - start));
  }
  close(fd);
  close(dir);
  stdfs::remove(path);
  stdfs::remove(renamed);
  cost.file = Median(file);
  cost.fsync = Median(full);
  cost.folder = Median(dirs);
  return cost;
}

// What a list of sync calls costs at the measured prices.
inline double CostOf(const std::vector<SyncCall>& calls, const SyncCost& cost) {
  double ms = 0;
  for (const SyncCall& c : calls) {
    ms += c.folder ? cost.folder : c.call == "fdatasync" ? cost.file : cost.fsync;
  }
  return ms;
}

}  // namespace bench
