// RPTSUBS3: the reports that follow the transaction log, the detection
// methods and the problem list. The log is printed in its own order, oldest
// first, the lines of the period only; the statistics count the whole
// project; the range follows report numbers, whatever the list's order; the
// list and the printouts of the selection follow the list. Each puts the
// problem list back where it stood (the range its order too), also when it
// fails.
#include "reports/rptsubs3.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "list/pr_list.h"
#include "platform/files.h"
#include "platform/printout.h"
#include "platform/text.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "records/util.h"
#include "reports/reports.h"
#include "reports/rptsubs1.h"
#include "reports/rptsubs2.h"
#include "screens/pr.h"

namespace {

constexpr int kMostMethods = 30;
constexpr int kMostPriorities = 6;
constexpr int kMethodWidth = 30;

using printout::PrintLine;

constexpr std::array kDetectColumns{Column("Priority"), Column("Detect")};

// The project's log, beside its reports, as the save appends it.
std::string LogFile() {
  return fs::Join(ProjectDirOf(CurrentProject), "transact.log");
}

DayNumber DayOf(const ui::Control& field) {
  DayNumber day = 0;
  ParseDate(field.Text(), day);
  return day;
}

}  // namespace

// A line shorter than 11 characters, or whose first ten are no date, is not
// of any period and is passed over. The first save of a project makes its
// log, so a project without one has no lines to print.
void PrintTransactionLog() {
  const DayNumber start = DayOf(frmReports.txtStartDate);
  const DayNumber end = DayOf(frmReports.txtEndDate);
  PrintLine("TRANSACTION LOG from " + DateText(start) + " until " + DateText(end));
  const std::string path = LogFile();
  std::vector<std::string> lines;
  std::string cause;
  // A last line still being appended by another workstation is left out.
  if (!fs::ReadEndedLines(path, lines, &cause) && fs::KindOf(path) != fs::PathKind::Missing) {
    throw PrintFailure{"Can't open file ", path, cause};
  }
  for (const std::string& line : lines) {
    if (text::Length(line) < 11) continue;
    const std::string shown = LogDateToDisplay(text::Left(line, 10));
    DayNumber day = 0;
    if (!ParseDate(shown, day) || day < start || day > end) continue;
    PrintLine(shown + text::Sub(line, 10));
  }
  printout::NewPage();
}

// Methods are found in the list as the collating comparison finds them;
// a report whose method is not listed, or whose priority is outside 1 to 6,
// is not counted.
void PrintDetectionStatistics() {
  const ui::Control& methods = frmProbRpt.lstDetect;
  std::array<std::array<Tally, kMostMethods>, kMostPriorities + 1> counts{};
  {
    ListPlace place;
    std::unordered_map<std::string, int> found;  // a stored method's entry
    WalkProject(kDetectColumns, [&] {
      const PrRecord& r = ProblemRecord;
      auto at = found.find(r.Detect);
      if (at == found.end()) at = found.emplace(r.Detect, FindListItem(methods, r.Detect)).first;
      const int g = at->second;
      if (g < 0 || g >= kMostMethods || r.Priority < 1 || r.Priority > kMostPriorities) return;
      ++counts[static_cast<std::size_t>(r.Priority)][static_cast<std::size_t>(g)];
    });
    place.Restore();
  }
  const int n = PriorityColumns();
  const int m = std::min(methods.ListCount(), kMostMethods);
  const std::string dashes(static_cast<std::size_t>(n * 6 + 38), '-');
  PrintLine("DETECTION STATISTICS");
  PrintLine();
  PrintLine("Priority" + std::string(23, ' ') + "All  " + PriorityHeading());
  PrintLine(dashes);
  for (int g = 0; g < m; ++g) {
    Tally total = 0;
    std::string cells;
    for (int p = 1; p <= n; ++p) {
      const Tally count = counts[static_cast<std::size_t>(p)][static_cast<std::size_t>(g)];
      total += count;
      cells += CellText(count);
    }
    PrintLine(text::PadToCells(methods.List(g), kMethodWidth) + CellText(total, 4) + "  " + cells);
  }
  PrintLine(dashes);
  printout::NewPage();
}

void PrintReportList() {
  PrintLine("PROBLEM REPORT LIST");
  PrintLine();
  {
    ListPlace place;
    FirstSelected();
    for (ListPosition i = 0; i < SelectedCount && ReportTable && !ReportTable->AtEOF(); ++i) {
      PrintLine(FormatListLine());
      NextSelected();
    }
    place.Restore();
  }
  printout::NewPage();
}

// Numbers run from 1 without gaps, so the k-th report in number order is
// report k; a first number above the last prints nothing.
void PrintReportRange() {
  const long first = ReportNumberIn(frmReports.txtFirstPR);
  const long last = ReportNumberIn(frmReports.txtLastPR);
  if (!ReportTable) return;
  ListPlace place;
  store::Table& table = *ReportTable;
  table.SetFilter({});
  table.SetStepColumns({});
  table.SetIndex("IdxNumber");
  table.MoveFirst();
  for (long i = 1; i < first && !table.AtEOF(); ++i) table.MoveNext();
  for (long number = first; number <= last && !table.AtEOF(); ++number) {
    ReadCurrentReport();
    ReadReportTexts();
    PrintReport();
    table.MoveNext();
  }
  place.Restore();
}

// Each step of the list leaves its report in ProblemRecord, read whole.
void PrintSelectedReports() {
  ListPlace place;
  FirstSelected();
  for (ListPosition i = 0; i < SelectedCount && ReportTable && !ReportTable->AtEOF(); ++i) {
    ReadReportTexts();
    PrintReport();
    NextSelected();
  }
  place.Restore();
}
