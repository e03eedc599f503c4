// The table store: database files of named tables with typed fixed-width
// columns and single-column indexes, reached through an ISAM-style cursor.
// Each database file is a SQLite database; the program declares its tables
// once (TableDef) and never sees SQL.
//
// Text columns hold their value blank-padded to the column width, in
// characters, and compare with the collating comparison (letter case and
// trailing blanks ignored), in keys and seeks alike. Rows with equal keys keep
// their insertion order. Memo columns hold text of any length exactly as
// given; they are never keys and never filtered on.
//
// A database file is never reached through a link: a link, folder, device or
// named pipe at its path (or a link at its journal's) is refused before the
// file is opened. A new database file gets fs::NewFileMode of its folder.
//
// Every failure throws store::Error with the path and a description the user
// can read; nothing half-written remains after a failed write.
//
// A home may also be a PostgreSQL database (a server home). Its databases keep
// their file paths under the home's URI: "<uri>/FXWL.MDB" is the schema
// fixwell, "<uri>/<P>/<P>.MDB" the schema of project P; each is a database of
// its own, with its own change counter. Tables there keep the same contract;
// messages show the URI without its password.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/text.h"

namespace store {

enum class Type {
  Int16,
  Int32,
  Double,
  Text,  // blank-padded to its width
  Memo,  // any length, stored as given; no width
};

struct Column {
  std::string name;
  Type type;
  int width = 0;  // characters, for Text; 0 for Memo
};

struct Index {
  std::string name;
  std::string column;
  bool unique = false;
};

struct TableDef {
  std::string name;
  std::vector<Column> columns;
  std::vector<Index> indexes;                          // created with the table
  int ColumnIndex(std::string_view columnName) const;  // -1 when unknown
};

using Value = std::variant<std::int64_t, double, std::string>;

// One row, its values in the order of the table's columns.
struct Row {
  std::vector<Value> values;
  std::int64_t Int(std::size_t column) const;
  double Real(std::size_t column) const;
  const std::string& Text(std::size_t column) const;
};

struct Error : std::runtime_error {
  Error(std::string filePath, std::string what);
  std::string path;
  std::string description;  // the cause, as the user should read it
};

// A condition on the rows of a table that the database tests, so that the
// cursor and CountPassing() pass over the rows that fail it without reading
// them. Text compares as the cursor reads it, at its column's width, with the
// collating comparison (letter case and trailing blanks ignored); numbers
// compare as stored; a memo column is refused. Build one with the functions
// below it; the default passes every row.
struct Filter {
  enum class Op { AllOf, AnyOf, Equal, NotEqual, AtMost, AtLeast, OneOf };
  Op op = Op::AllOf;
  std::string column;           // for a comparison and OneOf
  std::vector<Value> values;    // the value compared with, or the set of OneOf
  std::vector<Filter> parts;    // for AllOf and AnyOf
  bool PassesEveryRow() const;  // AllOf of nothing, or of such filters only
  bool operator==(const Filter&) const = default;
};

Filter Equal(std::string column, Value value);
Filter NotEqual(std::string column, Value value);
Filter AtMost(std::string column, Value value);
Filter AtLeast(std::string column, Value value);
Filter OneOf(std::string column, std::vector<Value> values);  // of none: no row
Filter AllOf(std::vector<Filter> parts);                      // of none: every row
Filter AnyOf(std::vector<Filter> parts);                      // of none: no row

enum class Access {
  ReadOnly,   // the file must exist; a missing table reads as an empty one; nothing is written
  ReadWrite,  // creates a missing file, table or declared index
  // As ReadWrite, for a file of this process alone that is thrown away after
  // a crash (a local copy): its writes keep their journal in memory and wait
  // for no sync.
  Scratch,
};

// An open table with a cursor. Positions: BOF before the first row, EOF after
// the last, otherwise on a row; on an empty table both BOF and EOF hold. A
// table opens on its first row, in insertion order.
//
// While the cursor moves in one direction it keeps a read of the file open
// (so each step is quick); other workstations cannot commit a write to that
// file meanwhile, so keep a table of a shared file open only for one
// operation. (Tables of one file in this process close their reads when one
// of them writes, and seek again on their next move.)
class Table {
 public:
  static std::unique_ptr<Table> Open(const std::string& path, const TableDef& def,
                                     Access access = Access::ReadWrite);
  // Another table of the same database on this table's own connection, open
  // as this one is: one page cache serves both, and a write of one joins a
  // write under way on the other, so one transaction covers both.
  static std::unique_ptr<Table> OpenBeside(const Table& other, const TableDef& def);
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const TableDef& Def() const;
  const std::string& Path() const;
  bool Exists() const;  // false when opened read-only and the table is missing

