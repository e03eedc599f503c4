// The pending record of a save and the change sequence (their rules stand
// with the save, records/fxwl.cpp, and with the local copy, fxwl2.cpp).
#include "records/pending.h"

#include <algorithm>
#include <string_view>

#include "records/fxwl.h"
#include "records/global.h"

namespace {

constexpr const char* kLineBreak = "\r\n";

// Takes apart what RecordPending joined. An empty text gives no lines rather than one empty line,
// so a record without log lines appends nothing.
std::vector<std::string> SplitLines(const std::string& joined) {
  std::vector<std::string> lines;
  if (joined.empty()) return lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = joined.find(kLineBreak, start);
    lines.push_back(joined.substr(start, end - start));
    if (end == std::string::npos) return lines;
    // The 2 is the length of kLineBreak; the two must change together.
    start = end + 2;
  }
}

// A text file at the path that holds texts other than these: one that no
// stored report owns, since the report being originated had no row before.
bool HoldsOtherTexts(const std::string& path, const std::string& texts) {
  std::vector<std::string> lines;
  if (!fs::ReadLines(path, lines)) return false;
  // An empty file counts as holding nothing to keep. On a repeat the file may already hold this
  // record's own texts; they compare equal and the file stays where it is.
  return !lines.empty() && lines != TextFileLines(texts);
}

// A record of a report's origination first moves aside a text file of the
// new number that holds other texts (left by no stored report), keeping it,
// and takes the lock of the path anew.
std::optional<SaveFailure> MoveOrphanAside(std::unique_ptr<fs::EditLock>& lock,
                                           const PendingRow& row, const std::string& path) {
  if (row.SaveAction != static_cast<int>(Action::Originate) || !HoldsOtherTexts(path, row.Texts)) {
    return std::nullopt;
  }
  std::string cause;
  const std::string aside = OrphanPath(path);
  // The lock is given up before the rename and taken again after it, so both failures below leave
  // the caller's lock null.
  lock.reset();
  if (!fs::RenameFile(path, aside, &cause)) {
    return SaveFailure{"A text file of no stored report could not be moved aside from ", path,
                       cause};
  }
  lock = fs::EditLock::Take(path, &cause);
  if (!lock) return SaveFailure{TextsSaveFailure(row.Number), path, cause};
  return std::nullopt;
}

}  // namespace

// A line ends at LF, with a CR before it dropped, and a break at the very end opens no further
// line: "a\r\n\r\nb\n" gives "a", "" and "b".
std::vector<std::string> TextFileLines(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = content.find('\n', start)) != std::string::npos; start = end + 1) {
    std::size_t stop = end;
    // stop > start keeps the test inside this line: for an empty line content[stop - 1] would be
    // the LF before it, or lie before the first character.
    if (stop > start && content[stop - 1] == '\r') --stop;
    lines.push_back(content.substr(start, stop - start));
  }
  if (start < content.size()) lines.push_back(content.substr(start));
  return lines;
}

// The unique index allows a report one pending row at most, so a second save has to merge with the
// row already there, as RecordPending does.
const store::TableDef& PendingTable() {
  static const store::TableDef def =
      store::DefineTable("PR_Pending", kPendingColumns, {{"IdxPendingNumber", "Number", true}});
  return def;
}

const store::TableDef& ChangesTable() {
  static const store::TableDef def =
      store::DefineTable("PR_Changes", kChangeColumns, {{"IdxChangeSeq", "Seq", true}});
  return def;
}

// Leaves the table on the row it found. The Update in RecordPending and the Delete in both
// completions act on that row, so nothing may move the table in between.
std::optional<PendingRow> FindPending(store::Table& pending, int number) {
  pending.SetIndex("IdxPendingNumber");
  if (!pending.Seek(std::int64_t{number})) return std::nullopt;
  PendingRow row;
  store::ReadRow(kPendingColumns, pending.Read(), row);
  return row;
}

