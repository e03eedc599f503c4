// The problem list model. The report table is PR_Data of this workstation's
// local copy of the project database; the list is computed from it on demand.
//
// Invariant kept by every operation that moves:
//   1. CurrentPosition is 0 with the cursor at the start of the table, 1 to
//      SelectedCount with the cursor on that selected report (and the report
//      in ProblemRecord), or SelectedCount + 1 with the cursor at its end.
//   2. The list window's lines show consecutive positions and CurrentRow is
//      the line of CurrentPosition, the only one in reverse video.
//   3. The scroll bar's value is CurrentPosition. Writing it raises the
//      bar's Change at once; ScrollGuard, raised while the model writes,
//      makes that handler ignore it.
//
// The cost follows what the list shows. The table store tests the criteria
// it can (StoredCriteria, term for term the checks of MatchesSelection), so
// the count is the database's and a step passes over the rows they refuse
// without reading them; only "contains", which folds every letter and may
// read the text files, is tested here, on the rows the store leaves, reading
// only the columns it looks at. It is worked out once per count, the text
// files searched on several threads, and then looked up; when it keeps few
// reports their numbers go to the store as one more criterion. An end of the
// list nearer than the current place is reached in one move, so Home and End
// cost a page.
#include "list/pr_list.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "list/problist.h"
#include "list/select.h"
#include "platform/files.h"
#include "platform/forms.h"
#include "platform/text.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "records/util.h"

ListPosition SelectedCount = 0;
ListPosition CurrentPosition = 0;
ListPosition CurrentRow = 0;
int ScrollGuard = 0;

namespace {

constexpr int kLastRow = kListRows - 1;
// Raises ScrollGuard while it lives and tells whether it was down before.
class GuardRaise {
 public:
  GuardRaise() : first_(ScrollGuard++ == 0) {}
  ~GuardRaise() { --ScrollGuard; }
  GuardRaise(const GuardRaise&) = delete;
  GuardRaise& operator=(const GuardRaise&) = delete;
  bool First() const { return first_; }

