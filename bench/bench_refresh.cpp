// bench_refresh: what the refresh before a command reads and costs on a large
// project once another workstation has saved reports, against the whole copy
// it takes after a writer that keeps no change rows; and what a save costs
// against its syncs.
//
//   bench_refresh [--reports N] [DIR]
//
// The project has 30,000 reports unless N is given; its data set
// (DIR/reports-N/home, made by fixwell-setup and fixwell-gen with a team of
// 12) is made once and reused while it holds its reports; DIR defaults to the
// system's temporary folder/fixwell-bench-refresh, a folder of its own, as
// every run saves some two thousand reports in it. Everything runs headless
// with the script driver attached.
//
// Measured, each over several rounds, medians printed:
//   this workstation's refresh (RefreshLocalDatabase) after another
//   workstation saved k = 1, 10 and 100 reports spread over the project
//   (this program started again with --save, which saves them as the
//   program does: the refresh, the report's lock, WriteReport of a Modify);
//   with nothing changed; and after a writer that keeps no change rows (the
//   sqlite3 tool), after which the copy is made whole;
//   of each, the bytes the process read (rchar of /proc/self/io: every read
//   call, those the system's cache served too), those it read from the disk
//   (read_bytes, with the shared database's pages dropped from the system's
//   cache before the refresh, as a workstation that reads it over the network
//   finds them), and the time (with the cache as it is);
//   the save of a Modify (WriteReport, to the local copy brought up to date)
//   in this workstation, and its syncs, counted by running saves in a child
//   under strace (-f -y, between marker calls) and timed one by one on this
//   disk; cp of the database file.
// Where the reads go: a refresh after k saves, run again under strace (-f
// -y, with --traced-refresh, between marker calls), its page reads, short
// reads and lock calls told by file (the shared database, the local copy).
//
// Targets: a refresh after k saves reads at most 64 KiB + 16 KiB x k and
// takes under 2 ms + 0.1 ms x k; a save takes under 5 ms plus its syncs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <stdexcept>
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
#include "shell/mainmenu.h"
#include "shell/state.h"

#include "bench_common.h"

namespace {

using namespace bench;

constexpr int kDefaultReports = 30000;
constexpr DataSet kData;  // project BIG, a team of 12
constexpr int kSavedCounts[] = {1, 10, 100};
constexpr double kReadBaseKiB = 64, kReadPerReportKiB = 16;
constexpr double kTimeBaseMs = 2, kTimePerReportMs = 0.1;
constexpr double kSaveTargetMs = 5;  // plus the save's syncs
constexpr int kRefreshRounds = 9;
constexpr int kSaveRounds = 21;
constexpr int kSyncRuns = 41;
constexpr int kTracedSaves = 3;
constexpr const char* kMarkPrefix = "/fixwell-bench-mark/";

// --- A workstation's save, as a command makes it ---

// The save of the Modify begun, its lock kept until EndModify.
void SaveModify() {
  if (!WriteReport()) {
    throw std::runtime_error("report " + std::to_string(ProblemRecord.Number) + " was not saved");
  }
}

void EndModify() {
  ReleaseReportLock();
}

// A workstation of this process in `folder` on the data set, as after its
// start: the main window and the problem list shown on a fresh local copy
// made there, the current report the one in the middle of the list.
void StartWorkstation(const stdfs::path& home, const stdfs::path& folder) {
  stdfs::create_directories(folder);
  stdfs::current_path(folder);
  SignOn(home, kData);
  ui::SetMainWindow(frmMainMenu);
  ui::Show(frmMainMenu);
  EnterListMode();
  OpenProblemList();
  ListPosition middle = std::max(1, SelectedCount / 2);
  MoveToPosition(middle);
  ui::Refresh();
}

// --save HOME DIR TITLE NUMBER...: another workstation, in DIR, gives each
// report the title in turn.
int SaveReports(const stdfs::path& home, const stdfs::path& dir, const std::string& title,
                const std::vector<int>& numbers) {
  ResetProgramState();
  ui::ScriptDriver script;
  ui::Attach(script);
  StartWorkstation(home, dir);
  for (const int number : numbers) {
    BeginModify(number, title);
    SaveModify();
    EndModify();
  }
  CloseLocalCopy();
  ui::Detach();
  return 0;
}

// Another workstation, a process of its own in DIR/other-workstation.
class Elsewhere {
 public:
  Elsewhere(stdfs::path home, const stdfs::path& dir)
      : home_(std::move(home)), dir_(dir / "other-workstation") {}
  void Save(const std::string& title, const std::vector<int>& numbers) {
    std::string command = Quoted(SelfPath()) + " --save " + Quoted(home_.string()) + " " +
                          Quoted(dir_.string()) + " " + Quoted(title);
    for (const int number : numbers) command += " " + std::to_string(number);
    Shell(command);
  }

