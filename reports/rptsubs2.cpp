// RPTSUBS2: the status summary and the work remaining report. Both count
// every report of the project in one pass over the report table, reading only
// the columns they use, into tables of one row per line and one column per
// priority (column 0 is "All"); a report whose priority lies beyond the list
// counts under the last priority, one below 1 under "All" only. The problem
// list is put back before a line is printed.
#include "reports/rptsubs2.h"

#include <algorithm>
#include <vector>

#include "platform/printout.h"
#include "platform/text.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/util.h"
#include "screens/pr.h"

namespace {

constexpr int kMostPriorities = 6;
using Row = std::array<Tally, kMostPriorities + 1>;

using printout::PrintLine;

constexpr std::array kStatusColumns{Column("Priority"), Column("Status")};
constexpr std::array kWorkColumns{Column("Priority"),  Column("Status"),     Column("IDate"),
                                  Column("RDate"),     Column("Est_IHours"), Column("Est_RHours"),
                                  Column("Est_VHours")};

// Adds a report of a priority to a row: to "All" and to its column.
void Add(Row& row, int priority, Tally amount) {
  const int columns = PriorityColumns();
  row[0] += amount;
  const int column = std::min(priority, columns);
  if (column >= 1) row[static_cast<std::size_t>(column)] += amount;
}

// A row of a table: its label, the "All" cell, two blanks and the priorities.
void PrintRow(const char* label, const Row& row) {
  std::string line = label + CellText(row[0]) + "  ";
  for (int p = 1; p <= PriorityColumns(); ++p) line += CellText(row[static_cast<std::size_t>(p)]);
  PrintLine(line);
}

std::string Rule() {
  std::string rule = "----";
  for (int c = 0; c <= PriorityColumns(); ++c) rule += "------";
  return rule;
}

Row Sum(const Row& a, const Row& b) {
  Row sum{};
  for (std::size_t c = 0; c < sum.size(); ++c) sum[c] = a[c] + b[c];
  return sum;
}

}  // namespace

std::string CellText(Tally value, int width) {
  if (value == 0) return std::string(static_cast<std::size_t>(width), ' ');
  return text::PadLeft(std::to_string(value), width);
}

int PriorityColumns() {
  return std::min(frmProbRpt.lstPriority.ListCount(), kMostPriorities);
}

std::string PriorityHeading() {
  std::string heading;
  for (int p = 1; p <= PriorityColumns(); ++p) heading += "     " + std::to_string(p);
  return heading;
}

ListPlace::~ListPlace() {
  try {
    Restore();
  } catch (...) {
    // The report's own failure is the one told.
  }
}

void ListPlace::Restore() {
  if (restored_ || !ReportTable) return;
  restored_ = true;
  ApplySortKey();
  FirstSelected();
  MoveToPosition(position_);
}

void WalkRows(const std::vector<std::string>& names,
              const std::function<void(const store::Row&)>& each) {
  if (!ReportTable) return;
  store::Table& table = *ReportTable;
  table.SetFilter({});
  table.SetStepColumns(names);
  table.MoveFirst();
  const long n = table.RecordCount();
  for (long i = 0; i < n && !table.AtEOF(); ++i) {
    each(table.Peek());
    table.MoveNext();
  }
}

void PrintStatusSummary() {
  Row open{}, closed{};
  std::array<Row, kPostponed + 1> byStatus{};
  {
    ListPlace place;
    WalkProject(kStatusColumns, [&] {
      const PrRecord& r = ProblemRecord;
      if (r.Status == kClosed) {
        Add(closed, r.Priority, 1);
        return;
      }
      Add(open, r.Priority, 1);
      if (r.Status >= kNew && r.Status <= kPostponed) {
        Add(byStatus[static_cast<std::size_t>(r.Status)], r.Priority, 1);
      }
    });
    place.Restore();
  }
  const std::string rule = "----------------" + Rule();
  PrintLine("STATUS SUMMARY REPORT");
  PrintLine();
  PrintLine("Priority           All  " + PriorityHeading());
  PrintLine(rule);
  PrintRow("OPEN            ", open);
  PrintLine();
  // Verified is printed before Failed.
  PrintRow("  New           ", byStatus[kNew]);
  PrintRow("  Assigned      ", byStatus[kAssigned]);
  PrintRow("  Investigated  ", byStatus[kInvestigated]);
  PrintRow("  Resolved      ", byStatus[kResolved]);
  PrintRow("  Verified      ", byStatus[kVerified]);
  PrintRow("  Failed        ", byStatus[kFailed]);
  PrintRow("  Postponed     ", byStatus[kPostponed]);
  PrintLine();
  PrintRow("CLOSED          ", closed);
  PrintLine(rule);
  PrintRow("TOTAL           ", Sum(open, closed));
  printout::NewPage();
}

// Only estimates count, and only of reports still open for work (below
// Postponed). They are summed as the rows store them, which another tool may
// have made wider than the record's 16 bits.
void PrintWorkRemaining() {
  Row investigation{}, resolution{}, verification{};
  {
    ListPlace place;
    std::vector<std::string> names;
    for (const std::size_t c : kWorkColumns) names.emplace_back(kPrColumns[c].name);
    WalkRows(names, [&](const store::Row& row) {
      store::ReadRow(kPrColumns, row, ProblemRecord, kWorkColumns);
      const PrRecord& r = ProblemRecord;
      if (r.Status >= kPostponed) return;
      if (r.IDate == 0 && r.RDate == 0) {
        Add(investigation, r.Priority, row.Int(Column("Est_IHours")));
      }
      if (r.RDate == 0 || r.Status == kFailed) {
        Add(resolution, r.Priority, row.Int(Column("Est_RHours")));
      }
      if (r.Status < kVerified) Add(verification, r.Priority, row.Int(Column("Est_VHours")));
    });
    place.Restore();
  }
  const std::string rule = "------------------" + Rule();
  PrintLine("WORK REMAINING REPORT");
  PrintLine();
  PrintLine("Priority             All  " + PriorityHeading());
  PrintLine(rule);
  PrintLine();
  PrintRow("  Investigation   ", investigation);
  PrintRow("  Resolution      ", resolution);
  PrintRow("  Verification    ", verification);
  PrintLine(rule);
  PrintRow("Total Hours       ", Sum(Sum(investigation, resolution), verification));
  printout::NewPage();
}