 private:
  bool first_;
};

// Captions mark access letters with "&": a title's own "&" is doubled.
void SetLine(int row, std::string_view line) {
  std::string caption;
  for (char c : line) {
    caption += c;
    if (c == '&') caption += '&';
  }
  frmProbList.lblProblem[row].caption = caption;
}

bool AtStart() {
  return !ReportTable || ReportTable->AtBOF();
}
bool AtEnd() {
  return !ReportTable || ReportTable->AtEOF();
}

bool IsAssignedTo(const PrRecord& r, const std::string& name, bool needWork) {
  if (r.Status == kClosed) return false;
  const bool investigator = text::CollateEqual(name, r.Investigator);
  const bool resolver = text::CollateEqual(name, r.Resolver);
  const bool verifier = text::CollateEqual(name, r.Verifier);
  if (!needWork) return investigator || resolver || verifier;
  return (investigator && r.IDate == 0 && r.RDate == 0) || (resolver && r.RDate == 0) ||
         (verifier && r.VDate == 0);
}

// IsAssignedTo as a filter of the store.
store::Filter AssignedTo(const std::string& name, bool needWork) {
  using store::AllOf, store::Equal;
  const store::Value noDate = 0.0;
  std::vector<store::Filter> roles;
  if (!needWork) {
    roles = {Equal("Investigator", name), Equal("Resolver", name), Equal("Verifier", name)};
  } else {
    roles = {AllOf({Equal("Investigator", name), Equal("IDate", noDate), Equal("RDate", noDate)}),
             AllOf({Equal("Resolver", name), Equal("RDate", noDate)}),
             AllOf({Equal("Verifier", name), Equal("VDate", noDate)})};
  }
  return AllOf({store::NotEqual("Status", std::int64_t{kClosed}), store::AnyOf(std::move(roles))});
}

// The criteria of MatchesSelection the store tests, as its filter: a row
// passes exactly when the first five checks there pass.
store::Filter StoredCriteria() {
  const SelectForm& s = frmSelect;
  std::vector<store::Filter> all;
  if (s.chkStatus[0].Value() != 0) {
    std::vector<store::Value> ticked;
    for (int status = kNew; status <= kClosed; ++status) {
      if (s.chkStatus[status].Value() != 0) ticked.emplace_back(std::int64_t{status});
    }
    all.push_back(store::OneOf("Status", std::move(ticked)));
  }
  if (s.chkAssignedTo.Value() != 0) {
    all.push_back(AssignedTo(s.txtAssignedTo.Text(), s.chkNeedWork.Value() != 0));
  }
  if (s.chkOrigBy.Value() != 0) all.push_back(store::Equal("Originator", s.txtOrigBy.Text()));
  if (s.chkPriority.Value() != 0) {
    all.push_back(store::AtMost("Priority", NumberValue(s.txtPriority.Text())));
  }
  if (s.chkType.Value() != 0) all.push_back(store::Equal("PType", s.txtType.Text()));
  return store::AllOf(std::move(all));
}

// The criteria the store cannot test, checked row by row: "contains", which
// folds every letter and may read the report's text file. An empty search
// string is in every report.
bool HasRowCriteria() {
  return frmSelect.chkContains.Value() != 0 && !frmSelect.txtContains.Text().empty();
}

// "Contains" for one report, read afresh: the title, then (with "or in text")
// the four texts as its text file lays them out. A text file that cannot be
// read is searched as empty, without a message, so one bad file neither
// stops a walk nor asks the user once per step.
bool ContainsSearchString(const std::string& wanted) {
  const std::u32string needle = text::FoldCase(wanted);
  if (text::ContainsFolded(ProblemRecord.Title, needle)) return true;
  if (frmSelect.chkInText.Value() == 0) return false;
  return SearchReportTexts({ProblemRecord.Number}, needle)[0];
}

// The index a sort key names; a key that names none sorts by number.
std::string SortIndexOf(std::string_view key) {
  const std::string trimmed = text::Trim(key);
  if (text::CollateEqual(trimmed, "Date")) return "IdxTranDate";
  for (const char* known : {"Number", "Priority", "Status"}) {
    if (text::CollateEqual(trimmed, known)) return std::string("Idx") + known;
  }
  return "IdxNumber";
}

// The column an index of PR_Data orders by.
std::string OrderColumn(const std::string& indexName) {
  for (const store::Index& index : PrDataTable().indexes) {
    if (index.name == indexName) return index.column;
  }
  return "Number";
}

// What a count found out, kept for the steps after it while the criteria
// and the order are those it was made for:
//   - "contains" for every report the store passed, the text files searched
//     on several threads at once, so a step looks a report up instead of
//     reading its text file again (a report it does not know, one another
//     workstation added since, is tested afresh);
//   - when the passing reports are few, their numbers and their keys in the
//     list's order, handed to the store as further criteria: the database
//     then finds them through its indexes, so a step over a list that keeps
//     1 report in 1,000 does not test every row in between. The store counts
//     them once more to be sure they are exactly the reports passing.
struct CountAnswers {
  bool known = false;
  std::string database;  // ProjectDbPath
  std::string order;     // the index the list walks
  store::Filter stored;  // the criteria the store tested
  bool contains = false;
  std::string wanted;  // the search string
  bool inText = false;
  std::vector<std::uint8_t> answer;  // "contains" by report number: 0 not known, 1 fails, 2 passes
  long passing = 0;
  std::optional<store::Filter> few;  // stored, narrowed to the passing reports
};
CountAnswers Answers;

constexpr std::uint8_t kUnknown = 0, kFails = 1, kPasses = 2;
// Up to this many passing reports the store is handed them. Each new search
// of the database's index costs a little for each one handed over, which
// pays while they are sparse enough: about 1 in 100 on a full project.
constexpr long kFewPassing = 250;

std::size_t AnswerSlot(int number) {
  return static_cast<std::uint16_t>(number);
}

// A report's "contains" depends only on its title, its texts and the search;
// the stored criteria decide only which reports have an answer.
bool ContainsAnswersHold() {
  const CountAnswers& c = Answers;
  return c.known && c.contains && c.database == ProjectDbPath &&
         c.inText == (frmSelect.chkInText.Value() != 0) && c.wanted == frmSelect.txtContains.Text();
}

bool PassesRowCriteria() {
  if (frmSelect.chkContains.Value() == 0) return true;
  if (ContainsAnswersHold()) {
    const std::uint8_t a = Answers.answer[AnswerSlot(ProblemRecord.Number)];
    if (a != kUnknown) return a == kPasses;
  }
  return ContainsSearchString(frmSelect.txtContains.Text());
}

// The passing reports as the store should be handed them, when the count
// found them few and the selection and order are still those of the count.
const store::Filter* FewPassing(const store::Filter& stored, bool contains) {
  const CountAnswers& c = Answers;
  if (!c.known || !c.few || c.database != ProjectDbPath || c.contains != contains ||
      c.order != SortIndexOf(frmSelect.txtSortKey.Text()) || !(c.stored == stored)) {
    return nullptr;
  }
  return !contains || ContainsAnswersHold() ? &*c.few : nullptr;
}

// The columns the row test reads: the title, and the number whose text
// file "or in text" searches.
constexpr std::size_t kNumberColumn = store::FieldIndex(kPrColumns, "Number");
constexpr std::size_t kTitleColumn = store::FieldIndex(kPrColumns, "Title");
static_assert(kNumberColumn < kPrColumns.size() && kTitleColumn < kPrColumns.size());
constexpr std::array<std::size_t, 2> kRowTestColumns{kNumberColumn, kTitleColumn};

void ReadRowTestColumns() {
  store::ReadRow(kPrColumns, ReportTable->Peek(), ProblemRecord, kRowTestColumns);
}

const std::vector<std::string>& RowTestColumnNames() {
  static const std::vector<std::string> names{kPrColumns[kNumberColumn].name,
                                              kPrColumns[kTitleColumn].name};
  return names;
}

// A passing report as the store is handed it: its number and its key.
struct Passing {
  int number;
  store::Value key;
};

// Walks the reports the store passes, reading the number, the key of the
// order and (for "contains") the title.
template <typename Visit>
void WalkStored(const std::string& keyColumn, bool withTitle, Visit visit) {
  std::vector<std::string> columns{kPrColumns[kNumberColumn].name, keyColumn};
  if (withTitle) columns.push_back(kPrColumns[kTitleColumn].name);
  ReportTable->SetStepColumns(columns);
  const std::size_t key = static_cast<std::size_t>(PrDataTable().ColumnIndex(keyColumn));
  for (ReportTable->MoveFirst(); !ReportTable->AtEOF(); ReportTable->MoveNext()) {
    const store::Row& row = ReportTable->Peek();
    if (withTitle) ReadRowTestColumns();
    visit(static_cast<int>(row.Int(kNumberColumn)), row.values[key]);
  }
}

// "Contains" for every report that passes the stored criteria: titles here,
// the text files of the rest all at once. Keeps the passing reports while
// they are few.
void WorkOutContains(CountAnswers& c, const std::string& keyColumn, std::vector<Passing>& passing) {
  c.contains = true;
  c.wanted = frmSelect.txtContains.Text();
  c.inText = frmSelect.chkInText.Value() != 0;
  c.answer.assign(std::size_t{1} << 16, kUnknown);
  const std::u32string needle = text::FoldCase(c.wanted);
  std::vector<Passing> unsure;  // reports whose titles lack the string
  WalkStored(keyColumn, true, [&](int number, const store::Value& key) {
    if (text::ContainsFolded(ProblemRecord.Title, needle)) {
      c.answer[AnswerSlot(number)] = kPasses;
      if (passing.size() <= static_cast<std::size_t>(kFewPassing)) passing.push_back({number, key});
    } else if (c.inText) {
      unsure.push_back({number, key});
    } else {
      c.answer[AnswerSlot(number)] = kFails;
    }
  });
  if (!unsure.empty()) {
    std::vector<int> numbers;
    numbers.reserve(unsure.size());
    for (const Passing& p : unsure) numbers.push_back(p.number);
    const std::vector<bool> inTexts = SearchReportTexts(numbers, needle);
    for (std::size_t i = 0; i < unsure.size(); ++i) {
      c.answer[AnswerSlot(unsure[i].number)] = inTexts[i] ? kPasses : kFails;
      if (inTexts[i] && passing.size() <= static_cast<std::size_t>(kFewPassing)) {
        passing.push_back(std::move(unsure[i]));
      }
    }
  }
  c.passing = static_cast<long>(std::count(c.answer.begin(), c.answer.end(), kPasses));
}

// The stored criteria narrowed to the passing reports: the keys of the
// order, which lets the database find them through the order's own index,
// and (by number, or for "contains", which the store cannot test) their
// numbers. Kept only when the store counts exactly the passing reports.
void NarrowToPassing(CountAnswers& c, const std::string& keyColumn,
                     const std::vector<Passing>& passing) {
  std::vector<store::Value> numbers, keys;
  for (const Passing& p : passing) {
    numbers.emplace_back(std::int64_t{p.number});
    if (std::find(keys.begin(), keys.end(), p.key) == keys.end()) keys.push_back(p.key);
  }
  std::vector<store::Filter> all{c.stored};
  if (keyColumn == "Number" || c.contains) {
    all.push_back(store::OneOf("Number", std::move(numbers)));
  }
  if (keyColumn != "Number") all.push_back(store::OneOf(keyColumn, std::move(keys)));
  store::Filter narrowed = store::AllOf(std::move(all));
  ReportTable->SetFilter(narrowed);
  if (ReportTable->CountPassing() == c.passing) c.few = std::move(narrowed);
}

// Counts the selection as the dialog holds it now and keeps what the count
// found out.
long WorkOutSelection() {
  CountAnswers& c = Answers;
  c = CountAnswers{};
  c.database = ProjectDbPath;
  c.order = SortIndexOf(frmSelect.txtSortKey.Text());
  c.stored = StoredCriteria();
  const std::string keyColumn = OrderColumn(c.order);
  ReportTable->SetFilter(c.stored);
  std::vector<Passing> passing;
  if (HasRowCriteria()) {
    WorkOutContains(c, keyColumn, passing);
  } else {
    c.passing = ReportTable->CountPassing();
    if (c.passing <= kFewPassing && c.passing < ReportTable->RecordCount()) {
      WalkStored(keyColumn, false, [&](int number, const store::Value& key) {
        passing.push_back({number, key});
      });
    }
  }
  if (c.passing <= kFewPassing && c.passing < ReportTable->RecordCount()) {
    NarrowToPassing(c, keyColumn, passing);
  }
  c.known = true;
  return c.passing;
}

// Hands the selection, as the dialog holds it now, to the store; true when
// the rows the store passes must still be tested here.
bool FollowSelection() {
  const store::Filter stored = StoredCriteria();
  bool rowTest = HasRowCriteria();
  if (const store::Filter* few = FewPassing(stored, rowTest)) {
    ReportTable->SetFilter(*few);
    rowTest = false;
  } else {
    ReportTable->SetFilter(stored);
  }
  ReportTable->SetStepColumns(rowTest ? RowTestColumnNames() : std::vector<std::string>{});
  return rowTest;
}

constexpr store::Table::Bookmark kStartMark{0, -1}, kEndMark{0, 1};

// Moves the cursor to the next selected report in the direction given, or
// to that end of the table; the report it stops on is read whole.
void StepToSelected(bool forward) {
  const bool rowTest = FollowSelection();
  for (;;) {
    if (forward) {
      ReportTable->MoveNext();
    } else {
      ReportTable->MovePrevious();
    }
    if (forward ? ReportTable->AtEOF() : ReportTable->AtBOF()) return;
    if (!rowTest) break;
    ReadRowTestColumns();
    if (PassesRowCriteria()) break;
  }
  ReadCurrentReport();
}

// An end of the list nearer to the target than the current place is
// reached in one move of the cursor, the rest in steps from there.
void StartAtNearerEnd(ListPosition target) {
  if (!ReportTable) return;
  const ListPosition end = SelectedCount + 1;
  const ListPosition fromHere = std::abs(target - CurrentPosition);
  if (target < fromHere && target <= end - target) {
    ReportTable->GoTo(kStartMark);
    CurrentPosition = 0;
  } else if (end - target < fromHere) {
    ReportTable->GoTo(kEndMark);
    CurrentPosition = end;
  } else {
    return;
  }
  const GuardRaise guard;
  if (guard.First()) frmProbList.scrVertical.SetValue(CurrentPosition);
}

// A far report of a selection the store decides alone is found by the
// database's count from the nearer end, not by steps; false when the walk
// is short, rows are tested here, or the count has gone stale.
bool JumpToPosition(ListPosition target) {
  constexpr ListPosition kShortWalk = 32;
  if (!ReportTable || target < 1 || target > SelectedCount) return false;
  if (std::abs(target - CurrentPosition) <= kShortWalk) return false;
  if (FollowSelection()) return false;
  const bool fromEnd = SelectedCount - target < target - 1;
  const long n = fromEnd ? SelectedCount - target + 1 : target;
  if (!ReportTable->MoveToNth(n, fromEnd)) return false;
  CurrentPosition = target;
  ReadCurrentReport();
  const GuardRaise guard;
  if (guard.First()) frmProbList.scrVertical.SetValue(CurrentPosition);
  return true;
}

}  // namespace

