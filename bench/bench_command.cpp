// bench_command: what starting a report command and saving it cost on a large
// project, against the plain cost of copying the database file and of the
// disk's syncs.
//
//   bench_command [--reports N] [DIR]
//
// The project has 30,000 reports unless N is given; its data set
// (DIR/reports-N/home, made by fixwell-setup and fixwell-gen with a team of
// 12) is made once and reused while it holds its reports; DIR defaults to the
// system's temporary folder/fixwell-bench-view, the data set bench_view uses.
// Everything runs headless with the script driver attached, which answers the
// question boxes the commands show; each figure includes drawing the screen.
// Every operation is repeated and its median printed.
//
// Measured, each from the menu item's handler to the finished screen:
//   a. Modify, Investigate and Resolve started on an unchanged shared
//      database (the refresh finds nothing committed since the copy);
//   b. the same after another process saved one report through the
//      program's save (this program started again with --save-one), so the
//      refresh makes the local copy anew;
//   c. Save of a Modify and of a Resolve on an unchanged database, to the list
//      shown again;
//   d. Save of a Modify after another process saved one report meanwhile, so
//      the save makes the local copy anew.
// The syncs a save makes are counted by running this program under strace
// (--traced, a start and a save of each kind between marker calls), each
// named with its file; a sync of a small file and of a folder are timed in
// the project folder.
//
// Targets: (a) under 5 ms; (b) at most (a) + 1.5 x cp of the database file;
// (c) under 5 ms plus the cost of its syncs; (d) at most (c) + 1.5 x cp.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "list/pr_list.h"
#include "list/problist.h"
#include "platform/forms.h"
#include "platform/script.h"
#include "platform/tablestore.h"
#include "platform/text.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "screens/editwin.h"
#include "screens/pr.h"
#include "setup/config.h"
#include "shell/mainmenu.h"
#include "shell/state.h"

#include "bench_common.h"

namespace {

using namespace bench;

constexpr int kDefaultReports = 30000;
constexpr DataSet kData;  // project BIG, a team of 12: bench_view's data set
constexpr double kStartTargetMs = 5.0;
constexpr double kSaveTargetMs = 5.0;  // plus the save's syncs
constexpr double kCopyFactor = 1.5;
constexpr int kSyncRuns = 41;
constexpr const char* kMarkPrefix = "/fixwell-bench-mark/";

// Reports a command applies to, one per state, from the middle of the list
// on.
struct Reports {
  int any = 0;                // Modify, in the middle of the list
  int near = 0;               // Modify, near the list's start
  std::vector<int> assigned;  // Investigate and Resolve
};

Reports FindReports(int count, std::size_t assignedWanted) {
  Reports r;
  r.any = std::max(1, count / 2);
  r.near = std::min(20, count);
  auto table = store::Table::Open(ProjectDbPath, PrDataTable(), store::Access::ReadOnly);
  table->SetIndex("IdxNumber");
  for (int n = r.any + 1; n <= count && r.assigned.size() < assignedWanted; ++n) {
    if (table->Seek(std::int64_t{n}) && RecordOf(table->Read()).Status == kAssigned) {
      r.assigned.push_back(n);
    }
  }
  if (r.assigned.size() < assignedWanted) {
    throw std::runtime_error("too few Assigned reports left in the second half of the data set");
  }
  return r;
}

// A report another workstation saves: a third of the list away from ours.
int OtherThan(int number, int count) {
  return count < 2 ? number : 1 + (number - 1 + std::max(1, count / 3)) % count;
}

// --- The syncs of a save, counted under strace ---

void Mark(const std::string& name) {
  // A call strace sees by name, to cut the trace into the steps.
  (void)access((kMarkPrefix + name).c_str(), F_OK);
}

// --traced HOME DIR NUMBER OTHER: a Modify started and saved on an unchanged
// database, then another Modify started and saved after another process saved
// report OTHER in between (once before the start, once before the save),
// each step between marks.
int Traced(const stdfs::path& home, const stdfs::path& dir, int number, int other) {
  ResetProgramState();
  ui::ScriptDriver script;
  ui::Attach(script);
  const stdfs::path folder = dir / "traced-workstation";
  stdfs::create_directories(folder);
  stdfs::current_path(folder);
  StartProgram(home, kData);
  OtherWorkstation elsewhere(home, dir);
  ShowInList(number);
  Mark("start-unchanged/begin");
  Start(script, Action::Modify, number);
  Mark("start-unchanged/end");
  ChangeEdit(Action::Modify, 1);
  Mark("save-unchanged/begin");
  Save(script, Action::Modify);
  Mark("save-unchanged/end");
  ShowInList(number);
  elsewhere.Save(other);
  Mark("start-copied/begin");
  Start(script, Action::Modify, number);
  Mark("start-copied/end");
  ChangeEdit(Action::Modify, 2);
  elsewhere.Save(other);
  Mark("save-copied/begin");
  Save(script, Action::Modify);
  Mark("save-copied/end");
  CloseLocalCopy();
  ui::Detach();
  return 0;
}

using Trace = std::map<std::string, std::vector<SyncCall>>;  // by step

// Runs the traced steps under strace and reads back each step's syncs, of
// the program's own process only (another workstation's save runs in a child).
// false when strace could not run (inside another tracer, say).
bool TraceSyncs(const stdfs::path& home, const stdfs::path& dir, int number, int other,
                Trace& trace) {
  const stdfs::path out = dir / "save-syncs.strace";
  const int status = std::system(
      ("strace -f -qq -y -o " + Quoted(out.string()) +
       " -e trace=fsync,fdatasync,sync_file_range,syncfs,sync,msync,access " + Quoted(SelfPath()) +
       " --traced " + Quoted(home.string()) + " " + Quoted(dir.string()) + " " +
       std::to_string(number) + " " + std::to_string(other) + " >/dev/null 2>&1")
          .c_str());
  if (status != 0) {
    stdfs::remove(out);
    return false;
  }
  std::ifstream in(out);
  const std::regex mark(R"re(^(\d+)\s+access\(")re" + std::string(kMarkPrefix) +
                        R"re(([^/]+)/(begin|end)")re");
  const std::regex sync(
      R"re(^(\d+)\s+(fsync|fdatasync|sync_file_range|syncfs|msync|sync)\((\d+<([^>]*)>)?)re");
  std::string line, step, pid;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, mark)) {
      pid = m[1];
      step = m[3] == "begin" ? std::string(m[2]) : "";
      if (!step.empty()) trace[step];
    } else if (!step.empty() && std::regex_search(line, m, sync) && m[1] == pid) {
      SyncCall c{m[2], m[4], false};
      std::error_code ec;
      c.folder = !c.path.empty() && stdfs::is_directory(c.path, ec);
      trace[step].push_back(c);
    }
  }
  stdfs::remove(out);
  return true;
}

