// What a save keeps in the shared project database beside the report's row:
// the pending record of the texts and log lines it has still to write, and
// the change sequence that tells other workstations which reports changed
// since their copy was made. Both are written in the save's own transaction.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/tablestore.h"
#include "records/constant.h"

// A committed save whose text file or log line may not be written yet. It is
// removed once the text file holds Texts and the log holds every line.
struct PendingRow {
  std::int16_t Number = 0;
  std::int16_t SaveAction = 0;  // the action code of the save; 1 originated the report
  std::string Texts;            // the text file's whole content
  std::string LogLines;         // the log lines still to be appended, CR LF between them
  double LogFrom = 0;           // the log's size before the first of them could be appended
};

inline constexpr std::array<store::Field<PendingRow>, 5> kPendingColumns{{
    {"Number", &PendingRow::Number},
    {"Action", &PendingRow::SaveAction},
    {"Texts", &PendingRow::Texts},
    {"LogLines", &PendingRow::LogLines},
    {"LogFrom", &PendingRow::LogFrom},
}};
static_assert(store::BindsEveryMember(kPendingColumns));

// One commit that changed a report: its place in the sequence (dense from 1)
// and the database's change counter before it committed. A run of these with
// consecutive counters up to the counter now tells that nothing else changed
// the database meanwhile.
struct ChangeRow {
  std::int32_t Seq = 0;
  std::int16_t Number = 0;
  double Counter = 0;
};

inline constexpr std::array<store::Field<ChangeRow>, 3> kChangeColumns{{
    {"Seq", &ChangeRow::Seq},
    {"Number", &ChangeRow::Number},
    {"Counter", &ChangeRow::Counter},
}};
static_assert(store::BindsEveryMember(kChangeColumns));

// The newest changes kept; a copy older than these is made whole again.
inline constexpr int kKeptChanges = 1000;

const store::TableDef& PendingTable();  // PR_Pending, unique IdxPendingNumber
const store::TableDef& ChangesTable();  // PR_Changes, unique IdxChangeSeq

// The tables of a project database that a save writes, on one connection,
// so that one transaction covers them all.
struct ProjectTables {
  std::unique_ptr<store::Table> reports;  // PR_Data
  std::unique_ptr<store::Table> pending;  // PR_Pending
  std::unique_ptr<store::Table> changes;  // PR_Changes
};

// Inside a save's write: keeps the report's texts and the lines still owed to
// the log (those of an earlier pending record of the report, then newLine)
// beside its row, with the log's size now (no line of this report can be
// appended meanwhile: its lock is held). true when newLine is the only line
// the record holds.
bool RecordPending(ProjectTables& t, int number, Action action, const std::string& texts,
                   const std::optional<std::string>& newLine, std::int64_t logSize);
// Inside a write: puts the report's change at the end of the sequence and
// lets the oldest go.
void RecordChange(ProjectTables& t, int number);
// The same for many reports in one write, the oldest let go once.
void RecordChanges(ProjectTables& t, const std::vector<int>& numbers);
// The newest sequence number of a table of changes; 0 when it is empty.
std::int32_t LastChange(store::Table& changes);

// A step of a save that failed: what failed, the file, the cause, as
// ShowFileError tells them.
struct SaveFailure {
  std::string what, path, cause;
};

// Completes the pending record of a report whose edit lock is held: the text
// file replaced whole by the saved texts, the lines the log does not hold yet
// appended, the record removed. A record of a report's origination first
// moves aside a text file that holds other texts (left by no stored report),
// keeping it. linesAreNew says the record's one line is this process's own,
// appended by no one yet, so the log need not be searched. Nothing to do
// when the record is gone. Each step may be repeated after a failure.
std::optional<SaveFailure> CompletePending(ProjectTables& t, std::unique_ptr<fs::EditLock>& lock,
                                           int number, bool linesAreNew);

// Completes the pending records of many new reports at once, as
// CompletePending completes each, but for a whole import's cost: each text
// file written under its lock, all of them made durable in one sync, every
// line appended in one write, the records removed in one write. A failure
// leaves the records not yet removed for the next workstation that meets
// them.
std::optional<SaveFailure> CompleteNewReports(ProjectTables& t, const std::vector<int>& numbers);

// The lines of a text file's content, as reading the file gives them.
std::vector<std::string> TextFileLines(const std::string& content);

// The pending record of a number in a table, if there is one.
std::optional<PendingRow> FindPending(store::Table& pending, int number);

// The name a text file of no stored report is moved to: the path with
// ".orphan", then ".orphan2" and so on, the first that is free.
std::string OrphanPath(const std::string& path);
