// bench_list: how fast the problem list opens and moves on a project of 30,000
// reports, against the plain cost of the database file: copying it with cp
// and reading all its rows once with the sqlite3 tool.
//
//   bench_list [DIR]     (default: the system's temporary folder/fixwell-bench-list)
//
// The data set (DIR/home, made by fixwell-setup and fixwell-gen) is made once
// and reused while it holds the 30,000 reports. The list runs headless, as in
// the screen tests: the script driver is attached and the list window's key
// handler is called as a key release calls it; each figure includes drawing
// the screen for the driver. Every operation is repeated and its median and
// worst time printed, first on the whole list, then with a title filter.
//
// Targets: opening (the local copy, the count and the first page) takes at
// most twice cp + the sqlite3 read; each of Down, Up, PgDn and PgUp under
// 2 ms; End and Home at most one sqlite3 read of all rows.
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
#include "list/problist.h"
#include "list/select.h"
#include "platform/forms.h"
#include "platform/script.h"
#include "platform/tablestore.h"
#include "records/fxwl.h"
#include "records/global.h"
#include "shell/state.h"

namespace {

namespace stdfs = std::filesystem;

constexpr int kReports = 30000;
constexpr const char* kProject = "BIG";
constexpr const char* kFilter = "network";
constexpr double kKeyTargetMs = 2.0;

struct Stats {
  double median = 0, worst = 0;
  int runs = 0;
};

Stats Summarize(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  if (ms.empty()) return {};
  return {ms[ms.size() / 2], ms.back(), static_cast<int>(ms.size())};
}

// Times body runs times, after prepare (untimed) each time.
Stats Measure(int runs, const std::function<void()>& body,
              const std::function<void()>& prepare = nullptr) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    if (prepare) prepare();
    const auto start = std::chrono::steady_clock::now();
    body();
    const auto stop = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
  }
  return Summarize(std::move(ms));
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

long ReportsIn(const std::string& db) {
  if (!store::IsDatabase(db)) return -1;
  return store::Table::Open(db, PrDataTable(), store::Access::ReadOnly)->RecordCount();
}

// Makes the data set unless a complete one is there; returns the home.
std::string PrepareHome(const stdfs::path& dir) {
  const stdfs::path home = dir / "home";
  const std::string db = (home / kProject / (std::string(kProject) + ".MDB")).string();
  if (stdfs::exists(home / "FXWL.MDB") && ReportsIn(db) == kReports) return home.string();
  std::cout << "Making " << kReports << " reports in " << home.string() << " ..." << std::endl;
  stdfs::remove_all(home);
  stdfs::create_directories(home);
  const std::string tools = FIXWELL_TOOLS_DIR;
  Shell("printf 'bench\\n' | " + Quoted(tools + "/fixwell-setup") + " --home " +
        Quoted(home.string()) + " --user bench --password-stdin --project " + kProject +
        " >/dev/null");
  Shell(Quoted(tools + "/fixwell-gen") + " --home " + Quoted(home.string()) + " --project " +
        kProject + " --reports " + std::to_string(kReports) + " >/dev/null");
  return home.string();
}

void Key(int code) {
  frmProbList.txt.onKeyUp(code, 0);
  ui::Refresh();
}

void Press(int code, int times) {
  for (int i = 0; i < times; ++i) Key(code);
}

struct Figures {
  int selected = 0;
  Stats open, down, upLast, upFirst, pgDn, pgUp, end, home;
};

// The list window's keys, each from the state the target speaks of.
Figures MeasureList() {
  Figures f;
  f.open = Measure(5, [] {
    OpenProblemList();
    ui::Refresh();
  });
  f.selected = SelectedCount;
  const int n = SelectedCount;
  // Down and Up with the current line on the window's last row.
  Key(ui::key::Home);
  Press(ui::key::Down, kListRows - 1);
  f.down = Measure(200, [] { Key(ui::key::Down); });
  f.upLast = Measure(
      200, [] { Key(ui::key::Up); }, [] { Key(ui::key::Down); });
  // Up on the first row, which scrolls the other way.
  Key(ui::key::Home);
  Key(ui::key::PgDn);
  f.upFirst = Measure(20, [] { Key(ui::key::Up); });
  // Page by page through the middle of the list.
  const int pages = std::clamp(n / kListRows - 3, 1, 200);
  Key(ui::key::Home);
  f.pgDn = Measure(pages, [] { Key(ui::key::PgDn); });
  f.pgUp = Measure(pages, [] { Key(ui::key::PgUp); });
  f.end = Measure(
      5, [] { Key(ui::key::End); }, [] { Key(ui::key::Home); });
  f.home = Measure(
      5, [] { Key(ui::key::Home); }, [] { Key(ui::key::End); });
  return f;
}

std::string Ms(double ms) {
  char s[32];
  std::snprintf(s, sizeof s, "%9.3f", ms);
  return s;
}