// --- The cost of a sync on this disk ---

// --- The measurements ---

struct Figures {
  int reports = 0;
  std::uintmax_t dbBytes = 0;
  double cp = 0;
  std::map<std::string, double> startIdle, startCopied;  // by command
  double saveIdle = 0, saveResolve = 0, saveCopied = 0;
  // Where the time of a save goes: the list's refresh that ends it, by the
  // place of the report in the list, and the save of a report near the start.
  double cancel = 0, listRefresh = 0, listRefreshNear = 0, saveNear = 0;
  SyncCost sync;
  bool traced = false;
  Trace trace;
  std::vector<SyncCall> reasoned;  // when strace is missing
};

// The syncs of a save on an unchanged database, from the code, for a machine
// without strace: SQLite's commit in rollback-journal mode with full syncs
// (the journal twice, its folder once when the journal is made, the
// database), the text file written beside and renamed (the file, the
// folder), the log line.
std::vector<SyncCall> ReasonedSaveSyncs() {
  return {{"fdatasync", "the shared database's journal", false},
          {"fdatasync", "the shared database's journal", false},
          {"fdatasync", "the project folder (the journal made)", true},
          {"fdatasync", "the shared database", false},
          {"fsync", "the report's text file (.PR.tmp)", false},
          {"fsync", "the project folder (the rename)", true},
          {"fdatasync", "transact.log", false}};
}

void MeasureStarts(Figures& f, ui::ScriptDriver& script, OtherWorkstation& elsewhere,
                   const Reports& r) {
  const std::pair<Action, int> commands[] = {{Action::Modify, r.any},
                                             {Action::Investigate, r.assigned[0]},
                                             {Action::Resolve, r.assigned[0]}};
  for (const auto& [action, number] : commands) {
    f.startIdle[NameOf(action)] = Measure(
        21, [&, action = action, number = number] { Start(script, action, number); },
        [number = number] { ShowInList(number); });
  }
  // Another workstation saves a report far from ours before each start.
  for (const auto& [action, number] : commands) {
    if (action == Action::Investigate) continue;
    const int other = OtherThan(number, f.reports);
    f.startCopied[NameOf(action)] = Measure(
        9, [&, action = action, number = number] { Start(script, action, number); },
        [&, number = number] {
          ShowInList(number);
          elsewhere.Save(other);
        });
  }
  ShowInList(r.any);
}

