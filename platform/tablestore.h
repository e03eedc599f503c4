// The table store: database files of named tables with typed fixed-width
// columns and single-column indexes, reached through an ISAM-style cursor.
// Each database file is a SQLite database; the program declares its tables
// once (TableDef) and never sees SQL.
//
// Text columns hold their value blank-padded to the column width, in
// characters, and compare with the collating comparison (letter case and
// trailing blanks ignored), in keys and seeks alike. Rows with equal keys keep
// their insertion order.
//
// Every failure throws store::Error with the path and a description the user
// can read; nothing half-written remains after a failed write.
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

enum class Type { Int16, Int32, Double, Text };

struct Column {
  std::string name;
  Type type;
  int width = 0;  // characters, for Text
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

enum class Access {
  ReadOnly,   // the file must exist; a missing table reads as an empty one; nothing is written
  ReadWrite,  // creates a missing file, table or declared index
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
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const TableDef& Def() const;
  const std::string& Path() const;
  bool Exists() const;  // false when opened read-only and the table is missing

  // The order of the cursor: an index of the table, or "" for insertion order.
  // Keeps the current row. Throws when the index does not exist in the file.
  void SetIndex(std::string_view indexName);
  // Creates an index of the table (ReadWrite only).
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

  long RecordCount();  // counted again only after a write, here or by another workstation

  const Row& Read() const;  // the current row; throws at BOF or EOF
  // Inserts a row; text is padded or cut to its width. The cursor stays where it was.
  void Insert(const Row& row);
  void Update(const Row& row);  // replaces the current row
  void Delete();                // removes the current row; the next one becomes current

  // Runs body as one write transaction (BEGIN IMMEDIATE), waiting for other
  // writers up to the busy timeout and retrying; commits, or rolls back and
  // rethrows when body throws. Reads inside body see the table as locked for
  // the write, so counting and inserting are one step.
  void Write(const std::function<void()>& body);

 private:
  struct Impl;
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

// The row of a record, text blank-padded and cut to the column widths.
template <typename Record, std::size_t N>
Row RowOf(const std::array<Field<Record>, N>& fields, const Record& record) {
  Row row;
  row.values.reserve(N);
  for (const Field<Record>& f : fields) {
    std::visit(
        [&](auto member) {
          const auto& value = record.*member;
          if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
            row.values.emplace_back(text::PadRight(value, f.width));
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

// Fills a record from a row in place, so a walk over many rows reuses the
// strings' storage instead of allocating for every row.
template <typename Record, std::size_t N>
void ReadRow(const std::array<Field<Record>, N>& fields, const Row& row, Record& record) {
  for (std::size_t i = 0; i < N; ++i) {
    std::visit(
        [&](auto member) {
          auto& value = record.*member;
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, std::string>) {
            value.assign(row.Text(i));
          } else if constexpr (std::is_same_v<T, double>) {
            value = row.Real(i);
          } else {
            value = static_cast<T>(row.Int(i));
          }
        },
        fields[i].member);
  }
}

// True when the file exists and is a readable database of the store.
bool IsDatabase(const std::string& path, std::string* whyNot = nullptr);

// Copies a whole database, consistent even while other processes write it
// (the online backup API, never a byte copy). The target is replaced.
void CopyDatabase(const std::string& source, const std::string& target);

}  // namespace store