std::string Padded(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// One operation: what, then median, worst and whether the target is met for
// the whole list and for the filtered one, then the target.
void Row(const std::string& what, const Stats& a, bool metA, const Stats& b, bool metB,
         const std::string& target) {
  std::cout << Padded(what, 30) << Ms(a.median) << Ms(a.worst) << "  "
            << Padded(metA ? "ok" : "OVER", 6) << Ms(b.median) << Ms(b.worst) << "  "
            << Padded(metB ? "ok" : "OVER", 6) << target << "\n";
}

std::string Ratio(double a, double b) {
  char s[32];
  std::snprintf(s, sizeof s, "%9.2f", b > 0 ? a / b : 0.0);
  return s;
}

int Run(const stdfs::path& dir) {
  const std::string home = PrepareHome(dir);
  const std::string db = home + "/" + kProject + "/" + kProject + ".MDB";
  const std::string copy = (dir / "cp-copy.tmp").string();

  // The plain costs of the file.
  const Stats cp = Measure(5, [&] { Shell("cp " + Quoted(db) + " " + Quoted(copy)); });
  stdfs::remove(copy);
  const Stats read =
      Measure(5, [&] { Shell("sqlite3 " + Quoted(db) + " 'SELECT * FROM PR_Data' >/dev/null"); });
  const double baseline = cp.median + read.median;

  ResetProgramState();
  ui::ScriptDriver script;
  ui::Attach(script);
  SetHome(home);
  CurrentUser = "bench";
  SetCurrentProject(kProject);
  // The local copy lands in the current folder, as the program's does.
  stdfs::current_path(dir);

  const Figures all = MeasureList();
  frmSelect.chkContains.SetValue(1);
  frmSelect.txtContains.SetText(kFilter);
  const Figures some = MeasureList();
  CloseLocalCopy();
  ui::Detach();

  std::cout << "\nProblem list of " << kReports << " reports (" << db << ")\n"
            << "times in ms: median and worst of the runs\n\n"
            << Padded("cp of the database file", 30) << Ms(cp.median) << Ms(cp.worst) << "\n"
            << Padded("sqlite3 read of all rows", 30) << Ms(read.median) << Ms(read.worst) << "\n\n"
            << Padded("", 30) << Padded("whole list", 26)
            << Padded("title has \"" + std::string(kFilter) + "\"", 26) << "target\n"
            << Padded("", 30) << Padded(std::to_string(all.selected) + " reports", 26)
            << Padded(std::to_string(some.selected) + " reports", 26) << "\n"
            << Padded("", 30) << Padded("   median    worst", 26) << "   median    worst\n";
  auto key = [](const Stats& s) { return s.median < kKeyTargetMs; };
  auto full = [&](const Stats& s) { return s.median <= read.median; };
  Row("open the list", all.open, all.open.median <= 2 * baseline, some.open,
      some.open.median <= 2 * baseline, "<= 2 x (cp + read)");
  Row("Down on the last row", all.down, key(all.down), some.down, key(some.down), "< 2 ms");
  Row("Up on the last row", all.upLast, key(all.upLast), some.upLast, key(some.upLast), "< 2 ms");
  Row("Up on the first row", all.upFirst, key(all.upFirst), some.upFirst, key(some.upFirst),
      "< 2 ms");
  Row("PgDn", all.pgDn, key(all.pgDn), some.pgDn, key(some.pgDn), "< 2 ms");
  Row("PgUp", all.pgUp, key(all.pgUp), some.pgUp, key(some.pgUp), "< 2 ms");
  Row("End", all.end, full(all.end), some.end, full(some.end), "<= read");
  Row("Home", all.home, full(all.home), some.home, full(some.home), "<= read");
  std::cout << "\n"
            << Padded("ratios of the medians", 30) << Padded("whole list", 26)
            << Padded("title filter", 26) << "target\n"
            << Padded("open / (cp + read)", 30) << Padded(Ratio(all.open.median, baseline), 26)
            << Padded(Ratio(some.open.median, baseline), 26) << "<= 2\n"
            << Padded("End / read", 30) << Padded(Ratio(all.end.median, read.median), 26)
            << Padded(Ratio(some.end.median, read.median), 26) << "<= 1\n"
            << Padded("Home / read", 30) << Padded(Ratio(all.home.median, read.median), 26)
            << Padded(Ratio(some.home.median, read.median), 26) << "<= 1\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "--help" || argv[1][0] == '-'))) {
    std::cout << "Usage: bench_list [DIR]\n"
                 "Measures the problem list on 30,000 generated reports kept in DIR/home\n"
                 "(default: the temporary folder's fixwell-bench-list).\n";
    return argc == 2 && std::string(argv[1]) == "--help" ? 0 : 2;
  }
  try {
    const stdfs::path dir = stdfs::absolute(
        argc == 2 ? stdfs::path(argv[1]) : stdfs::temp_directory_path() / "fixwell-bench-list");
    stdfs::create_directories(dir);
    return Run(dir);
  } catch (const std::exception& e) {
    std::cerr << "bench_list: " << e.what() << "\n";
  } catch (const ui::ProgramEnd& end) {
    std::cerr << "bench_list: the program ended (status " << end.status << ")\n";
  }
  return 1;
}
