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

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

// True when the file exists and is a readable database of the store.
bool IsDatabase(const std::string& path, std::string* whyNot = nullptr);

// Copies a whole database, consistent even while other processes write it
// (the online backup API, never a byte copy). The target is replaced.
void CopyDatabase(const std::string& source, const std::string& target);

}  // namespace store