void SetLineHighlight(int row, bool on) {
  if (row >= 0 && row < kListRows) frmProbList.lblProblem[row].reverse = on;
}

void OpenProblemList() {
  ui::SetBusy(true);
  frmProbList.top = 0;
  frmProbList.caption = CurrentProject + ": Problem List";
  ApplySortKey();
  CheckSharedLocks();
  RemakeLocalCopy();
  // What killed saves left: their temporaries go, their pending records are
  // completed.
  if (ReadOnlyReason().empty()) fs::RemoveStaleTemporaries(ProjectDirOf(CurrentProject));
  CompletePendingSaves();
  SelectedCount = CountSelected();
  ScrollGuard = 1;
  ui::Control& bar = frmProbList.scrVertical;
  bar.min = 0;
  bar.max = SelectedCount + 1;
  bar.SetValue(1);
  FirstSelected();
  ListPosition top = 1, target = 1;
  ShowListPage(top, target);
  ui::Show(frmProbList);
  ui::SetBusy(false);
  ScrollGuard = 0;
}

// A report just originated becomes the last line, wherever the sort key puts
// it; otherwise the same position stays on the same row, or the last report
// when the list has shrunk below it.
void RefreshProblemList() {
  if (!ReportTable) return;
  ShowStatus("Updating problem list");
  const int old = CurrentPosition;
  SelectedCount = CountSelected();
  if (ScrollGuard == 0) {
    frmProbList.scrVertical.min = 0;
    frmProbList.scrVertical.max = SelectedCount + 1;
  }
  FirstSelected();
  const int n = SelectedCount;
  int top, target;
  if (CurrentAction == Action::Originate) {
    top = n < kListRows ? 1 : LastPageTop(n);
    target = n;
  } else if (n >= old) {
    top = old - CurrentRow;
    target = old;
  } else {
    top = n - CurrentRow + 1;
    target = n;
  }
  ShowListPage(top, target);
  ShowStatus("");
}

