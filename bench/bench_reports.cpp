// bench_reports: what a print run of all seven reports costs on a large
// project, against the plain cost of reading what it prints: one read of all
// rows with the sqlite3 tool plus cat of every report's text file.
//
//   bench_reports [--reports N] [DIR]
//
// The project has 30,000 reports unless N is given, each with four texts of
// about 1 KB; its data set (DIR/reports-N/home, made by fixwell-setup and
// fixwell-gen with a team of 12) is made once and reused while it holds its
// reports; DIR defaults to the system's temporary folder/fixwell-bench-reports.
// The run goes to a file in DIR, headless with the script driver attached, as
// the user starts it: the Reports menu, the boxes ticked, Print, the file
// chosen in the destination dialog, and Close; with all seven boxes ticked,
// the transaction log over every day, the range over every number and the
// selection of every report. Each figure is the median of runs.
//
// Target: the print run at most 2 x the floor (the sqlite3 read and the cat).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "list/pr_list.h"
#include "platform/forms.h"
#include "platform/printout.h"
#include "platform/script.h"
#include "platform/tablestore.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "setup/config.h"
#include "shell/mainmenu.h"
#include "shell/state.h"

namespace {

namespace stdfs = std::filesystem;

constexpr int kDefaultReports = 30000;
constexpr int kTextBytes = 1024;
constexpr int kRuns = 3;
constexpr const char* kProject = "BIG";

double Median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms.empty() ? 0 : ms[ms.size() / 2];
}

double Measure(int runs, const std::function<void()>& body) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const auto stop = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
  }
  return Median(std::move(ms));
}

std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    throw std::runtime_error("this command failed: " + command);
  }
}

std::string DatabaseOf(const stdfs::path& home) {
  return (home / kProject / (std::string(kProject) + ".MDB")).string();
}

long ReportsIn(const std::string& db) {
  if (!store::IsDatabase(db)) return -1;
  return store::Table::Open(db, PrDataTable(), store::Access::ReadOnly)->RecordCount();
}

stdfs::path PrepareHome(const stdfs::path& dir, int n) {
  const stdfs::path home = dir / ("reports-" + std::to_string(n)) / "home";
  if (stdfs::exists(home / "FXWL.MDB") && ReportsIn(DatabaseOf(home)) == n) return home;
  std::cout << "Making " << n << " reports in " << home.string() << " ..." << std::endl;
  stdfs::remove_all(home);
  stdfs::create_directories(home);
  const std::string tools = FIXWELL_TOOLS_DIR;
  Shell("printf 'bench\\n' | " + Quoted(tools + "/fixwell-setup") + " --home " +
        Quoted(home.string()) + " --user bench --password-stdin --project " + kProject +
        " >/dev/null");
  Shell(Quoted(tools + "/fixwell-gen") + " --home " + Quoted(home.string()) + " --project " +
        kProject + " --reports " + std::to_string(n) + " --team 12 --text-bytes " +
        std::to_string(kTextBytes) + " >/dev/null");
  return home;
}

constexpr const char* kReportNames[] = {
    "status summary",  "work remaining",         "transaction log", "detection statistics",
    "range printouts", "printouts of selection", "report list"};
constexpr std::size_t kReportCount = std::size(kReportNames);

struct Figures {
  int reports = 0;
  double read = 0, cat = 0, run = 0;
  double alone[kReportCount] = {};
  std::uintmax_t textBytes = 0, printedBytes = 0;
};

// The program's window of that name.
ui::Form& FormNamed(std::string_view name) {
  for (ui::Form* form : ui::AllForms()) {
    if (form->name == name) return *form;
  }
  throw std::runtime_error("no window " + std::string(name));
}

constexpr const char* kBoxes[] = {"chkStatus", "chkWork",     "chkTranLog", "chkDetect",
                                  "chkRange",  "chkSelected", "chkList"};

// The dialog's entries as a user gives them for everything: the log of every
// day, every number (the last is filled in when the dialog opens).
void FillEverything() {
  ui::Form& reports = FormNamed("frmReports");
  reports["txtStartDate"].SetText("01-Jan-80");
  reports["txtEndDate"].SetText("31-Dec-79");  // 2079
  reports["txtFirstPR"].SetText("0001");
}

void Tick(std::size_t only, bool all) {
  ui::Form& reports = FormNamed("frmReports");
  for (std::size_t i = 0; i < kReportCount; ++i) {
    reports[kBoxes[i]].SetValue(all || i == only ? 1 : 0);
  }
}