bool RecordPending(ProjectTables& t, int number, Action action, const std::string& texts,
                   const std::optional<std::string>& newLine, std::int64_t logSize) {
  const std::optional<PendingRow> earlier = FindPending(*t.pending, number);
  PendingRow row;
  row.Number = static_cast<std::int16_t>(number);
  // An origination not yet completed stays one: its text file may still have
  // to be moved aside.
  row.SaveAction = static_cast<std::int16_t>(
      earlier && earlier->SaveAction == static_cast<int>(Action::Originate) ? Action::Originate
                                                                            : action);
  // The newest texts replace the earlier ones whole, while log lines add up, since each line is
  // still owed to the log.
  row.Texts = texts;
  row.LogLines = earlier ? earlier->LogLines : "";
  // A search for owed lines must start no later than where the first of them could stand, so an
  // earlier start is kept: 500 stays 500 when the log has grown to 800. If the log is now only 300
  // long, 300 is taken. With no line owed from before, the size now is the start.
  row.LogFrom = earlier && !earlier->LogLines.empty()
                    ? std::min(earlier->LogFrom, static_cast<double>(logSize))
                    : static_cast<double>(logSize);
  if (newLine) row.LogLines += (row.LogLines.empty() ? "" : kLineBreak) + *newLine;
  if (earlier) {
    t.pending->Update(store::RowOf(kPendingColumns, row));
  } else {
    t.pending->Insert(store::RowOf(kPendingColumns, row));
  }
  // A line carried over may already be in the log from a completion that failed later, so the
  // answer is then false and the log gets searched.
  return newLine && (!earlier || earlier->LogLines.empty());
}

std::int32_t LastChange(store::Table& changes) {
  changes.SetIndex("IdxChangeSeq");
  changes.MoveLast();
  return changes.AtEOF() ? 0 : static_cast<std::int32_t>(changes.Read().Int(0));
}

void RecordChanges(ProjectTables& t, const std::vector<int>& numbers) {
  ChangeRow change;
  t.changes->SetIndex("IdxChangeSeq");
  t.changes->MoveLast();
  // In an empty table change keeps Seq 0, so the first change gets 1.
  if (!t.changes->AtEOF()) store::ReadRow(kChangeColumns, t.changes->Read(), change);
  change.Counter = t.changes->ChangeCounter();
  for (const int number : numbers) {
    ++change.Seq;
    change.Number = static_cast<std::int16_t>(number);
    t.changes->Insert(store::RowOf(kChangeColumns, change));
  }
  // With the newest Seq at 1005 the bound is 5, so rows up to 5 go and 6 to 1005 stay. Up to Seq
  // 1000 the bound is 0 or less and no row matches.
  t.changes->SetFilter(store::AtMost("Seq", std::int64_t{change.Seq - kKeptChanges}));
  // There is no step to a next row: the loop counts on Delete to bring one up.
  for (t.changes->MoveFirst(); !t.changes->AtEOF();) t.changes->Delete();
  // The table is shared through t, and a filter left on would hide the newest rows from the next
  // MoveLast.
  t.changes->SetFilter({});
}

void RecordChange(ProjectTables& t, int number) {
  ChangeRow last;
  t.changes->SetIndex("IdxChangeSeq");
  t.changes->MoveLast();
  if (!t.changes->AtEOF()) store::ReadRow(kChangeColumns, t.changes->Read(), last);
  const double counter = t.changes->ChangeCounter();
  // A write names each report once: a save whose record is completed inside
  // its own transaction has told its change already.
  if (last.Seq != 0 && last.Counter == counter && last.Number == number) return;
  ChangeRow change;
  change.Seq = last.Seq + 1;
  change.Number = static_cast<std::int16_t>(number);
  change.Counter = counter;
  t.changes->Insert(store::RowOf(kChangeColumns, change));
  t.changes->SetFilter(store::AtMost("Seq", std::int64_t{change.Seq - kKeptChanges}));
  for (t.changes->MoveFirst(); !t.changes->AtEOF();) t.changes->Delete();
  t.changes->SetFilter({});
}

std::string OrphanPath(const std::string& path) {
  for (int n = 1;; ++n) {
    const std::string aside = path + ".orphan" + (n == 1 ? "" : std::to_string(n));
    if (fs::KindOf(aside) == fs::PathKind::Missing) return aside;
  }
}

