// bench_list: how the problem list's cost grows with the project, against the
// plain cost of its database file: copying it with cp and reading all its rows
// once with the sqlite3 tool.
//
//   bench_list [--reports N] [DIR]
//
// Without --reports it measures projects of 1,000, 10,000 and 32,767 reports
// (the most a project holds). Each data set (DIR/reports-N/home, made by
// fixwell-setup and fixwell-gen with a team of 12) is made once and reused
// while it holds its reports; DIR defaults to the system's temporary
// folder/fixwell-bench-list. The list runs headless, as in the screen tests:
// the script driver is attached and the list window's key handler is called
// as a key release calls it; each figure includes drawing the screen for the
// driver. Every operation is repeated and its median printed.
//
// Targets: opening the list without criteria (the local copy, the count and
// the first page) at most 2 x cp + 5 ms; End and Home under 5 ms; Down, PgDn
// and PgUp under 2 ms; opening the list with a selection by status, person
// or priority at most half of the sqlite3 read. A title search reads every
// title the other criteria leave and has no target.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "list/pr_list.h"
#include "list/problist.h"
#include "list/select.h"
#include "platform/forms.h"
#include "platform/script.h"
#include "records/fxwl.h"
#include "records/global.h"
#include "shell/state.h"

#include "bench_common.h"