 private:
  stdfs::path home_, dir_;
};

// k reports spread evenly over the project from a place that moves with the
// round, never `mine`.
std::vector<int> SpreadReports(int k, int reports, int round, int mine) {
  std::vector<int> numbers;
  const int stride = std::max(1, reports / k);
  for (int i = 0; i < k && i < reports - 1; ++i) {
    int number = 1 + (round * 997 + k * 31 + i * stride) % reports;
    if (number == mine) number = number % reports + 1;
    numbers.push_back(number);
  }
  return numbers;
}

// --- The syncs of a save, counted under strace ---

void Mark(const std::string& name) {
  // A call strace sees by name, to cut the trace into its steps.
  (void)access((kMarkPrefix + name).c_str(), F_OK);
}

// --traced-save HOME DIR NUMBER: a workstation in DIR saves report NUMBER a
// few times, each WriteReport between marks.
int TracedSaves(const stdfs::path& home, const stdfs::path& dir, int number) {
  ResetProgramState();
  ui::ScriptDriver script;
  ui::Attach(script);
  StartWorkstation(home, dir);
  for (int i = 1; i <= kTracedSaves; ++i) {
    BeginModify(number, "Saved under strace " + std::to_string(i));
    Mark("save" + std::to_string(i) + "/begin");
    SaveModify();
    Mark("save" + std::to_string(i) + "/end");
    EndModify();
  }
  CloseLocalCopy();
  ui::Detach();
  return 0;
}

// The syncs of each traced save in turn, of the saving process only; empty
// when strace is missing or could not run (inside another tracer, say).
std::vector<std::vector<SyncCall>> TraceSaveSyncs(const stdfs::path& home, const stdfs::path& dir,
                                                  int number) {
  std::vector<std::vector<SyncCall>> saves;
  if (!HaveStrace()) return saves;
  const stdfs::path out = dir / "save-syncs.strace";
  const int status =
      std::system(("strace -f -qq -y -o " + Quoted(out.string()) +
                   " -e trace=fsync,fdatasync,sync_file_range,syncfs,sync,msync,access " +
                   Quoted(SelfPath()) + " --traced-save " + Quoted(home.string()) + " " +
                   Quoted((dir / "traced-workstation").string()) + " " + std::to_string(number) +
                   " >/dev/null 2>&1")
                      .c_str());
  if (status != 0) {
    stdfs::remove(out);
    return saves;
  }
  std::ifstream in(out);
  const std::regex mark(R"re(^(\d+)\s+access\(")re" + std::string(kMarkPrefix) +
                        R"re(save\d+/(begin|end)")re");
  const std::regex sync(
      R"re(^(\d+)\s+(fsync|fdatasync|sync_file_range|syncfs|msync|sync)\((\d+<([^>]*)>)?)re");
  std::string line, pid;
  bool inSave = false;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, mark)) {
      pid = m[1];
      inSave = m[2] == "begin";
      if (inSave) saves.emplace_back();
    } else if (inSave && std::regex_search(line, m, sync) && m[1] == pid) {
      SyncCall c{m[2], m[4], false};
      std::error_code ec;
      c.folder = !c.path.empty() && stdfs::is_directory(c.path, ec);
      saves.back().push_back(c);
    }
  }
  stdfs::remove(out);
  return saves;
}