void MeasureSaves(Figures& f, ui::ScriptDriver& script, OtherWorkstation& elsewhere,
                  const Reports& r) {
  int serial = 0;
  f.saveIdle = Measure(
      21, [&] { Save(script, Action::Modify); },
      [&] {
        ShowInList(r.any);
        Start(script, Action::Modify, r.any);
        ChangeEdit(Action::Modify, ++serial);
      });
  // Each Resolve moves a report on: every run takes the next Assigned one.
  std::size_t next = 1;
  f.saveResolve = Measure(
      static_cast<int>(r.assigned.size()) - 1, [&] { Save(script, Action::Resolve); },
      [&] {
        const int number = r.assigned[next++];
        ShowInList(number);
        Start(script, Action::Resolve, number);
        ChangeEdit(Action::Resolve, ++serial);
      });
  const int other = OtherThan(r.any, f.reports);
  f.saveCopied = Measure(
      9, [&] { Save(script, Action::Modify); },
      [&] {
        ShowInList(r.any);
        Start(script, Action::Modify, r.any);
        ChangeEdit(Action::Modify, ++serial);
        elsewhere.Save(other);
      });
  ShowInList(r.any);
}

// The save and Cancel end with the list's refresh, which walks the list to
// the report's place: timed alone in the middle and near the start.
void MeasureListRefresh(Figures& f, ui::ScriptDriver& script, const Reports& r) {
  f.cancel = Measure(
      21,
      [] {
        frmMainMenu.menuCancel.onClick();
        ui::Refresh();
      },
      [&] {
        ShowInList(r.any);
        Start(script, Action::Modify, r.any);
      });
  f.listRefresh = Measure(
      21,
      [] {
        RefreshProblemList();
        ui::Refresh();
      },
      [&] { ShowInList(r.any); });
  f.listRefreshNear = Measure(
      21,
      [] {
        RefreshProblemList();
        ui::Refresh();
      },
      [&] { ShowInList(r.near); });
  int serial = 1000;
  f.saveNear = Measure(
      21, [&] { Save(script, Action::Modify); },
      [&] {
        ShowInList(r.near);
        Start(script, Action::Modify, r.near);
        ChangeEdit(Action::Modify, ++serial);
      });
  ShowInList(r.any);
}

Figures MeasureProject(const stdfs::path& dir, int n) {
  const stdfs::path home = PrepareHome(ReportsHome(dir, n), n, kData);
  Figures f;
  f.reports = n;
  const std::string db = DatabaseOf(home, kData);
  f.dbBytes = stdfs::file_size(db);
  f.cp = CopyMs(db, dir);
  f.sync = MeasureSyncs(ProjectDir(home, kData), kSyncRuns);

  ResetProgramState();
  ui::ScriptDriver script;
  ui::Attach(script);
  // The local copy lands in the current folder, as the program's does.
  stdfs::current_path(dir);
  StartProgram(home, kData);
  const Reports reports = FindReports(n, 10);
  OtherWorkstation elsewhere(home, dir);
  MeasureStarts(f, script, elsewhere, reports);
  MeasureSaves(f, script, elsewhere, reports);
  MeasureListRefresh(f, script, reports);
  CloseLocalCopy();
  ui::Detach();

  f.traced = HaveStrace() && TraceSyncs(home, dir, reports.any, OtherThan(reports.any, n), f.trace);
  if (!f.traced) f.reasoned = ReasonedSaveSyncs();
  return f;
}

void Row(const std::string& label, const std::string& cell) {
  std::cout << Padded(label, 52) << cell << "\n";
}

// The calls of a step, counted by kind and file: "2 x fsync BIG.MDB-journal".
void PrintCalls(const std::string& title, const std::vector<SyncCall>& calls) {
  std::map<std::string, int> counts;
  for (const SyncCall& c : calls) {
    const std::string name = stdfs::path(c.path).filename().string();
    counts[c.call + " " + (name.empty() ? c.path : name) + (c.folder ? " (folder)" : "")]++;
  }
  std::cout << "  " << title << ": " << calls.size() << " sync calls\n";
  for (const auto& [what, count] : counts) {
    std::cout << "    " << count << " x " << what << "\n";
  }
}