void ResetProblemList() {
  Answers = CountAnswers{};
  SelectedCount = 0;
  CurrentPosition = 0;
  CurrentRow = 0;
  ScrollGuard = 0;
}

void ApplySortKey() {
  SetReportOrder(SortIndexOf(frmSelect.txtSortKey.Text()));
}

// What the count finds out is worked out afresh every time, so a recount
// after a save sees the reports and texts as saved.
ListPosition CountSelected() {
  if (!ReportTable) return 0;
  const long count = WorkOutSelection();
  FollowSelection();
  ReportTable->GoTo(kEndMark);
  return static_cast<ListPosition>(count);
}

// Each ticked box adds a condition; the first that fails decides.
bool MatchesSelection() {
  const SelectForm& s = frmSelect;
  const PrRecord& r = ProblemRecord;
  if (s.chkStatus[0].Value() != 0) {
    if (r.Status < kNew || r.Status > kClosed || s.chkStatus[r.Status].Value() == 0) return false;
  }
  if (s.chkAssignedTo.Value() != 0 &&
      !IsAssignedTo(r, s.txtAssignedTo.Text(), s.chkNeedWork.Value() != 0)) {
    return false;
  }
  if (s.chkOrigBy.Value() != 0 && !text::CollateEqual(s.txtOrigBy.Text(), r.Originator)) {
    return false;
  }
  if (s.chkPriority.Value() != 0 && r.Priority > NumberValue(s.txtPriority.Text())) {
    return false;
  }
  if (s.chkType.Value() != 0 && !text::CollateEqual(s.txtType.Text(), r.PType)) return false;
  return PassesRowCriteria();
}