// --- Where a refresh reads, counted under strace ---

// --traced-refresh HOME DIR K ROUNDS: a workstation in DIR/traced-workstation
// refreshes ROUNDS times, each between marks, after another one saved K
// reports; to be run under strace or a profiler.
int TracedRefreshes(const stdfs::path& home, const stdfs::path& dir, int k, int rounds) {
  ResetProgramState();
  ui::ScriptDriver script;
  ui::Attach(script);
  StartWorkstation(home, dir / "traced-workstation");
  const int reports = SelectedCount;  // every report, in number order
  const int mine = ProblemRecord.Number;
  bool found = RefreshLocalDatabase();
  for (int i = 1; i <= rounds && found; ++i) {
    Elsewhere(home, dir).Save("Saved elsewhere, traced " + std::to_string(i),
                              SpreadReports(k, reports, i, mine));
    Mark("refresh" + std::to_string(i) + "/begin");
    found = RefreshLocalDatabase();
    Mark("refresh" + std::to_string(i) + "/end");
  }
  CloseLocalCopy();
  ui::Detach();
  return found ? 0 : 1;
}

// The reads of one file in a traced refresh.
struct FileReads {
  long pageReads = 0;   // of 512 bytes or more: pages of the database
  long shortReads = 0;  // shorter ones: the change counter in the header, mostly
  std::uint64_t bytes = 0;
  long locks = 0;  // lock calls: each transaction takes its locks and lets them go
};

struct RefreshReads {
  FileReads shared, copy, other;
};

// The reads of the second of two refreshes after k reports were saved
// elsewhere, by file, of the refreshing process only; none when strace is
// missing or could not run.
std::optional<RefreshReads> TraceRefreshReads(const stdfs::path& home, const stdfs::path& dir,
                                              int k) {
  if (!HaveStrace()) return std::nullopt;
  const stdfs::path out = dir / "refresh-reads.strace";
  const int status =
      std::system(("strace -f -qq -y -o " + Quoted(out.string()) +
                   " -e trace=read,pread64,readv,preadv,preadv2,fcntl,access " +
                   Quoted(SelfPath()) + " --traced-refresh " + Quoted(home.string()) + " " +
                   Quoted(dir.string()) + " " + std::to_string(k) + " 2 >/dev/null 2>&1")
                      .c_str());
  if (status != 0) {
    stdfs::remove(out);
    return std::nullopt;
  }
  const std::string shared = stdfs::canonical(DatabaseOf(home, kData)).string();
  const std::string copies = stdfs::canonical(dir).string() + "/traced-workstation/";
  std::ifstream in(out);
  const std::regex mark(R"re(^(\d+)\s+access\(")re" + std::string(kMarkPrefix) +
                        R"re(refresh(\d+)/(begin|end)")re");
  const std::regex read(R"re(^(\d+)\s+(p?readv?2?|pread64)\(\d+<([^>]*)>.*=\s+(\d+)$)re");
  const std::regex lock(R"re(^(\d+)\s+fcntl\(\d+<([^>]*)>, F_SETLKW?,)re");
  RefreshReads reads;
  const auto of = [&](const std::string& path) -> FileReads& {
    if (path == shared) return reads.shared;
    return path.starts_with(copies) && path.ends_with(".tmp") ? reads.copy : reads.other;
  };
  std::string line, pid;
  bool inside = false;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, mark)) {
      pid = m[1];
      inside = m[2] == "2" && m[3] == "begin";
    } else if (!inside || !line.starts_with(pid + " ")) {
      continue;
    } else if (std::regex_search(line, m, read)) {
      FileReads& f = of(m[3]);
      const std::uint64_t n = std::stoull(m[4]);
      f.bytes += n;
      ++(n >= 512 ? f.pageReads : f.shortReads);
    } else if (std::regex_search(line, m, lock)) {
      ++of(m[2]).locks;
    }
  }
  stdfs::remove(out);
  return reads;
}

