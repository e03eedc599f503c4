// bench_view: what viewing a report and typing in the text window cost on a
// large project, against the plain cost of the files behind them.
//
//   bench_view [--reports N] [DIR]
//
// The project has 30,000 reports unless N is given; its data set
// (DIR/reports-N/home, made by fixwell-setup and fixwell-gen with a team of
// 12) is made once and reused while it holds its reports; DIR defaults to the
// system's temporary folder/fixwell-bench-view. Everything runs headless with
// the script driver attached, and each figure includes drawing the screen for
// it. Every operation is repeated and its median printed.
//
// Measured:
//   the refresh before a command (RefreshLocalDatabase) after another process
//   saved one report through the program's save (this program started again
//   with --save-one), and with nothing changed;
//   View and Next from the list, with the screen drawn;
//   keys in the text window in an edit, holding a 1 MB log of 14,000 lines:
//   a character typed in the middle, Enter, Down and PgDn scrolling, End and
//   Ctrl+End, each from the key to the finished screen; and Paste File of
//   a 1 MB file, from the menu pick to the finished screen.
//
// Targets: the refresh after a save at most 2 x cp of the database file; the
// refresh with nothing changed under 1 ms; View and Next under 5 ms plus the
// read of the report's text file; a key in the text window under 5 ms; Paste
// File of 1 MB under 50 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "list/pr_list.h"
#include "list/problist.h"
#include "platform/forms.h"
#include "platform/script.h"
#include "platform/text.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "screens/editwin.h"
#include "screens/pr.h"
#include "shell/mainmenu.h"
#include "shell/state.h"

#include "bench_common.h"

namespace {

using namespace bench;

constexpr int kDefaultReports = 30000;
constexpr DataSet kData;  // project BIG, a team of 12; bench_command's too
constexpr double kRefreshIdleTargetMs = 1.0;
constexpr double kViewTargetMs = 5.0;
constexpr double kKeyTargetMs = 5.0;
constexpr double kPasteTargetMs = 50.0;
constexpr int kLogLines = 14000;  // of about 75 characters: a little over 1 MB

// The script driver, timing each key from its delivery to the next screen
// drawn, by the label the bench gives it.
class TimedScript : public ui::ScriptDriver {
 public:
  // The label of the keys queued from now on.
  void Label(std::string label) {
    Then([this, label] { label_ = label; });
  }

  ui::Event Next(const ui::WaitState& state, bool wait) override {
    ui::Event e = ScriptDriver::Next(state, wait);
    if (e.type == ui::Event::Type::Key && !label_.empty()) {
      timing_ = true;
      start_ = Clock::now();
    }
    return e;
  }

  void Flush(const ui::Screen& screen, const ui::Caret& caret) override {
    ScriptDriver::Flush(screen, caret);
    if (!timing_) return;
    timing_ = false;
    figures_[label_].push_back(Ms(Clock::now() - start_));
  }

  double MedianOf(const std::string& label) const {
    auto it = figures_.find(label);
    return it == figures_.end() ? 0 : Median(it->second);
  }
  std::size_t CountOf(const std::string& label) const {
    auto it = figures_.find(label);
    return it == figures_.end() ? 0 : it->second.size();
  }