void FirstSelected() {
  if (!ReportTable) return;
  ReportTable->GoTo(kStartMark);
  CurrentPosition = 0;
  NextSelected();
}

void NextSelected() {
  if (!ReportTable) return;
  ++CurrentPosition;
  const GuardRaise guard;
  if (guard.First()) frmProbList.scrVertical.SetValue(CurrentPosition);
  StepToSelected(true);
}

void PreviousSelected() {
  if (!ReportTable) return;
  --CurrentPosition;
  const GuardRaise guard;
  if (guard.First()) frmProbList.scrVertical.SetValue(CurrentPosition);
  StepToSelected(false);
}

// Position 0 is a real place too (Start Of List current), so a target of 0
// steps back to it. The walk starts at the nearer end when that is nearer
// than the current place. The ends of the table stop the steps whatever the
// count says, so a list gone stale never walks past them.
void MoveToPosition(ListPosition& target) {
  target = std::clamp(target, 0, SelectedCount + 1);
  if (JumpToPosition(target)) return;
  StartAtNearerEnd(target);
  while (CurrentPosition < target && !AtEnd()) NextSelected();
  while (CurrentPosition > target && !AtStart()) PreviousSelected();
}

namespace {

// Makes a shown line current: the cursor back where the line was made, its
// report read, the scroll bar following as a step would move it.
void GoToShownLine(ListPosition target, ListPosition top,
                   const std::array<store::Table::Bookmark, kListRows>& marks, int filled) {
  const int row = target - top;
  if (row < 0 || row >= filled) {
    MoveToPosition(target);
    return;
  }
  ReportTable->GoTo(marks[static_cast<std::size_t>(row)]);
  CurrentPosition = target;
  if (!ReportTable->AtBOF() && !ReportTable->AtEOF()) ReadCurrentReport();
  const GuardRaise guard;
  if (guard.First()) frmProbList.scrVertical.SetValue(CurrentPosition);
}

}  // namespace