// --- The cost of a sync on this disk ---

// --- The measurements ---

// Drops the file's pages from the system's cache (written ones are on the
// disk already: the saves synced them), so that its next reads go to the
// disk.
void DropFromCache(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  (void)fdatasync(fd);
  (void)posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

// The medians of one kind of refresh or save.
struct Cost {
  double ms = 0;
  double readKiB = 0;         // every read call
  double diskKiB = 0;         // read from the disk, the database out of the cache
  double coldMs = 0;          // the time of those rounds
  int rounds = 0, whole = 0;  // whole: rounds that made the local copy anew
};

// The file of this workstation's local copy; another one once it is made
// anew.
ino_t CopyFile() {
  struct stat st {};
  return stat(LocalCopyPath.c_str(), &st) == 0 ? st.st_ino : 0;
}

struct Round {
  double ms = 0;
  ReadCounters read;
};

// The reads and the time of body, the reading of the counters left out of
// the time.
Round Timed(const std::function<void()>& body) {
  Round r;
  Clock::time_point start, end;
  r.read = ReadsOf([&] {
    start = Clock::now();
    body();
    end = Clock::now();
  });
  r.ms = Ms(end - start);
  return r;
}

// Runs rounds of body, each after prepare(round) and before check (both
// unmeasured), every other one with the database dropped from the cache
// first.
Cost Rounds(int rounds, const std::string& db, const std::function<void(int)>& prepare,
            const std::function<void()>& body, const std::function<void()>& check = nullptr) {
  std::vector<double> ms, kib, disk, coldMs;
  Cost c;
  for (int i = 0; i < 2 * rounds; ++i) {
    prepare(i);
    const bool cold = i % 2 == 1;
    if (cold) DropFromCache(db);
    const ino_t copy = CopyFile();
    const Round r = Timed(body);
    if (cold) {
      disk.push_back(static_cast<double>(r.read.readBytes) / 1024);
      coldMs.push_back(r.ms);
    } else {
      ms.push_back(r.ms);
      kib.push_back(static_cast<double>(r.read.rchar) / 1024);
    }
    if (CopyFile() != copy) ++c.whole;
    if (check) check();
  }
  c.rounds = 2 * rounds;
  c.ms = Median(ms);
  c.readKiB = Median(kib);
  c.diskKiB = Median(disk);
  c.coldMs = Median(coldMs);
  return c;
}

// The refresh before a command, which must find the current report.
void Refresh() {
  if (!RefreshLocalDatabase()) throw std::runtime_error("the refresh lost the current report");
}

// The title of report `number` in this workstation's local copy.
std::string TitleInCopy(int number) {
  auto copy = store::Table::Open(LocalCopyPath, PrDataTable(), store::Access::ReadOnly);
  copy->SetIndex("IdxNumber");
  if (!copy->Seek(std::int64_t{number})) return "";
  return text::TrimRight(RecordOf(copy->Read()).Title);
}

struct Figures {
  int reports = 0;
  std::uintmax_t dbBytes = 0;
  double cp = 0;
  Cost idle, unknownWriter, save;
  std::map<int, Cost> saved;  // by the reports saved elsewhere
  SyncCost sync;
  std::vector<std::vector<SyncCall>> traced;
  std::map<int, RefreshReads> reads;  // by the reports saved elsewhere; empty without strace
};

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
  StartWorkstation(home, dir / "this-workstation");
  const int mine = ProblemRecord.Number;
  Refresh();
  const auto none = [](int) {};
  f.idle = Rounds(kRefreshRounds, db, none, Refresh);

  Elsewhere elsewhere(home, dir);
  for (const int k : kSavedCounts) {
    std::vector<int> numbers;
    std::string title;
    const auto saveElsewhere = [&](int round) {
      numbers = SpreadReports(k, n, round, mine);
      title = "Saved elsewhere, " + std::to_string(k) + " reports, round " + std::to_string(round);
      elsewhere.Save(title, numbers);
    };
    f.saved[k] = Rounds(kRefreshRounds, db, saveElsewhere, Refresh, [&] {
      // The copy holds what was saved elsewhere.
      for (const int number : {numbers.front(), numbers.back()}) {
        if (TitleInCopy(number) != title) {
          throw std::runtime_error("the refresh did not bring report " + std::to_string(number) +
                                   " as saved elsewhere");
        }
      }
    });
  }

  // A tool changes a row: nothing tells what changed.
  const std::string tool =
      "sqlite3 " + Quoted(db) +
      " 'UPDATE PR_Data SET Act_IHours = Act_IHours + 1 WHERE Number = " + std::to_string(mine) +
      "'";
  f.unknownWriter = Rounds(
      kRefreshRounds, db, [&](int) { Shell(tool); }, Refresh);

  f.save = Rounds(
      kSaveRounds, db,
      [&](int round) {
        EndModify();
        BeginModify(mine, "Saved here, round " + std::to_string(round));
      },
      SaveModify);
  EndModify();
  CloseLocalCopy();
  ui::Detach();
  f.traced = TraceSaveSyncs(home, dir, mine);
  for (const int k : kSavedCounts) {
    if (auto reads = TraceRefreshReads(home, dir, k)) f.reads[k] = *reads;
  }
  return f;
}