Figures MeasureRun(const stdfs::path& dir, int n) {
  const stdfs::path home = PrepareHome(dir, n);
  const std::string db = DatabaseOf(home);
  const stdfs::path project = home / kProject;
  Figures f;
  f.reports = n;
  for (const auto& entry : stdfs::directory_iterator(project)) {
    if (entry.path().extension() == ".PR") f.textBytes += entry.file_size();
  }
  f.read = Measure(kRuns,
                   [&] { Shell("sqlite3 " + Quoted(db) + " 'SELECT * FROM PR_Data' >/dev/null"); });
  f.cat = Measure(kRuns, [&] {
    Shell("find " + Quoted(project.string()) + " -name '*.PR' -exec cat {} + >/dev/null");
  });

  ResetProgramState();
  ui::ScriptDriver script;
  ui::Attach(script);
  SetHome(home.string());
  CurrentUser = "bench";
  SetCurrentProject(kProject);
  stdfs::current_path(dir);  // the local copy lands here, as the program's does
  ReadPriorities();
  ReadProblemTypes();
  ReadDetectMethods();
  OpenProblemList();
  const std::string printed = (dir / "printout.txt").string();
  ui::Form& print = FormNamed("frmPrint");
  ui::Load(print);
  print["optFile"].SetValue(1);
  print["txtFilename"].SetText(printed);
  FillEverything();
  const auto run = [&] {
    stdfs::remove(printed);
    script.Click("frmReports", "cmdPrint")
        .Click("frmPrint", "cmdOK")
        .Click("frmReports", "cmdClose");
    frmMainMenu.menuReport.onClick();
  };
  for (std::size_t i = 0; i < kReportCount; ++i) {
    Tick(i, false);
    f.alone[i] = Measure(kRuns, run);
  }
  Tick(0, true);
  f.run = Measure(kRuns, run);
  if (!script.BoxesSeen().empty())
    throw std::runtime_error("the run showed " + script.BoxesSeen()[0]);
  f.printedBytes = stdfs::file_size(printed);
  stdfs::remove(printed);
  CloseLocalCopy();
  ui::Detach();
  return f;
}

std::string Fixed(double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%.1f", v);
  return s;
}

int Usage(int status) {
  std::cout << "Usage: bench_reports [--reports N] [DIR]\n"
               "Times a print run of all seven reports on a generated project of N reports\n"
               "(default 30000) kept in DIR (default: the temporary folder's\n"
               "fixwell-bench-reports).\n";
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  int n = kDefaultReports;
  std::string dirArg;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") return Usage(0);
    if (arg == "--reports" && i + 1 < argc) {
      char* end = nullptr;
      const long value = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || value < 1 || value > kMaxReports) return Usage(2);
      n = static_cast<int>(value);
    } else if (!arg.empty() && arg[0] != '-' && dirArg.empty()) {
      dirArg = arg;
    } else {
      return Usage(2);
    }
  }
  try {
    const stdfs::path dir =
        stdfs::absolute(dirArg.empty() ? stdfs::temp_directory_path() / "fixwell-bench-reports"
                                       : stdfs::path(dirArg));
    stdfs::create_directories(dir);
    const Figures f = MeasureRun(dir, n);
    const double floor = f.read + f.cat;
    const double target = 2 * floor;
    std::cout << "\nPrint run of all seven reports: medians of " << kRuns << " runs in ms\n\n"
              << "reports                              " << f.reports << "\n"
              << "text files                           " << f.textBytes / 1024 << " KiB\n"
              << "sqlite3 read of all rows             " << Fixed(f.read) << "\n"
              << "cat of every text file               " << Fixed(f.cat) << "\n"
              << "floor (the two together)             " << Fixed(floor) << "\n"
              << "print run to a file                  " << Fixed(f.run) << " <= " << Fixed(target)
              << (f.run <= target ? " ok" : " OVER") << "\n"
              << "printed                              " << f.printedBytes / 1024 << " KiB\n\n"
              << "each report alone\n";
    for (std::size_t i = 0; i < kReportCount; ++i) {
      std::string label = std::string("  ") + kReportNames[i];
      label.resize(37, ' ');
      std::cout << label << Fixed(f.alone[i]) << "\n";
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "bench_reports: " << e.what() << "\n";
  } catch (const ui::ProgramEnd& end) {
    std::cerr << "bench_reports: the program ended (status " << end.status << ")\n";
  }
  return 1;
}