  // The order of the cursor: an index of the table, or "" for insertion order.
  // Keeps the current row. Throws when the index does not exist in the file.
  void SetIndex(std::string_view indexName);
  // Creates an index of the table (ReadWrite only); never on a memo column.
  void CreateIndex(const Index& index);

  // Seek equal on the current index: true and on the first matching row, or
  // false and at EOF.
  bool Seek(const Value& key);
  void MoveFirst();
  void MoveLast();
  void MoveNext();      // from BOF to the first row; stays at EOF
  void MovePrevious();  // from EOF to the last row; stays at BOF
  bool AtBOF() const;   // (EOF is a macro of <cstdio>)
  bool AtEOF() const;
  // A place of the cursor to come back to without stepping there: a row by
  // its row number, or BOF or EOF.
  struct Bookmark {
    std::int64_t rowid = 0;
    int place = 0;  // -1 BOF, 0 a row, 1 EOF
  };
  Bookmark Mark() const;
  // Back to a marked place, in the current order; a row deleted meanwhile
  // leaves the cursor at EOF.
  void GoTo(const Bookmark& mark);

  // Moves to the nth row (from 1) that the filter passes in the current
  // order, counted from the first row, or from the last one when fromEnd;
  // the database counts its way there without reading the rows between.
  // false, at EOF (BOF from the end), when fewer rows pass.
  bool MoveToNth(long n, bool fromEnd = false);

  long RecordCount();  // counted again only after a write, here or by another workstation

  // The rows the cursor visits: those that pass the filter, in the current
  // order (equal keys still in insertion order). The current row stays, even
  // when it fails the filter; the next move goes on from its place. While a
  // filter leaves rows of the table out, a move never stops on both ends at
  // once: forward it ends at EOF, backward at BOF (MoveFirst at EOF and
  // MoveLast at BOF when no row passes). Throws for a column the table lacks
  // or a value of the wrong kind for its column.
  void SetFilter(const Filter& filter);
  const Filter& CurrentFilter() const;
  // The rows that pass the filter, counted by the database through the
  // indexes that fit.
  long CountPassing();

  // The columns a move reads, for walks that look at few of them (the rest
  // of each row is not read); an empty list, the default, reads them all.
  // Throws for a column the table lacks.
  void SetStepColumns(const std::vector<std::string>& columnNames);

  const Row& Read() const;  // the whole current row; throws at BOF or EOF
  // The current row as the last move read it, for a walk with step
  // columns: they hold the row's values (the other columns are not to be
  // relied on). Throws at BOF or EOF.
  const Row& Peek() const;
  // Inserts a row; text is padded or cut to its width, a memo stored as given.
  // The cursor stays where it was.
  void Insert(const Row& row);
  void Update(const Row& row);  // replaces the current row
  void Delete();                // removes the current row; the next one becomes current

  // Runs body as one write transaction (BEGIN IMMEDIATE), waiting for other
  // writers up to the busy timeout and retrying; commits, or rolls back and
  // rethrows when body throws. Reads inside body see the table as locked for
  // the write, so counting and inserting are one step. Inside a write of
  // another table on the same connection (a Source's), body joins that
  // transaction. Refused inside a Source::Read on the table's own connection.
  void Write(const std::function<void()>& body);

  // The file's change counter, which every committed write transaction that
  // changed something raises by one. Inside Write it is the counter of the
  // last committed state, as no other writer can commit meanwhile: the value
  // before this transaction commits (the program's transactions stay far
  // below the page cache, which would otherwise spill to the file early).
  // Outside a transaction it is what the file holds at that moment. Read
  // through the connection's own handle on the file.
  std::uint32_t ChangeCounter();

  struct Impl;  // a backend's table, for the backends only: platform/tablestore_backend.h