// --- The figures ---

std::string KiB(double v) {
  return Fixed(v, 1);
}

void Row(const std::string& label, const std::string& read, const std::string& time,
         const std::string& cold) {
  std::cout << Padded(label, 30) << Padded(read, 28) << Padded(time, 26) << cold << "\n";
}

std::string ColdCell(const Cost& c) {
  return KiB(c.diskKiB) + " KiB, " + Fixed(c.coldMs) + " ms";
}

// "14 p + 21 s, 56.3 KiB, 84 locks"
std::string Described(const FileReads& f) {
  return std::to_string(f.pageReads) + " p + " + std::to_string(f.shortReads) + " s, " +
         KiB(static_cast<double>(f.bytes) / 1024) + " KiB, " + std::to_string(f.locks) + " locks";
}

void PrintSyncs(const std::vector<SyncCall>& calls) {
  std::map<std::string, int> counts;
  for (const SyncCall& c : calls) {
    const std::string name = stdfs::path(c.path).filename().string();
    counts[c.call + " " + (name.empty() ? c.path : name) + (c.folder ? " (folder)" : "")]++;
  }
  for (const auto& [what, count] : counts) std::cout << "    " << count << " x " << what << "\n";
}

void Print(const Figures& f) {
  std::cout << "\nThe refresh before a command, " << f.reports << " reports, database "
            << f.dbBytes / 1024 << " KiB: medians of " << kRefreshRounds
            << " rounds each, against the targets\n"
            << "(read: rchar, every read call; time: the system's cache as it is; from the disk:\n"
            << "read_bytes and time with the database dropped from the cache first, "
            << kRefreshRounds << " rounds more)\n\n";
  Row("", "read (KiB)", "time (ms)", "from the disk");
  Row("nothing changed", KiB(f.idle.readKiB), Fixed(f.idle.ms), ColdCell(f.idle));
  for (const auto& [k, c] : f.saved) {
    const std::string label =
        std::to_string(k) + (k == 1 ? " report" : " reports") + " saved elsewhere";
    const std::string read = Fixed(c.readKiB, 1) +
                             " <= " + Fixed(kReadBaseKiB + kReadPerReportKiB * k, 0) +
                             (c.readKiB <= kReadBaseKiB + kReadPerReportKiB * k ? " ok" : " OVER");
    Row(label, read, Cell(c.ms, kTimeBaseMs + kTimePerReportMs * k, true), ColdCell(c));
    if (c.whole > 0) {
      std::cout << "  (" << c.whole << " of " << c.rounds << " rounds made the copy anew)\n";
    }
  }
  Row("a tool wrote (copied whole)", KiB(f.unknownWriter.readKiB), Fixed(f.unknownWriter.ms),
      ColdCell(f.unknownWriter));
  std::cout << "  (" << f.unknownWriter.whole << " of " << f.unknownWriter.rounds
            << " rounds made the copy anew)\n";
  Row("cp of the database file", KiB(static_cast<double>(f.dbBytes) / 1024), Fixed(f.cp), "");

  if (f.reads.empty()) {
    std::cout << "\nstrace missing or refused: the reads are not told by file\n";
  } else {
    std::cout << "\nWhere the reads go: a refresh traced with strace -f -y (the second of two) "
                 "after k saves\nelsewhere; the page reads, the short ones, their KiB and the "
                 "lock calls, by file\n\n";
    std::cout << Padded("", 30) << Padded("shared database", 40) << "local copy\n";
    for (const auto& [k, r] : f.reads) {
      std::cout << Padded(std::to_string(k) + (k == 1 ? " report" : " reports") + " saved", 30)
                << Padded(Described(r.shared), 40) << Described(r.copy) << "\n";
      if (r.other.bytes > 0) {
        std::cout << "  and " << KiB(static_cast<double>(r.other.bytes) / 1024)
                  << " KiB of other files\n";
      }
    }
  }

  std::cout << "\nSyncs on this disk: append + fdatasync " << Fixed(f.sync.file)
            << " ms, write + fsync " << Fixed(f.sync.fsync) << " ms, folder after a rename "
            << Fixed(f.sync.folder) << " ms\n";
  std::vector<SyncCall> syncs;
  if (f.traced.empty()) {
    std::cout << "strace missing or refused: the save's syncs are not counted\n";
  } else {
    syncs = f.traced.back();
    std::cout << "A save's syncs, counted with strace -f -y (the last of " << f.traced.size()
              << " saves; each made";
    for (const auto& save : f.traced) std::cout << " " << save.size();
    std::cout << "):\n";
    PrintSyncs(syncs);
  }
  const double syncMs = CostOf(syncs, f.sync);
  std::cout << "\nThe save of a Modify here (the refresh and lock before it untimed), medians of "
            << kSaveRounds << " rounds: 5 ms + its syncs (" << syncs.size() << ", " << Fixed(syncMs)
            << " ms)\n\n";
  Row("", "read (KiB)", "time (ms)", "from the disk");
  Row("WriteReport of a Modify", KiB(f.save.readKiB), Cell(f.save.ms, kSaveTargetMs + syncMs, true),
      ColdCell(f.save));
}

