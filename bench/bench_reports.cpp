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
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "list/pr_list.h"
#include "platform/forms.h"
#include "platform/printout.h"
#include "platform/script.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "setup/config.h"
#include "shell/mainmenu.h"
#include "shell/state.h"

#include "bench_common.h"

namespace {

using namespace bench;

constexpr int kDefaultReports = 30000;
constexpr DataSet kData{.textBytes = 1024};  // project BIG, a team of 12
constexpr int kRuns = 3;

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
  const stdfs::path home = PrepareHome(ReportsHome(dir, n), n, kData);
  const std::string db = DatabaseOf(home, kData);
  const stdfs::path project = ProjectDir(home, kData);
  Figures f;
  f.reports = n;
  for (const auto& entry : stdfs::directory_iterator(project)) {
    if (entry.path().extension() == ".PR") f.textBytes += entry.file_size();
  }
  f.read = ReadAllRowsMs(db, kRuns);
  f.cat = Measure(kRuns, [&] {
    Shell("find " + Quoted(project.string()) + " -name '*.PR' -exec cat {} + >/dev/null");
  });

  ResetProgramState();
  ui::ScriptDriver script;
  ui::Attach(script);
  SignOn(home, kData);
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

void Print(const Figures& f) {
  const double floor = f.read + f.cat;
  const double target = 2 * floor;
  std::cout << "\nPrint run of all seven reports: medians of " << kRuns << " runs in ms\n\n"
            << "reports                              " << f.reports << "\n"
            << "text files                           " << f.textBytes / 1024 << " KiB\n"
            << "sqlite3 read of all rows             " << Fixed(f.read, 1) << "\n"
            << "cat of every text file               " << Fixed(f.cat, 1) << "\n"
            << "floor (the two together)             " << Fixed(floor, 1) << "\n"
            << "print run to a file                  " << Fixed(f.run, 1)
            << " <= " << Fixed(target, 1) << (f.run <= target ? " ok" : " OVER") << "\n"
            << "printed                              " << f.printedBytes / 1024 << " KiB\n\n"
            << "each report alone\n";
  for (std::size_t i = 0; i < kReportCount; ++i) {
    std::string label = std::string("  ") + kReportNames[i];
    label.resize(37, ' ');
    std::cout << label << Fixed(f.alone[i], 1) << "\n";
  }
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
  return Main(argc, argv, "bench_reports", "fixwell-bench-reports", Usage,
              [](const stdfs::path& dir, std::optional<int> reports) {
                Print(MeasureRun(dir, reports.value_or(kDefaultReports)));
              });
}