 private:
  friend class Source;
  explicit Table(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Binding a record to its table: one Field per column, in stored order, naming
// the column, its type and width and the member of the record that holds it.
// The table's definition and both conversions of a row loop over the binding,
// so each column is written down once:
//   inline constexpr std::array<store::Field<UserRow>, 2> kUserColumns{{
//       {"Name", &UserRow::Name, 25},
//       {"Setup", &UserRow::Setup},
//   }};
//   static_assert(store::BindsEveryMember(kUserColumns));
template <typename Record>
struct Field {
  using Member = std::variant<std::int16_t Record::*, std::int32_t Record::*, double Record::*,
                              std::string Record::*>;
  constexpr Field(const char* columnName, std::int16_t Record::*m)
      : name(columnName), type(Type::Int16), member(m) {}
  constexpr Field(const char* columnName, std::int32_t Record::*m)
      : name(columnName), type(Type::Int32), member(m) {}
  constexpr Field(const char* columnName, double Record::*m)
      : name(columnName), type(Type::Double), member(m) {}
  constexpr Field(const char* columnName, std::string Record::*m, int columnWidth)
      : name(columnName), type(Type::Text), width(columnWidth), member(m) {}
  // A text without a width is a memo.
  constexpr Field(const char* columnName, std::string Record::*m)
      : name(columnName), type(Type::Memo), member(m) {}

  const char* name;
  Type type;
  int width = 0;  // characters, for Text
  Member member;
};

namespace detail {

// Converts to anything: counts the members of an aggregate by how many of
// these its braces take.
struct AnyMember {
  template <typename T>
  constexpr operator T() const noexcept;
};

template <typename Record, std::size_t... I>
constexpr bool TakesMembers(std::index_sequence<I...>) {
  return requires {
    Record{(static_cast<void>(I), AnyMember{})...};
  };
}

template <typename Record, std::size_t N = 0>
consteval std::size_t MemberCount() {
  if constexpr (TakesMembers<Record>(std::make_index_sequence<N + 1>{})) {
    return MemberCount<Record, N + 1>();
  } else {
    return N;
  }
}

}  // namespace detail

// True when the binding names every member of the record exactly once, so a
// member added to the record without its column fails to compile.
template <typename Record, std::size_t N>
consteval bool BindsEveryMember(const std::array<Field<Record>, N>& fields) {
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = i + 1; j < N; ++j) {
      if (fields[i].member == fields[j].member) return false;
    }
  }
  return N == detail::MemberCount<Record>();
}

// The definition of a bound table.
template <typename Record, std::size_t N>
TableDef DefineTable(std::string tableName, const std::array<Field<Record>, N>& fields,
                     std::vector<Index> indexes = {}) {
  TableDef def{std::move(tableName), {}, std::move(indexes)};
  for (const Field<Record>& f : fields) def.columns.push_back({f.name, f.type, f.width});
  return def;
}

// The row of a record, text blank-padded and cut to the column widths, memos
// as they are.
template <typename Record, std::size_t N>
Row RowOf(const std::array<Field<Record>, N>& fields, const Record& record) {
  Row row;
  row.values.reserve(N);
  for (const Field<Record>& f : fields) {
    std::visit(
        [&](auto member) {
          const auto& value = record.*member;
          if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
            if (f.type == Type::Memo) {
              row.values.emplace_back(value);
            } else {
              row.values.emplace_back(text::PadRight(value, f.width));
            }
          } else if constexpr (std::is_same_v<std::decay_t<decltype(value)>, double>) {
            row.values.emplace_back(value);
          } else {
            row.values.emplace_back(std::int64_t{value});
          }
        },
        f.member);
  }
  return row;
}

namespace detail {

template <typename Record>
void ReadField(const Field<Record>& field, const Row& row, std::size_t column, Record& record) {
  std::visit(
      [&](auto member) {
        auto& value = record.*member;
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::string>) {
          value.assign(row.Text(column));
        } else if constexpr (std::is_same_v<T, double>) {
          value = row.Real(column);
        } else {
          value = static_cast<T>(row.Int(column));
        }
      },
      field.member);
}

}  // namespace detail

// Fills a record from a row in place, so a walk over many rows reuses the
// strings' storage instead of allocating for every row.
template <typename Record, std::size_t N>
void ReadRow(const std::array<Field<Record>, N>& fields, const Row& row, Record& record) {
  for (std::size_t i = 0; i < N; ++i) detail::ReadField(fields[i], row, i, record);
}

