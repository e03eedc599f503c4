// bench_select: what a selection and a sort order cost on a large project,
// against the plain cost of the same data: grep -ril over the project
// directory for a search in the texts, one read of all rows with the sqlite3
// tool for the other criteria and the sort keys.
//
//   bench_select [--reports N] [DIR]
//
// The data set (DIR/reports-N/home, default 30,000 reports, made by
// fixwell-setup and fixwell-gen with a team of 12 and texts of about 1 KB a
// report) is made once and reused while it holds its reports; DIR defaults
// to the system's temporary folder/fixwell-bench-select. The list runs
// headless, as in the screen tests: each figure is the dialog's OK (the local
// copy, the count, the first page, the screen drawn for the script driver),
// or a key release of the list window; every operation is repeated and its
// median printed.
//
// Targets: a string searched in the titles and texts at most 2 x grep -ril of
// it; a selection by status, person, priority or type, and the list sorted by
// each key, at most 2 x the sqlite3 read; on selections that keep about 1
// report in 1,000, every list key under 2 ms.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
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

constexpr int kDefaultReports = 30000;
// A team of 12; each text of 350 bytes, so a report's file comes to about 1 KB.
constexpr DataSet kData{.textBytes = 350};
constexpr double kKeyTargetMs = 2.0;

// The mean size of the report text files, in bytes.
long MeanTextFile(const stdfs::path& home) {
  long files = 0, bytes = 0;
  for (const auto& entry : stdfs::directory_iterator(ProjectDir(home, kData))) {
    if (entry.path().extension() != ".PR") continue;
    ++files;
    bytes += static_cast<long>(entry.file_size());
  }
  return files == 0 ? 0 : bytes / files;
}

void OpenList() {
  OpenProblemList();
  ui::Refresh();
}

void Key(int code) {
  frmProbList.txt.onKeyUp(code, 0);
  ui::Refresh();
}

// A selection of the dialog, from every box clear.
using Set = std::function<void(SelectForm&)>;

void Tick(ui::Control& box, ui::Control* field = nullptr, const char* value = "") {
  box.SetValue(1);
  if (field) field->SetText(value);
}

Set Searching(const char* word, bool inText) {
  return [word, inText](SelectForm& s) {
    Tick(s.chkContains, &s.txtContains, word);
    if (inText) Tick(s.chkInText);
  };
}

// The searches in titles and texts, each against grep -ril of its string:
// a string in many reports, one in some, one in none (every file read whole).
struct Search {
  const char* word;
  double grep = 0, select = 0;
  int selected = 0;
};

struct Criterion {
  const char* name;
  Set set;
  double ms = 0;
  int selected = 0;
};

// Every key of the list window on a selection that keeps few reports.
struct Keys {
  const char* name;
  Set set;
  int selected = 0;
  double down = 0, pgDn = 0, pgUp = 0, end = 0, home = 0;
};

struct Figures {
  int reports = 0;
  long meanText = 0;
  double read = 0;
  std::vector<Search> searches;
  std::vector<Criterion> criteria;
  std::vector<Criterion> sorts;
  std::vector<Keys> keys;
};

void Apply(const Set& set) {
  ResetSelect();
  set(frmSelect);
}

void MeasureKeys(Keys& k) {
  Apply(k.set);
  OpenList();
  k.selected = SelectedCount;
  Key(ui::key::Home);
  k.down = Measure(
      20, [] { Key(ui::key::Down); }, [] { Key(ui::key::Home); });
  k.pgDn = Measure(
      9, [] { Key(ui::key::PgDn); }, [] { Key(ui::key::Home); });
  k.pgUp = Measure(
      9, [] { Key(ui::key::PgUp); }, [] { Key(ui::key::End); });
  k.end = Measure(
      9, [] { Key(ui::key::End); }, [] { Key(ui::key::Home); });
  k.home = Measure(
      9, [] { Key(ui::key::Home); }, [] { Key(ui::key::End); });
}

