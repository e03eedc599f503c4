// What every backend of the table store shares: the checks of a table's
// definition and the small rules of names and values. Not for the program,
// which sees only platform/tablestore.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tablestore.h"

namespace store {

// A table of one backend, behind Table, which forwards every call (its
// definition already checked) and keeps no state of its own.
struct Table::Impl {
  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  virtual ~Impl() = default;

  // Another table of the same database, on this table's connection.
  virtual std::unique_ptr<Table> OpenBeside(const TableDef& def) const = 0;
  virtual const TableDef& Def() const = 0;
  virtual const std::string& Path() const = 0;
  virtual bool Exists() const = 0;
  virtual void SetIndex(std::string_view indexName) = 0;
  virtual void CreateIndex(const Index& index) = 0;
  virtual bool Seek(const Value& key) = 0;
  virtual void MoveFirst() = 0;
  virtual void MoveLast() = 0;
  virtual void MoveNext() = 0;
  virtual void MovePrevious() = 0;
  virtual bool AtBOF() const = 0;
  virtual bool AtEOF() const = 0;
  virtual Table::Bookmark Mark() const = 0;
  virtual void GoTo(const Table::Bookmark& mark) = 0;
  virtual bool MoveToNth(long n, bool fromEnd) = 0;
  virtual long RecordCount() = 0;
  virtual void SetFilter(const Filter& filter) = 0;
  virtual const Filter& CurrentFilter() const = 0;
  virtual long CountPassing() = 0;
  virtual void SetStepColumns(const std::vector<std::string>& columnNames) = 0;
  // Not const: a walk with step columns fetches the rest of the row here.
  virtual const Row& Read() = 0;
  virtual const Row& Peek() = 0;
  virtual void Insert(const Row& row) = 0;
  virtual void Update(const Row& row) = 0;
  virtual void Delete() = 0;
  virtual void Write(const std::function<void()>& body) = 0;
  virtual std::uint32_t ChangeCounter() = 0;

 protected:
  static std::unique_ptr<Table> Wrap(std::unique_ptr<Impl> impl);
};

}  // namespace store

namespace store::detail {

// The backends' own ways in, the definition already checked.
std::unique_ptr<Table> OpenSqliteTable(const std::string& path, const TableDef& def, Access access);
std::unique_ptr<Table> OpenServerTable(const std::string& path, const TableDef& def, Access access);
std::unique_ptr<Source> OpenSqliteSource(const std::string& path);
std::unique_ptr<Source> OpenServerSource(const std::string& path);
// A server path as messages show it: the home's URI without its password.
std::string ShownServerPath(const std::string& path);
// The server's way to tell IsDatabase for a server path.
bool IsServerDatabase(const std::string& path, std::string* whyNot);

// A name the program may give a table, column or index: letters, digits and
// "_", not starting with a digit, at most 64 characters.
bool IsIdentifier(std::string_view name);
// Names compare without regard to ASCII case, as the databases do.
bool SameName(std::string_view a, std::string_view b);
// Throws store::Error (no path) for a definition no backend can hold.
void CheckIndexDef(const TableDef& def, const Index& index);
void CheckDef(const TableDef& def);
// Characters of UTF-8 text: the bytes that start one.
int CharacterCount(std::string_view s);
// "text" or "a number", for messages about a value of the wrong kind.
std::string TypeName(const Value& v);
// The value stored for a column on write or seek: checked against the
// column's type and range, text padded or cut to its width; store::Error
// with the path otherwise. A row likewise, column by column.
Value ConvertValue(const Value& v, const Column& column, const std::string& path);
Row ConvertRow(const TableDef& def, const Row& r, const std::string& path);

// A name quoted as an SQL identifier (already checked by CheckDef).
std::string Quote(std::string_view name);

// A filter as a condition of SQL whose values are bound, never spliced: the
// walk of the filter, its checks and their messages (no path; the table adds
// its own). Each dialect says how a value is bound and how a text column
// compares as the cursor reads it (cut to its width, trailing blanks off, NULL
// as blanks, ASCII case ignored).
class FilterCompiler {
 public:
  explicit FilterCompiler(const TableDef& def) : def_(def) {}
  virtual ~FilterCompiler() = default;
  FilterCompiler(const FilterCompiler&) = delete;
  FilterCompiler& operator=(const FilterCompiler&) = delete;

  std::string Condition(const Filter& f);

 protected:
  // The placeholder of a value bound to the statement.
  virtual std::string Parameter(const Value& v) = 0;
  // That of a number compared with a column that is not text.
  virtual std::string NumberParameter(const Column& column, const Value& v) {
    (void)column;
    return Parameter(v);
  }
  virtual std::string CompareText(Filter::Op op, const Column& column,
                                  const std::string& wanted) = 0;
  static const char* OpSql(Filter::Op op);

 private:
  std::string Joined(const std::vector<Filter>& parts, const char* with, const char* ofNone);
  std::string OneOf(const Filter& f);
  std::string Compare(Filter::Op op, const Column& column, const Value& v);
  const Column& ColumnOf(const std::string& name) const;

  const TableDef& def_;
};

}  // namespace store::detail