namespace {

using namespace bench;

constexpr int kSizes[] = {1000, 10000, 32767};
constexpr const char* kPerson = "Tom Keller";  // one of fixwell-gen's team
constexpr const char* kFilter = "network";
constexpr double kKeyTargetMs = 2.0;
constexpr double kEndTargetMs = 5.0;

constexpr DataSet kData;  // project BIG, a team of 12

void Key(int code) {
  frmProbList.txt.onKeyUp(code, 0);
  ui::Refresh();
}

void Press(int code, int times) {
  for (int i = 0; i < times; ++i) Key(code);
}

// A selection of the dialog, from every box clear.
struct Selection {
  const char* name;
  std::function<void(SelectForm&)> set;
};

const Selection kSelections[] = {
    {"open selecting by status",
     [](SelectForm& s) {
       s.chkStatus[0].SetValue(1);
       for (int status = kNew; status <= kFailed; ++status) s.chkStatus[status].SetValue(1);
     }},
    {"open selecting by person",
     [](SelectForm& s) {
       s.chkAssignedTo.SetValue(1);
       s.txtAssignedTo.SetText(kPerson);
       s.chkNeedWork.SetValue(1);
     }},
    {"open selecting by priority",
     [](SelectForm& s) {
       s.chkPriority.SetValue(1);
       s.txtPriority.SetText("2");
     }},
    {"open selecting by title text",
     [](SelectForm& s) {
       s.chkContains.SetValue(1);
       s.txtContains.SetText(kFilter);
     }},
};
constexpr std::size_t kSelectionCount = std::size(kSelections);
constexpr std::size_t kTitleSearch = kSelectionCount - 1;  // the one without a target

struct Figures {
  int reports = 0;
  double cp = 0, read = 0;
  double open = 0, down = 0, pgDn = 0, pgUp = 0, end = 0, home = 0;
  double select[kSelectionCount] = {};
  int selected[kSelectionCount] = {};
};

// The list's operations on the open project, each from the state it needs.
void MeasureList(Figures& f) {
  ResetSelect();
  f.open = Measure(5, [] {
    OpenProblemList();
    ui::Refresh();
  });
  const int n = SelectedCount;
  Key(ui::key::Home);
  Press(ui::key::Down, kListRows - 1);
  f.down = Measure(200, [] { Key(ui::key::Down); });
  const int pages = std::clamp(n / kListRows - 3, 1, 200);
  Key(ui::key::Home);
  f.pgDn = Measure(pages, [] { Key(ui::key::PgDn); });
  f.pgUp = Measure(pages, [] { Key(ui::key::PgUp); });
  f.end = Measure(
      9, [] { Key(ui::key::End); }, [] { Key(ui::key::Home); });
  f.home = Measure(
      9, [] { Key(ui::key::Home); }, [] { Key(ui::key::End); });
  // The list opened with each selection: the copy again, then its count
  // and first page.
  for (std::size_t i = 0; i < kSelectionCount; ++i) {
    ResetSelect();
    kSelections[i].set(frmSelect);
    f.select[i] = Measure(5, [] {
      OpenProblemList();
      ui::Refresh();
    });
    f.selected[i] = SelectedCount;
  }
  ResetSelect();
}

Figures MeasureSize(const stdfs::path& dir, int n) {
  const stdfs::path home = PrepareHome(ReportsHome(dir, n), n, kData);
  const std::string db = DatabaseOf(home, kData);
  Figures f;
  f.reports = n;
  f.cp = CopyMs(db, dir);
  f.read = ReadAllRowsMs(db, 5);

  ResetProgramState();
  ui::ScriptDriver script;
  ui::Attach(script);
  SignOn(home, kData);
  // The local copy lands in the current folder, as the program's does.
  stdfs::current_path(dir);
  MeasureList(f);
  CloseLocalCopy();
  ui::Detach();
  return f;
}

constexpr std::size_t kLabel = 34, kCell = 26;

void PrintRow(const std::string& label, const std::vector<Figures>& all,
              const std::function<std::string(const Figures&)>& cell) {
  std::cout << Padded(label, kLabel);
  for (const Figures& f : all) std::cout << Padded(cell(f), kCell);
  std::cout << "\n";
}

void Print(const std::vector<Figures>& all) {
  std::cout << "\nProblem list: medians in ms, each against its target\n\n";
  PrintRow("", all, [](const Figures& f) { return std::to_string(f.reports) + " reports"; });
  PrintRow("cp of the database file", all, [](const Figures& f) { return Fixed(f.cp); });
  PrintRow("sqlite3 read of all rows", all, [](const Figures& f) { return Fixed(f.read); });
  std::cout << "\n";
  PrintRow("open the list (copy, count, page)", all,
           [](const Figures& f) { return Cell(f.open, 2 * f.cp + 5); });
  PrintRow("Down on the last row", all,
           [](const Figures& f) { return Cell(f.down, kKeyTargetMs, true); });
  PrintRow("PgDn", all, [](const Figures& f) { return Cell(f.pgDn, kKeyTargetMs, true); });
  PrintRow("PgUp", all, [](const Figures& f) { return Cell(f.pgUp, kKeyTargetMs, true); });
  PrintRow("End", all, [](const Figures& f) { return Cell(f.end, kEndTargetMs, true); });
  PrintRow("Home", all, [](const Figures& f) { return Cell(f.home, kEndTargetMs, true); });
  for (std::size_t i = 0; i < kSelectionCount; ++i) {
    PrintRow(kSelections[i].name, all, [i](const Figures& f) {
      if (i == kTitleSearch) return Fixed(f.select[i]) + " (no target)";
      return Cell(f.select[i], f.read / 2);
    });
  }
  std::cout << "\nreports selected\n";
  for (std::size_t i = 0; i < kSelectionCount; ++i) {
    PrintRow(std::string("  ") + kSelections[i].name, all,
             [i](const Figures& f) { return std::to_string(f.selected[i]); });
  }
  std::cout
      << "\nEach selection opens the list (the local copy, the count, the first page);\n"
         "the person is "
      << kPerson
      << " (needing work), the statuses New to Failed, the priority 2 or\nhigher, the title text \""
      << kFilter << "\".\n";
}

int Usage(int status) {
  std::cout << "Usage: bench_list [--reports N] [DIR]\n"
               "Measures the problem list on generated projects of N reports (1 to 32767;\n"
               "default: 1000, 10000 and 32767) kept in DIR (default: the temporary\n"
               "folder's fixwell-bench-list).\n";
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return Main(argc, argv, "bench_list", "fixwell-bench-list", Usage,
              [](const stdfs::path& dir, std::optional<int> reports) {
                std::vector<int> sizes(std::begin(kSizes), std::end(kSizes));
                if (reports) sizes = {*reports};
                std::vector<Figures> all;
                for (const int n : sizes) all.push_back(MeasureSize(dir, n));
                Print(all);
              });
}