int Usage(int status) {
  std::cout << "Usage: bench_refresh [--reports N] [DIR]\n"
               "Measures the refresh before a command after another workstation saved 1, 10\n"
               "and 100 reports, and a save, on a generated project of N reports (1 to 32767;\n"
               "default 30000) kept in DIR (default: the temporary folder's\n"
               "fixwell-bench-refresh).\n";
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 6 && std::string(argv[1]) == "--save") {
    return Guarded("bench_refresh --save", [&] {
      std::vector<int> numbers;
      for (int i = 5; i < argc; ++i) numbers.push_back(std::atoi(argv[i]));
      return SaveReports(argv[2], argv[3], argv[4], numbers);
    });
  }
  if (argc == 5 && std::string(argv[1]) == "--traced-save") {
    return Guarded("bench_refresh --traced-save",
                   [&] { return TracedSaves(argv[2], argv[3], std::atoi(argv[4])); });
  }
  if (argc == 6 && std::string(argv[1]) == "--traced-refresh") {
    return Guarded("bench_refresh --traced-refresh", [&] {
      return TracedRefreshes(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
    });
  }
  return Main(argc, argv, "bench_refresh", "fixwell-bench-refresh", Usage,
              [](const stdfs::path& dir, std::optional<int> reports) {
                Print(MeasureProject(dir, reports.value_or(kDefaultReports)));
              });
}
