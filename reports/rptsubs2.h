// RPTSUBS2: the status summary and the work remaining report, two one-page
// tables of the whole project by priority, and what the reports of RPTSUBS3
// share with them: the cell format and the walks that put the problem list
// back where it stood.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "list/pr_list.h"
#include "platform/tablestore.h"
#include "records/fxwl.h"

// Counts and sums of hours; wide enough that no project's sum wraps (32767
// reports of three estimates of 32767 hours exceed 32 bits).
using Tally = std::int64_t;

// A number right-aligned in a cell of the given width, a zero as blanks; a
// number wider than its cell is printed whole, widening the cell.
std::string CellText(Tally value, int width = 6);

// The number of priority columns: the entries of the priority list, at most 6.
int PriorityColumns();
// The heading of the priority columns: for each, five blanks and its number,
// which ends above the last digit of its cells.
std::string PriorityHeading();

// Remembers the problem list's position, and puts the list back there (its
// sort order, its selection and its position) when Restore is called or, at
// the latest, when the report ends, also by a failure.
class ListPlace {
 public:
  ListPlace() : position_(CurrentPosition) {}
  ~ListPlace();
  ListPlace(const ListPlace&) = delete;
  ListPlace& operator=(const ListPlace&) = delete;
  void Restore();

 private:
  ListPosition position_;
  bool restored_ = false;
};

// The position of a column in the record's binding, checked when compiled.
consteval std::size_t Column(const char* name) {
  const std::size_t i = store::FieldIndex(kPrColumns, name);
  if (i == kPrColumns.size()) throw "PR_Data has no such column";
  return i;
}

// Walks every report of the project, whatever the selection, in the report
// table's order, calling each with the row read with the named columns only.
void WalkRows(const std::vector<std::string>& names,
              const std::function<void(const store::Row&)>& each);

// The same with the columns given by their positions in the binding, read
// into ProblemRecord for count.
template <std::size_t M>
void WalkProject(const std::array<std::size_t, M>& columns, const std::function<void()>& count) {
  std::vector<std::string> names;
  for (const std::size_t c : columns) names.emplace_back(kPrColumns[c].name);
  WalkRows(names, [&](const store::Row& row) {
    store::ReadRow(kPrColumns, row, ProblemRecord, columns);
    count();
  });
}

// The two reports; each ends with a form feed line and leaves the job open.
// The print output's error goes to the caller, the print run.
void PrintStatusSummary();
void PrintWorkRemaining();