// Works in the order text file, log, record. The record goes last, so a failure before that leaves
// it to start again from. lock is a reference because moving an orphan aside replaces it.
std::optional<SaveFailure> CompletePending(ProjectTables& t, std::unique_ptr<fs::EditLock>& lock,
                                           int number, bool linesAreNew) {
  const std::string path = ReportTextPath(number);
  std::optional<PendingRow> row;
  try {
    row = FindPending(*t.pending, number);
  } catch (const store::Error& e) {
    return SaveFailure{
        "The save of problem report " + NumberText(number) + " could not be completed from file ",
        e.path, e.description};
  }
  if (!row) return std::nullopt;
  if (auto failure = MoveOrphanAside(lock, *row, path)) return failure;
  std::string cause;
  if (!lock->Replace(row->Texts, &cause)) return SaveFailure{TextsSaveFailure(number), path, cause};
  const std::vector<std::string> lines = SplitLines(row->LogLines);
  // A single line of this process's own is appended without a search. Several lines, or one that
  // may have been tried before, are looked for from LogFrom on, so that a repeat does not add them
  // twice.
  const bool appended = linesAreNew && lines.size() == 1
                            ? fs::AppendLine(TransactionLogPath(), lines.front(), &cause)
                            : fs::AppendLinesOnce(TransactionLogPath(), lines, &cause,
                                                  static_cast<std::int64_t>(row->LogFrom));
  if (!appended) {
    if (cause.empty()) cause = "The line could not be written.";
    return SaveFailure{"Problem report " + NumberText(number) +
                           " was saved, but its line is missing from the transaction log. Save "
                           "again to add it. File ",
                       TransactionLogPath(), cause};
  }
  try {
    t.reports->Write([&] {
      // Read again inside the write: if the record now holds other texts or lines, those are still
      // to be written, so it stays and no change is told.
      const std::optional<PendingRow> now = FindPending(*t.pending, number);
      if (!now || now->Texts != row->Texts || now->LogLines != row->LogLines) return;
      t.pending->Delete();
      RecordChange(t, number);
    });
  } catch (const store::Error& e) {
    return SaveFailure{"Problem report " + NumberText(number) +
                           " was saved, but the record of its save could not be cleared from file ",
                       e.path, e.description};
  }
  return std::nullopt;
}

std::optional<SaveFailure> CompleteNewReports(ProjectTables& t, const std::vector<int>& numbers) {
  std::vector<PendingRow> rows;
  std::vector<std::string> lines;
  std::int64_t from = -1;
  std::string cause;
  try {
    for (const int number : numbers) {
      std::optional<PendingRow> row = FindPending(*t.pending, number);
      if (!row) continue;
      const std::string path = ReportTextPath(number);
      // Held for this one report and let go at the end of the pass, before the sync. Another save
      // may therefore change the record before the last write, which is why the records are
      // compared again there.
      std::unique_ptr<fs::EditLock> lock = fs::EditLock::Take(path, &cause);
      if (!lock) return SaveFailure{TextsSaveFailure(number), path, cause};
      if (auto failure = MoveOrphanAside(lock, *row, path)) return failure;
      // Written plainly and made durable together below: until the records
      // go, readers take the texts from them, and a crash leaves the records
      // to be completed whole by the next workstation.
      if (!fs::WriteWholeFile(path, row->Texts, &cause)) {
        return SaveFailure{TextsSaveFailure(number), path, cause};
      }
      for (std::string& line : SplitLines(row->LogLines)) lines.push_back(std::move(line));
      if (from < 0) from = static_cast<std::int64_t>(row->LogFrom);
      rows.push_back(std::move(*row));
    }
  } catch (const store::Error& e) {
    return SaveFailure{"The saves of the new reports could not be completed from file ", e.path,
                       e.description};
  }
  // Without a record there is nothing to sync, and rows.front() below needs a row.
  if (rows.empty()) return std::nullopt;
  const std::string folder = ProjectDirOf(CurrentProject);
  if (!fs::SyncFileSystem(folder, &cause)) {
    return SaveFailure{TextsSaveFailure(rows.front().Number), folder, cause};
  }
  if (!fs::AppendLinesOnce(TransactionLogPath(), lines, &cause, std::max<std::int64_t>(from, 0))) {
    if (cause.empty()) cause = "The lines could not be written.";
    return SaveFailure{
        "The reports were saved, but their lines are missing from the transaction "
        "log. File ",
        TransactionLogPath(), cause};
  }
  try {
    t.reports->Write([&] {
      std::vector<int> cleared;
      for (const PendingRow& row : rows) {
        const std::optional<PendingRow> now = FindPending(*t.pending, row.Number);
        // A record that is gone or has changed is passed over and is no failure; the others are
        // still removed, and changes are told for the removed ones alone.
        if (!now || now->Texts != row.Texts || now->LogLines != row.LogLines) continue;
        t.pending->Delete();
        cleared.push_back(row.Number);
      }
      RecordChanges(t, cleared);
    });
  } catch (const store::Error& e) {
    return SaveFailure{
        "The reports were saved, but the records of their saves could not be cleared from file ",
        e.path, e.description};
  }
  return std::nullopt;
}
