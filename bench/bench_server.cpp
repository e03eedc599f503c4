// bench_server: a home on a PostgreSQL server beside a folder home holding the
// same generated reports, figure by figure in one run.
//
//   bench_server [--reports N] [--server URI] [DIR]
//
// The project has 30,000 reports unless N is given. Both homes are made by
// fixwell-setup and fixwell-gen with one seed and one day, so they hold the
// same reports: the folder in DIR/reports-N/home (made once and reused while
// it holds its reports; DIR defaults to the system's temporary
// folder/fixwell-bench-server), the server home in the database of URI (kept
// while it holds the data set; an empty database is filled), or without
// --server in a cluster of this run's own (initdb in a temporary folder,
// listening on a socket only, run as the postgres user when root), stopped at
// the end. Everything runs headless with the script driver attached, each
// figure includes drawing the screen, and every operation is repeated and its
// median printed.
//
// Measured on each home:
//   the start-up, from the process start (this program again with --probe,
//   the password typed in its box) to the first page of the list drawn, the
//   local copy made;
//   opening the list (the local copy made again, the count, the first page),
//   End and Home in the list, View of a report from the list and Next in the
//   view;
//   Modify started (menu item to the edit on screen) on an unchanged home
//   and after another workstation saved one report (this program again with
//   --save-one);
//   one save of a Modify, to the list shown again;
//   saves per second of 8 workstations saving at once (this program again
//   with --save-loop, 8 processes, each saving Modify after Modify of reports
//   of its own).
// Where the time goes: the steps of a start and a save alone (the refresh,
// the report's lock, its texts, WriteReport, the list's refresh) on both
// homes; and of the server's copy: the copy as the refresh makes it, the read
// of the report rows from the server alone, the write of as many rows into a
// local database file alone, a statement's round trip and a new connection.
//
// Targets: each server figure at most 2 x the folder's; End and Home also
// under 5 ms; the server's saves per second at least the folder's.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "list/pr_list.h"
#include "list/problist.h"
#include "platform/forms.h"
#include "platform/pgconn.h"
#include "platform/script.h"
#include "platform/tablestore.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "records/pending.h"
#include "shell/mainmenu.h"
#include "shell/startup.h"
#include "shell/state.h"
#include "tests/server/pg_cluster.h"

#include "bench_common.h"