// The same for some of the columns only, by their positions in the binding
// (as a walk that read only these fills them).
template <typename Record, std::size_t N, std::size_t M>
void ReadRow(const std::array<Field<Record>, N>& fields, const Row& row, Record& record,
             const std::array<std::size_t, M>& columns) {
  for (const std::size_t i : columns) detail::ReadField(fields[i], row, i, record);
}

// The position of a column in a binding; N when the binding has none of that
// name.
template <typename Record, std::size_t N>
constexpr std::size_t FieldIndex(const std::array<Field<Record>, N>& fields,
                                 std::string_view columnName) {
  for (std::size_t i = 0; i < N; ++i) {
    if (columnName == fields[i].name) return i;
  }
  return N;
}

// Makes the paths under a server home's URI name databases on that server;
// done once at start-up. Messages show the home as pg::Redacted shows it, and
// a path under that shown prefix names the same databases.
void RegisterServerHome(const std::string& uri);
// True when the path is under a registered server home.
bool IsServerPath(const std::string& path);

// True when the file exists and is a readable database of the store.
bool IsDatabase(const std::string& path, std::string* whyNot = nullptr);

// The description of a failure of the database engine by its extended result
// code and the system's error number (0 when there is none), as an Error
// carries it when nothing more is known of the file and its folder.
std::string DescribeFailure(int extendedCode, int systemErrno);

// Copies a whole database, consistent even while other processes write it:
// the file is read under the database's shared lock (so no writer can commit
// meanwhile) through SQLite's own handle on it, which makes the copy as quick
// as copying the file (a database in WAL mode is copied page by page). The
// target is replaced.
void CopyDatabase(const std::string& source, const std::string& target);

// A shared database that copies are made from, held open between copies so it
// can tell whether anybody committed since (a file's own change counter,
// never a read of the file; a server database's counter row); it holds no
// lock while idle.
class Source {
 public:
  // A database file, or a database of a server home (see RegisterServerHome).
  static std::unique_ptr<Source> Open(const std::string& path);
  ~Source();
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  const std::string& Path() const;

  // What a copy holds: the version and the change counter of the one
  // committed state it was made from.
  struct Copy {
    std::int64_t version = 0;
    std::uint32_t counter = 0;
  };
  // Copies the database into a database file at target, replacing it: a file
  // whole, as CopyDatabase does; a server database as the tables given (those
  // it holds), each whole, all from one committed state.
  Copy CopyTo(const std::string& target, const std::vector<const TableDef*>& tables);
  // The version now: equal to a copy's while nobody has committed since.
  // A file's leaves out the commits made through this source's own tables.
  std::int64_t Version();
  // A table of the database on this source's connection, open for writing.
  std::unique_ptr<Table> OpenTable(const TableDef& def);

  // False when the database held open is no longer the one at the path: a
  // file deleted, or another file (or a link) put in its place; a server
  // database dropped and made again, or its connection lost.
  bool StillAtPath();
  // The change counter, as Table::ChangeCounter tells it; inside Read that of
  // the state the read sees.
  std::uint32_t ChangeCounter();
  // Runs body inside one read transaction on this connection, so the counter,
  // the version and the rows of the tables opened here all belong to one
  // committed state, which no writer can change meanwhile (a file's shared
  // lock, waiting out a committing writer up to the busy timeout; a server's
  // snapshot). Rolls back and rethrows when body throws. Inside a
  // transaction of this connection already, body simply runs in it. A
  // Table::Write on this connection inside body is refused.
  void Read(const std::function<void()>& body);

  // One kind of database behind Source, which forwards every call.
  struct Impl {
    virtual ~Impl() = default;
    virtual const std::string& Path() const = 0;
    virtual Copy CopyTo(const std::string& target, const std::vector<const TableDef*>& tables) = 0;
    virtual std::int64_t Version() = 0;
    virtual std::unique_ptr<Table> OpenTable(const TableDef& def) = 0;
    virtual bool StillAtPath() = 0;
    virtual std::uint32_t ChangeCounter() = 0;
    virtual void Read(const std::function<void()>& body) = 0;

   protected:
    static std::unique_ptr<Source> Wrap(std::unique_ptr<Impl> impl);
  };

 private:
  explicit Source(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace store