void Print(const Figures& f) {
  std::cout << "\nStarting a command and saving it, " << f.reports
            << " reports: medians in ms, each against its target\n\n";
  Row("cp of the database file (" + std::to_string(f.dbBytes / 1024) + " KiB)", Fixed(f.cp));
  Row("append of 80 bytes + fdatasync, project folder", Fixed(f.sync.file));
  Row("write of 10 bytes + fsync, project folder", Fixed(f.sync.fsync));
  Row("fsync of the project folder after a rename", Fixed(f.sync.folder));

  std::cout << "\nSyncs, "
            << (f.traced ? "counted with strace -f -y (this program's process)"
                         : "strace missing or refused: reasoned from the code")
            << "\n";
  std::vector<SyncCall> saveSyncs, copiedSyncs;
  if (f.traced) {
    const auto get = [&](const char* step) {
      auto it = f.trace.find(step);
      return it == f.trace.end() ? std::vector<SyncCall>{} : it->second;
    };
    PrintCalls("Modify started, database unchanged", get("start-unchanged"));
    PrintCalls("Modify started after another save", get("start-copied"));
    saveSyncs = get("save-unchanged");
    copiedSyncs = get("save-copied");
    PrintCalls("Save, database unchanged", saveSyncs);
    PrintCalls("Save after another save", copiedSyncs);
  } else {
    saveSyncs = copiedSyncs = f.reasoned;
    PrintCalls("Save", saveSyncs);
  }
  const double syncMs = CostOf(saveSyncs, f.sync);

  std::cout << "\n(a) started on an unchanged database, menu item to edit on screen\n";
  for (const auto& [name, ms] : f.startIdle) Row("  " + name, Cell(ms, kStartTargetMs, true));
  std::cout << "(b) started after another process saved one report: (a) + 1.5 x cp\n";
  for (const auto& [name, ms] : f.startCopied) {
    Row("  " + name, Cell(ms, f.startIdle.at(name) + kCopyFactor * f.cp));
  }
  std::cout << "(c) Save on an unchanged database, to the list shown: 5 + its syncs ("
            << saveSyncs.size() << " syncs, " << Fixed(syncMs) << " ms)\n";
  Row("  Save of a Modify", Cell(f.saveIdle, kSaveTargetMs + syncMs, true));
  Row("  Save of a Resolve", Cell(f.saveResolve, kSaveTargetMs + syncMs, true));
  std::cout << "(d) Save after another process saved one report: (c) + 1.5 x cp\n";
  Row("  Save of a Modify", Cell(f.saveCopied, f.saveIdle + kCopyFactor * f.cp));
  std::cout << "\nWhere a save's time goes: the list's refresh that ends it (and Cancel)\n";
  Row("  Cancel of a Modify, report " + std::to_string(f.reports / 2), Fixed(f.cancel));
  Row("  list refresh alone, report " + std::to_string(f.reports / 2), Fixed(f.listRefresh));
  Row("  list refresh alone, report " + std::to_string(std::min(20, f.reports)),
      Fixed(f.listRefreshNear));
  Row("  Save of a Modify, report " + std::to_string(std::min(20, f.reports)),
      Cell(f.saveNear, kSaveTargetMs + syncMs, true));
}

int Usage(int status) {
  std::cout << "Usage: bench_command [--reports N] [DIR]\n"
               "Measures starting Modify, Investigate and Resolve and saving them on a\n"
               "generated project of N reports (1 to 32767; default 30000) kept in DIR\n"
               "(default: the temporary folder's fixwell-bench-view, shared with bench_view).\n";
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--save-one") {
    return Guarded("bench_command --save-one",
                   [&] { return SaveOne(argv[2], std::atoi(argv[3]), argv[4], kData); });
  }
  if (argc == 6 && std::string(argv[1]) == "--traced") {
    return Guarded("bench_command --traced", [&] {
      return Traced(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
    });
  }
  // The folder of bench_view, whose data set this is.
  return Main(argc, argv, "bench_command", "fixwell-bench-view", Usage,
              [](const stdfs::path& dir, std::optional<int> reports) {
                Print(MeasureProject(dir, reports.value_or(kDefaultReports)));
              });
}