std::string FormatListLine() {
  const PrRecord& r = ProblemRecord;
  const std::string status = StatusName(r.Status);
  const std::string number = NumberText(r.Number);
  std::string line = number + " ";
  line += status.empty() ? " " : status.substr(0, 1);
  line += " " + std::to_string(r.Priority) + " ";
  // A number of more than four digits takes its extra characters from the
  // title, so the date keeps its place. The title is cut and padded by cells:
  // a wide character takes two, and the line is 78 cells.
  const int extra = static_cast<int>(number.size()) - 4;
  line += text::PadToCells(r.Title, kTitleWidth - std::max(extra, 0));
  line += r.Attachment != 0 ? " A" : "  ";
  line += r.Notify != 0 ? "N " : "  ";
  line += text::PadRight(DateText(r.TranDate), 9);
  return line;
}

// Each line remembers where the cursor stood for it, so the target of a page
// already shown is reached in one step instead of walking back to it.
void ShowListPage(ListPosition& top, ListPosition& target) {
  if (!ReportTable) return;
  for (int row = 0; row < kListRows; ++row) SetLineHighlight(row, false);
  std::array<store::Table::Bookmark, kListRows> marks{};
  const bool startShown = top <= 0;
  if (startShown) {
    top = 0;
    SetLine(0, kStartOfList);
    marks[0] = kStartMark;
    FirstSelected();
  } else {
    MoveToPosition(top);
    top = CurrentPosition;
  }
  int filled = startShown ? 1 : 0;  // lines that show a place of the cursor
  bool ended = false;
  for (int row = filled; row < kListRows; ++row) {
    if (ended) {
      SetLine(row, "");
      continue;
    }
    marks[static_cast<std::size_t>(row)] = ReportTable->Mark();
    ++filled;
    if (ReportTable->AtEOF()) {
      SetLine(row, kEndOfList);
      ended = true;
    } else {
      SetLine(row, FormatListLine());
      NextSelected();
    }
  }
  const int lastShown = std::min(top + kLastRow, SelectedCount + 1);
  target = std::clamp(target, top, std::max(top, lastShown));
  GoToShownLine(target, top, marks, filled);
  CurrentRow = std::clamp(CurrentPosition - top, 0, kLastRow);
  SetLineHighlight(CurrentRow, true);
}

void LineDown() {
  if (AtEnd()) {
    ui::Beep();
    return;
  }
  NextSelected();
  if (CurrentRow < kLastRow) {
    SetLineHighlight(CurrentRow, false);
    SetLineHighlight(++CurrentRow, true);
    return;
  }
  for (int row = 0; row < kLastRow; ++row) {
    frmProbList.lblProblem[row].caption = frmProbList.lblProblem[row + 1].caption;
  }
  SetLine(kLastRow, AtEnd() ? std::string(kEndOfList) : FormatListLine());
}

void LineUp() {
  if (AtStart()) {
    ui::Beep();
    return;
  }
  PreviousSelected();
  if (CurrentRow > 0) {
    SetLineHighlight(CurrentRow, false);
    SetLineHighlight(--CurrentRow, true);
    return;
  }
  for (int row = kLastRow; row > 0; --row) {
    frmProbList.lblProblem[row].caption = frmProbList.lblProblem[row - 1].caption;
  }
  SetLine(0, AtStart() ? std::string(kStartOfList) : FormatListLine());
}