 private:
  std::string label_;
  bool timing_ = false;
  Clock::time_point start_;
  std::map<std::string, std::vector<double>> figures_;
};

// Plays the script in the program's main loop to its end.
void RunScript(TimedScript& script) {
  script.Then([] { ui::EndProgram(0); });
  try {
    ui::Run();
  } catch (const ui::ProgramEnd&) {
  }
}

// A log such as users paste: numbered lines of about 75 characters.
std::string LogText(int lines) {
  std::string text;
  text.reserve(static_cast<std::size_t>(lines) * 80);
  char line[128];
  for (int i = 1; i <= lines; ++i) {
    std::snprintf(line, sizeof line,
                  "%s12-03-1994 14:%02d:%02d  host%02d  request %06d served in %3d ms, status ok",
                  i == 1 ? "" : "\r\n", i / 60 % 60, i % 60, i % 17, i, i * 37 % 1000);
    text += line;
  }
  return text;
}

struct Figures {
  int reports = 0;
  std::uintmax_t dbBytes = 0;
  double cp = 0;
  double refreshSaved = 0, refreshIdle = 0;
  double textRead = 0, view = 0, next = 0;
  std::size_t textBytes = 0;
  double typed = 0, enter = 0, down = 0, pgDn = 0, end = 0, ctrlEnd = 0, paste = 0;
  std::size_t logBytes = 0;
  bool pasteWhole = false;
};

// The report shown: one in the middle of the list.
void ToMiddleOfList() {
  ListPosition middle = SelectedCount / 2;
  MoveToPosition(middle);
  ui::Refresh();
}

void MeasureRefresh(Figures& f, const stdfs::path& dir, const stdfs::path& home) {
  const std::string db = DatabaseOf(home, kData);
  f.dbBytes = stdfs::file_size(db);
  f.cp = CopyMs(db, dir);

  ToMiddleOfList();
  const int number = ProblemRecord.Number;
  OtherWorkstation elsewhere(home, dir);
  int serial = 0;
  // Another workstation saves a report of the list before each refresh.
  f.refreshSaved = Measure(
      7, [] { RefreshLocalDatabase(); },
      [&] { elsewhere.Save(1 + (number + 1000 * ++serial) % f.reports); });
  f.refreshIdle = Measure(101, [] { RefreshLocalDatabase(); });
}

void MeasureView(Figures& f) {
  ToMiddleOfList();
  const std::string path = ReportTextPath(ProblemRecord.Number);
  f.textBytes = static_cast<std::size_t>(stdfs::file_size(path));
  f.textRead = Measure(101, [&] {
    std::ifstream in(path, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    if (content.size() != f.textBytes) throw std::runtime_error("short read of " + path);
  });
  const ViewTimes t = MeasureViewAndNext(21, 101);
  f.view = t.view;
  f.next = t.next;
}

// An edit of the shown report with the log as its Description, the caret in
// the middle.
void BeginLogEdit(const std::string& log) {
  frmMainMenu.menuView.onClick();
  CurrentAction = Action::Modify;
  SetViewMenus(false);
  SetEditMenus(true);
  for (ui::Control* field : DataFormFields()) field->enabled = true;
  ReportTexts.Description = log;
  ShowTextOf(kDescriptionCaption);
  frmEditWin.txtInfo.enabled = true;
  frmEditWin.txtInfo.foreColor = ui::color::Black;
  frmEditWin.txtInfo.SetFocus();
  frmEditWin.txtInfo.SetSelStart(text::Length(log) / 2);
  ui::Refresh();
}

void MeasureTextWindow(Figures& f, TimedScript& script, const stdfs::path& dir) {
  const std::string log = LogText(kLogLines);
  f.logBytes = log.size();
  ToMiddleOfList();
  BeginLogEdit(log);
  ui::Control& info = frmEditWin.txtInfo;
  const int middle = text::Length(log) / 2;

  script.Label("typed");
  for (int i = 0; i < 60; ++i) script.Type("x");
  script.Label("");
  script.Then([&] { info.SetSelStart(middle); });
  script.Label("enter");
  for (int i = 0; i < 60; ++i) script.Key(ui::key::Enter);
  script.Label("");
  script.Then([&] { info.SetSelStart(middle); });
  script.Label("down");
  for (int i = 0; i < 200; ++i) script.Key(ui::key::Down);
  script.Label("pgdn");
  for (int i = 0; i < 100; ++i) script.Key(ui::key::PgDn);
  script.Label("");
  script.Then([&] { info.SetSelStart(middle); });
  for (int i = 0; i < 40; ++i) {
    script.Label("end");
    script.Key(ui::key::End);
    script.Label("");
    script.Key(ui::key::Home).Key(ui::key::Down);
  }
  for (int i = 0; i < 30; ++i) {
    script.Label("ctrl+end");
    script.Key(ui::key::End, ui::shift::Ctrl);
    script.Label("");
    script.Key(ui::key::Home, ui::shift::Ctrl);
  }
  RunScript(script);
  f.typed = script.MedianOf("typed");
  f.enter = script.MedianOf("enter");
  f.down = script.MedianOf("down");
  f.pgDn = script.MedianOf("pgdn");
  f.end = script.MedianOf("end");
  f.ctrlEnd = script.MedianOf("ctrl+end");

  // Paste File of a file as long as the log, into the log's middle.
  const stdfs::path file = dir / "pasted.log";
  {
    std::ofstream out(file, std::ios::binary);
    out << log << "\r\n";
  }
  // Each paste adds a line break and the file's lines.
  const std::size_t pastedBytes = 2 * log.size() + 2;
  f.pasteWhole = true;
  f.paste = Measure(
      7,
      [&] {
        script.ExpectInput("Enter name of file to paste", file.string());
        frmMainMenu.menuEditPasteFile.onClick();
        ui::Refresh();
        f.pasteWhole &= info.Text().size() == pastedBytes;
      },
      [&] {
        info.SetText(log);
        info.SetSelStart(middle);
        ui::Refresh();
      });
  stdfs::remove(file);
  ReturnToList();
}

Figures MeasureProject(const stdfs::path& dir, int n) {
  const stdfs::path home = PrepareHome(ReportsHome(dir, n), n, kData);
  Figures f;
  f.reports = n;
  ResetProgramState();
  TimedScript script;
  ui::Attach(script);
  SignOn(home, kData);
  // The local copy lands in the current folder, as the program's does.
  stdfs::current_path(dir);
  ui::SetMainWindow(frmMainMenu);
  ui::Show(frmMainMenu);
  EnterListMode();
  OpenProblemList();
  ui::Refresh();
  MeasureRefresh(f, dir, home);
  MeasureView(f);
  MeasureTextWindow(f, script, dir);
  CloseLocalCopy();
  ui::Detach();
  return f;
}

void Row(const std::string& label, const std::string& cell) {
  std::cout << Padded(label, 44) << cell << "\n";
}

void Print(const Figures& f) {
  std::cout << "\nViewing and the text window, " << f.reports
            << " reports: medians in ms, each against its target\n\n";
  Row("cp of the database file (" + std::to_string(f.dbBytes / 1024) + " KiB)", Fixed(f.cp));
  Row("read of the report's text file (" + std::to_string(f.textBytes) + " B)", Fixed(f.textRead));
  std::cout << "\n";
  Row("refresh after another process saved", Cell(f.refreshSaved, 2 * f.cp));
  Row("refresh with nothing changed", Cell(f.refreshIdle, kRefreshIdleTargetMs, true));
  Row("View, with the screen", Cell(f.view, kViewTargetMs + f.textRead, true));
  Row("Next, with the screen", Cell(f.next, kViewTargetMs + f.textRead, true));
  std::cout << "\nText window in an edit, a log of " << f.logBytes << " bytes (" << kLogLines
            << " lines); key to finished screen\n\n";
  Row("a character typed in the middle", Cell(f.typed, kKeyTargetMs, true));
  Row("Enter in the middle", Cell(f.enter, kKeyTargetMs, true));
  Row("Down, scrolling", Cell(f.down, kKeyTargetMs, true));
  Row("PgDn", Cell(f.pgDn, kKeyTargetMs, true));
  Row("End", Cell(f.end, kKeyTargetMs, true));
  Row("Ctrl+End", Cell(f.ctrlEnd, kKeyTargetMs, true));
  Row("Paste File of " + std::to_string(f.logBytes + 2) + " bytes",
      Cell(f.paste, kPasteTargetMs, true) + (f.pasteWhole ? "" : "  (the text came out wrong)"));
}

int Usage(int status) {
  std::cout << "Usage: bench_view [--reports N] [DIR]\n"
               "Measures the refresh, View and Next, and the text window on a generated\n"
               "project of N reports (1 to 32767; default 30000) kept in DIR (default: the\n"
               "temporary folder's fixwell-bench-view).\n";
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--save-one") {
    return Guarded("bench_view --save-one",
                   [&] { return SaveOne(argv[2], std::atoi(argv[3]), argv[4], kData); });
  }
  return Main(argc, argv, "bench_view", "fixwell-bench-view", Usage,
              [](const stdfs::path& dir, std::optional<int> reports) {
                Print(MeasureProject(dir, reports.value_or(kDefaultReports)));
              });
}