Figures MeasureSize(const stdfs::path& dir, int n) {
  const stdfs::path home = PrepareHome(ReportsHome(dir, n), n, kData);
  const std::string db = DatabaseOf(home, kData);
  const std::string project = ProjectDir(home, kData).string();
  Figures f;
  f.reports = n;
  f.meanText = MeanTextFile(home);
  f.read = ReadAllRowsMs(db, 5);
  f.searches = {{"network"}, {"after midnight"}, {"zzqx"}};
  for (Search& s : f.searches) {
    // grep says 1 when it finds nothing: that is no failure here.
    s.grep = Measure(5, [&] {
      Shell("grep -ril " + Quoted(s.word) + " " + Quoted(project) + " >/dev/null; [ $? -le 1 ]");
    });
  }

  ResetProgramState();
  ui::ScriptDriver script;
  ui::Attach(script);
  SignOn(home, kData);
  // The local copy lands in the current folder, as the program's does.
  stdfs::current_path(dir);

  for (Search& s : f.searches) {
    Apply(Searching(s.word, true));
    s.select = Measure(5, OpenList);
    s.selected = SelectedCount;
  }
  f.criteria = {
      {"select by status (Failed)",
       [](SelectForm& s) {
         Tick(s.chkStatus[0]);
         Tick(s.chkStatus[kFailed]);
       }},
      {"select by person (assigned to)",
       [](SelectForm& s) { Tick(s.chkAssignedTo, &s.txtAssignedTo, "Tom Keller"); }},
      {"select by person, needing work",
       [](SelectForm& s) {
         Tick(s.chkAssignedTo, &s.txtAssignedTo, "Tom Keller");
         Tick(s.chkNeedWork);
       }},
      {"select by originator", [](SelectForm& s) { Tick(s.chkOrigBy, &s.txtOrigBy, "Mia Novak"); }},
      {"select by priority (2 or higher)",
       [](SelectForm& s) { Tick(s.chkPriority, &s.txtPriority, "2 Critical"); }},
      {"select by type (Software)", [](SelectForm& s) { Tick(s.chkType, &s.txtType, "Software"); }},
  };
  for (Criterion& c : f.criteria) {
    Apply(c.set);
    c.ms = Measure(5, OpenList);
    c.selected = SelectedCount;
  }
  for (const char* key : {"Number", "Priority", "Status", "Date"}) {
    f.sorts.push_back({key, [key](SelectForm& s) { s.txtSortKey.SetText(key); }});
  }
  for (Criterion& c : f.sorts) {
    Apply(c.set);
    c.ms = Measure(5, OpenList);
    c.selected = SelectedCount;
  }
  const Set few = [](SelectForm& s) {
    Tick(s.chkStatus[0]);
    Tick(s.chkStatus[kFailed]);
    Tick(s.chkType, &s.txtType, "Documentation");
    Tick(s.chkOrigBy, &s.txtOrigBy, "Tom Keller");
  };
  f.keys = {
      {"Failed documentation by Tom Keller, by number", few},
      {"the same by date",
       [few](SelectForm& s) {
         few(s);
         s.txtSortKey.SetText("Date");
       }},
      {"\"search hangs\" in the title, by number", Searching("search hangs", false)},
      {"Failed with \"search hangs\" in title or text, by date",
       [](SelectForm& s) {
         Tick(s.chkStatus[0]);
         Tick(s.chkStatus[kFailed]);
         Searching("search hangs", true)(s);
         s.txtSortKey.SetText("Date");
       }},
  };
  for (Keys& k : f.keys) MeasureKeys(k);
  ResetSelect();
  CloseLocalCopy();
  ui::Detach();
  return f;
}

constexpr std::size_t kLabel = 48;

void Row(const std::string& label, const std::string& cell, const std::string& note = "") {
  std::cout << Padded(label, kLabel) << Padded(cell, 28) << note << "\n";
}

void Print(const Figures& f) {
  std::cout << "\nSelect and sort on " << f.reports << " reports (text files of " << f.meanText
            << " bytes on average,\n"
            << std::thread::hardware_concurrency()
            << " cores): medians in ms, each against its target\n\n";
  Row("sqlite3 read of all rows", Fixed(f.read));
  for (const Search& s : f.searches) {
    Row(std::string("grep -ril \"") + s.word + "\"", Fixed(s.grep));
  }
  std::cout << "\n";
  for (const Search& s : f.searches) {
    Row(std::string("\"") + s.word + "\" in title or text", Cell(s.select, 2 * s.grep),
        std::to_string(s.selected) + " selected");
  }
  for (const Criterion& c : f.criteria) {
    Row(c.name, Cell(c.ms, 2 * f.read), std::to_string(c.selected) + " selected");
  }
  for (const Criterion& c : f.sorts) {
    Row(std::string("sorted by ") + c.name, Cell(c.ms, 2 * f.read));
  }
  for (const Keys& k : f.keys) {
    std::cout << "\nkeys, " << k.name << " (" << k.selected << " selected)\n";
    Row("  Down", Cell(k.down, kKeyTargetMs, true));
    Row("  PgDn", Cell(k.pgDn, kKeyTargetMs, true));
    Row("  PgUp", Cell(k.pgUp, kKeyTargetMs, true));
    Row("  End", Cell(k.end, kKeyTargetMs, true));
    Row("  Home", Cell(k.home, kKeyTargetMs, true));
  }
  std::cout << "\nEach selection and sort is the dialog's OK: the local copy, the count and\n"
               "the first page. grep reads the whole project directory (texts, database,\n"
               "log); the search reads the titles and the texts of the reports whose\n"
               "titles lack the string.\n";
}

int Usage(int status) {
  std::cout << "Usage: bench_select [--reports N] [DIR]\n"
               "Measures selecting and sorting on a generated project of N reports (1 to\n"
               "32767; default 30000) kept in DIR (default: the temporary folder's\n"
               "fixwell-bench-select).\n";
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return Main(argc, argv, "bench_select", "fixwell-bench-select", Usage,
              [](const stdfs::path& dir, std::optional<int> reports) {
                Print(MeasureSize(dir, reports.value_or(kDefaultReports)));
              });
}