namespace {

using namespace bench;

constexpr int kDefaultReports = 30000;
// Project BIG, a team of 12, one day for both homes' reports.
constexpr DataSet kData{.textBytes = std::nullopt, .seed = 7, .today = "2024-06-03"};
constexpr double kFactor = 2.0;
constexpr double kKeyTargetMs = 5.0;
constexpr int kWorkers = 8;
constexpr double kSaveSeconds = 8;
constexpr int kStartUps = 5;
constexpr int kCopyRuns = 9;  // the copy's parts: more runs, as they are subtracted

// --- The start-up, in a process of its own ---

// The start-up as the program runs it, the password given in its box; the
// process ends once the first page is shown.
int Probe() {
  ui::ScriptDriver script;
  ui::Attach(script);
  script.ExpectInput(std::string("Password of ") + kData.user + ":", std::string(kData.password));
  StartUp();
  const bool shown = SelectedCount > 0;
  CloseLocalCopy();  // as Exit does
  return shown ? 0 : 1;
}

// This program as the probe on a home, started in folder: from its start to
// its end.
double StartUpMs(const std::string& home, const stdfs::path& folder) {
  stdfs::create_directories(folder);
  return RunSelfMs(folder.string(), home, kData, {"--probe"});
}

// --- One workstation in this process ---

struct Figures {
  double startUp = 0;
  double open = 0, end = 0, home = 0, view = 0, next = 0;
  double startIdle = 0, startAfter = 0, save = 0;
  SaveRate rate;
  // Where a command's time goes: its steps alone.
  double refresh = 0, lock = 0, texts = 0, write = 0, listAgain = 0;
};

void Key(int code) {
  frmProbList.txt.onKeyUp(code, 0);
  ui::Refresh();
}

void MeasureList(Figures& f) {
  f.open = Measure(5, [] {
    OpenProblemList();
    ui::Refresh();
  });
  f.end = Measure(
      9, [] { Key(ui::key::End); }, [] { Key(ui::key::Home); });
  f.home = Measure(
      9, [] { Key(ui::key::Home); }, [] { Key(ui::key::End); });
}

void MeasureView(Figures& f, int number) {
  ShowInList(number);
  const ViewTimes t = MeasureViewAndNext(21, 51);
  f.view = t.view;
  f.next = t.next;
}

void MeasureCommand(Figures& f, ui::ScriptDriver& script, OtherWorkstation& elsewhere, int number,
                    int reports) {
  f.startIdle = Measure(
      21, [&] { Start(script, Action::Modify, number); }, [&] { ShowInList(number); });
  const int other = 1 + (number - 1 + std::max(1, reports / 3)) % reports;
  f.startAfter = Measure(
      9, [&] { Start(script, Action::Modify, number); },
      [&] {
        ShowInList(number);
        elsewhere.Save(other);
      });
  int serial = 0;
  f.save = Measure(
      21, [&] { Save(script, Action::Modify); },
      [&] {
        ShowInList(number);
        Start(script, Action::Modify, number);
        ChangeEdit(Action::Modify, ++serial);
      });
  ShowInList(number);
}

// The report taken to edit as a Modify takes it, without the screens.
void BeginModify(int number, int serial) {
  ProblemRecord.Number = static_cast<std::int16_t>(number);
  if (!RefreshLocalDatabase() || !LockReport()) {
    throw std::runtime_error("report " + std::to_string(number) + " could not be taken to edit");
  }
  ReadReportTexts();
  ProblemRecord.Title = "Saved in steps " + std::to_string(serial);
  CurrentAction = Action::Modify;
  ForgetSaveProgress();
}

// The steps of a start and of a save, each alone, on report `number`.
void MeasureSteps(Figures& f, int number) {
  ShowInList(number);
  f.refresh = Measure(21, [] { RefreshLocalDatabase(); });
  f.lock = Measure(21, [] {
    if (!LockReport()) throw std::runtime_error("the report could not be locked");
    ReleaseReportLock();
  });
  f.texts = Measure(21, [] { ReadReportTexts(); });
  int serial = 0;
  f.write = Measure(
      21,
      [] {
        if (!WriteReport()) throw std::runtime_error("the report was not saved");
      },
      [&] {
        ReleaseReportLock();
        BeginModify(number, ++serial);
      });
  ReleaseReportLock();
  f.listAgain = Measure(21, [] {
    RefreshProblemList();
    ui::Refresh();
  });
  ReturnToList();
  ShowInList(number);
}

// Every figure of one home; dir is the home's own folder of workstations.
Figures MeasureHome(const std::string& home, const stdfs::path& dir, int reports) {
  Figures f;
  std::vector<double> starts;
  for (int i = 0; i < kStartUps; ++i) starts.push_back(StartUpMs(home, dir / "started"));
  f.startUp = Median(starts);

  ResetProgramState();
  ui::ScriptDriver script;
  ui::Attach(script);
  // The local copy lands in the current folder, as the program's does.
  stdfs::create_directories(dir / "workstation");
  stdfs::current_path(dir / "workstation");
  StartProgram(home, kData);
  if (SelectedCount != reports) {
    throw std::runtime_error("the list of " + home + " shows " + std::to_string(SelectedCount) +
                             " reports, not " + std::to_string(reports));
  }
  const int number = std::max(1, reports / 2);
  OtherWorkstation elsewhere(home, dir);
  MeasureList(f);
  MeasureView(f, number);
  MeasureCommand(f, script, elsewhere, number, reports);
  MeasureSteps(f, number);
  CloseLocalCopy();
  ui::Detach();

  f.rate = SavesAtOnce(home, dir / "savers", kWorkers, kSaveSeconds);
  return f;
}

// --- Where the server's copy goes ---

struct CopyParts {
  double whole = 0;         // Source::CopyTo of the tables the refresh copies
  double serverRead = 0;    // the SELECT of the report rows, every value as text
  double sqliteWrite = 0;   // as many rows into a new local database file
  double indexesAfter = 0;  // the same, the indexes made after the rows
  std::size_t indexes = 0;
  double roundTrip = 0;  // SELECT 1
  double connect = 0;    // a new connection
  double fileCopy = 0;   // cp of the folder's database file
  long rows = 0;
};

std::vector<store::Row> RowsOf(const std::string& db) {
  auto table = store::Table::Open(db, PrDataTable(), store::Access::ReadOnly);
  std::vector<store::Row> rows;
  for (table->MoveFirst(); !table->AtEOF(); table->MoveNext()) rows.push_back(table->Read());
  return rows;
}

CopyParts MeasureCopy(const std::string& uri, const stdfs::path& folderHome,
                      const stdfs::path& dir) {
  CopyParts c;
  const std::string target = (dir / "copy-parts.tmp").string();
  const std::string serverDb =
      HomeDirFrom(uri) + "/" + kData.project + "/" + kData.project + ".MDB";
  {
    auto source = store::Source::Open(serverDb);
    c.whole = Measure(kCopyRuns, [&] {
      source->CopyTo(target, {&PrDataTable(), &PendingTable(), &ChangesTable()});
    });
  }
  auto connection = pg::Connection::Open(uri);
  std::string sql = "SELECT rowid, rowid::text AS \"_cursor_key\"";
  for (const store::Column& column : PrDataTable().columns) sql += ", \"" + column.name + "\"";
  sql +=
      std::string(" FROM \"") + kData.project + "\".\"" + PrDataTable().name + "\" ORDER BY rowid";
  c.serverRead = Measure(kCopyRuns, [&] { c.rows = connection->Exec(sql).Rows(); });
  c.roundTrip = Measure(51, [&] { connection->Exec("SELECT 1"); });
  c.connect = Measure(21, [&] { pg::Connection::Open(uri); });

  const std::string folderDb = DatabaseOf(folderHome, kData);
  const std::vector<store::Row> rows = RowsOf(folderDb);
  c.sqliteWrite = Measure(kCopyRuns, [&] {
    std::remove(target.c_str());
    auto table = store::Table::Open(target, PrDataTable(), store::Access::Scratch);
    table->Write([&] {
      for (const store::Row& row : rows) table->Insert(row);
    });
  });
  store::TableDef bare = PrDataTable();
  bare.indexes.clear();
  c.indexes = PrDataTable().indexes.size();
  c.indexesAfter = Measure(kCopyRuns, [&] {
    std::remove(target.c_str());
    auto table = store::Table::Open(target, bare, store::Access::Scratch);
    table->Write([&] {
      for (const store::Row& row : rows) table->Insert(row);
    });
    for (const store::Index& index : PrDataTable().indexes) table->CreateIndex(index);
  });
  std::remove(target.c_str());
  c.fileCopy = CopyMs(folderDb, dir);
  return c;
}

// --- The table ---

constexpr std::size_t kLabel = 44, kFigure = 12, kRatio = 9;

void Line(const std::string& label, const std::string& folder, const std::string& server,
          const std::string& ratio, const std::string& target) {
  std::cout << Padded(label, kLabel) << Padded(folder, kFigure) << Padded(server, kFigure)
            << Padded(ratio, kRatio) << target << "\n";
}

// A time of both homes: the server's at most twice the folder's, and under
// the key's target when given.
bool TimeRow(const std::string& label, double folder, double server,
             std::optional<double> under = std::nullopt) {
  const double ratio = folder > 0 ? server / folder : 0;
  bool met = server <= kFactor * folder;
  std::string target = "<= " + Fixed(kFactor, 0) + "x";
  if (under) {
    met = met && server < *under;
    target = "< " + Fixed(*under, 0) + " ms, " + target;
  }
  Line(label, Fixed(folder), Fixed(server), Fixed(ratio, 2) + "x",
       target + (met ? " ok" : " OVER"));
  return met;
}

bool Print(int reports, const Figures& folder, const Figures& server, const CopyParts& copy,
           const std::string& serverShown) {
  std::cout << "\nA folder home and a server home (" << serverShown << "), " << reports
            << " reports:\nmedians in ms, each server figure against its target\n\n";
  Line("figure", "folder", "server", "ratio", "target");
  bool met = true;
  met = TimeRow("start-up to the first page of the list", folder.startUp, server.startUp) && met;
  met = TimeRow("open the list (copy, count, page)", folder.open, server.open) && met;
  met = TimeRow("End in the list", folder.end, server.end, kKeyTargetMs) && met;
  met = TimeRow("Home in the list", folder.home, server.home, kKeyTargetMs) && met;
  met = TimeRow("View of a report from the list", folder.view, server.view) && met;
  met = TimeRow("Next in the view", folder.next, server.next) && met;
  met = TimeRow("Modify started, home unchanged", folder.startIdle, server.startIdle) && met;
  met = TimeRow("Modify started after another's save", folder.startAfter, server.startAfter) && met;
  met = TimeRow("one save (Modify + Save, to the list)", folder.save, server.save) && met;
  const double ratio =
      folder.rate.perSecond > 0 ? server.rate.perSecond / folder.rate.perSecond : 0;
  const bool rateMet = server.rate.perSecond >= folder.rate.perSecond;
  Line("saves per second, " + std::to_string(kWorkers) + " workstations at once",
       Fixed(folder.rate.perSecond, 1), Fixed(server.rate.perSecond, 1), Fixed(ratio, 2) + "x",
       std::string(">= 1x") + (rateMet ? " ok" : " OVER"));
  met = met && rateMet;

  std::cout << "\n"
            << kWorkers << " workstations saving for " << Fixed(kSaveSeconds, 0)
            << " s: saves (median save of a workstation, ms)\n";
  Line("  folder", std::to_string(folder.rate.saves), Fixed(folder.rate.medianMs), "", "");
  Line("  server", std::to_string(server.rate.saves), Fixed(server.rate.medianMs), "", "");

  std::cout << "\nWhere a command's time goes: its steps alone, ms\n";
  const auto step = [](const std::string& label, double folderMs, double serverMs) {
    Line("  " + label, Fixed(folderMs), Fixed(serverMs),
         Fixed(folderMs > 0 ? serverMs / folderMs : 0, 2) + "x", "");
  };
  step("the refresh, nothing changed", folder.refresh, server.refresh);
  step("the report's lock taken and released", folder.lock, server.lock);
  step("the report's texts read", folder.texts, server.texts);
  step("WriteReport of a Modify", folder.write, server.write);
  step("the list's refresh and drawing", folder.listAgain, server.listAgain);

  std::cout << "\nWhere the server's copy goes (" << copy.rows << " report rows), ms\n";
  Line("  the copy as the refresh makes it", "", Fixed(copy.whole), "", "");
  Line("  the SELECT of the report rows alone", "", Fixed(copy.serverRead), "", "");
  Line("  the write of the rows to a local file alone", "", Fixed(copy.sqliteWrite), "", "");
  Line("  the rest (the small tables, the snapshot)", "",
       Fixed(copy.whole - copy.serverRead - copy.sqliteWrite), "", "");
  Line("  the write, its " + std::to_string(copy.indexes) + " indexes made after the rows", "",
       Fixed(copy.indexesAfter), "", "");
  Line("  a statement's round trip (SELECT 1)", "", Fixed(copy.roundTrip), "", "");
  Line("  a new connection", "", Fixed(copy.connect), "", "");
  Line("  cp of the folder's database file", Fixed(copy.fileCopy), "", "", "");
  return met;
}

// --- The server and the command line ---

int Usage(int status) {
  std::cout << "Usage: bench_server [--reports N] [--server URI] [DIR]\n"
               "Measures a folder home and a server home holding the same generated project\n"
               "of N reports (1 to 32767; default 30000), side by side. The folder home is kept\n"
               "in DIR (default: the temporary folder's fixwell-bench-server); the server home\n"
               "is the database of URI (postgresql://...), else a server of this run's own.\n";
  return status;
}

int Run(const stdfs::path& dir, int reports, const std::string& given) {
  pg_test::Cluster cluster;
  std::string uri = given;
  if (uri.empty()) {
    std::string whyNot;
    std::cout << "Starting a server of this run's own ..." << std::endl;
    if (!cluster.Start(whyNot)) throw std::runtime_error("no server could be started: " + whyNot);
    uri = cluster.Uri();
  }
  const stdfs::path folderHome = PrepareHome(ReportsHome(dir, reports), reports, kData);
  PrepareServerHome(uri, reports, kData);

  std::cout << "Measuring the folder home ..." << std::endl;
  const Figures folder = MeasureHome(folderHome.string(), dir / "folder", reports);
  std::cout << "Measuring the server home ..." << std::endl;
  const Figures server = MeasureHome(uri, dir / "server", reports);
  const CopyParts copy = MeasureCopy(uri, folderHome, dir);
  Print(reports, folder, server, copy, pg::Redacted(uri));
  // Before the server is stopped: its stopping forks, and a child's stdio
  // would write what is still buffered here a second time.
  std::cout << std::flush;
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--probe") {
    return Guarded("bench_server --probe", [] { return Probe(); });
  }
  if (args.size() == 4 && args[0] == "--save-one") {
    return Guarded("bench_server --save-one",
                   [&] { return SaveOne(args[1], std::atoi(args[2].c_str()), args[3], kData); });
  }
  if (args.size() == 6 && args[0] == "--save-loop") {
    return Guarded("bench_server --save-loop", [&] {
      return SaveLoop(args[1], args[2], std::atoi(args[3].c_str()), std::atoi(args[4].c_str()),
                      std::atof(args[5].c_str()), kData);
    });
  }
  // --server URI is this bench's own; the rest as every bench takes them.
  std::string server;
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--server" && i + 1 < argc) {
      server = argv[++i];
    } else {
      rest.push_back(argv[i]);
    }
  }
  return Main(static_cast<int>(rest.size()), rest.data(), "bench_server", "fixwell-bench-server",
              Usage, [&](const stdfs::path& dir, std::optional<int> reports) {
                Run(dir, reports.value_or(kDefaultReports), server);
              });
}
