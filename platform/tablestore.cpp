// The table store's interface as the program uses it: rows and their
// values, errors, filters and the rules of a table's definition, the same
// for every backend, and Table, which forwards to the backend of its path.
// The SQLite backend is platform/tablestore_sqlite.cpp, the PostgreSQL one
// platform/tablestore_pg.cpp.
#include "platform/tablestore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "platform/tablestore_backend.h"
#include "platform/text.h"

namespace store {

namespace detail {

// Quote puts names between double quotes without escaping them, so this check is what keeps a
// quote character out of the SQL text. A name is 1 to 64 ASCII letters, digits or underscores.
bool IsIdentifier(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    const bool digit = c >= '0' && c <= '9';
    // A digit may not come first: "A1" passes, "1A" does not.
    if (!letter && !(digit && i > 0)) return false;
  }
  return true;
}

// Names are compared without letter case, so "Name" and "NAME" are one column to ColumnIndex and
// CheckDef.
bool SameName(std::string_view a, std::string_view b) {
  return text::Lower(a) == text::Lower(b);
}

void CheckIndexDef(const TableDef& def, const Index& index) {
  if (!IsIdentifier(index.name)) throw Error("", "The index name " + index.name + " is not valid.");
  const int column = def.ColumnIndex(index.column);
  // The -1 of an unknown name must be caught before the cast below, which would turn it into a
  // huge subscript.
  if (column < 0) {
    throw Error("", "The index " + index.name + " names the unknown column " + index.column + ".");
  }
  if (def.columns[static_cast<std::size_t>(column)].type == Type::Memo) {
    throw Error("", "The index " + index.name + " is on the memo column " + index.column +
                        ", which cannot be a key.");
  }
}

// Throws on the first fault it meets, with an empty path because a definition knows no file; Open,
// OpenBeside and OpenTable catch the error and throw it again with their path. The columns are
// checked before the indexes, which look their columns up by name.
void CheckDef(const TableDef& def) {
  if (!IsIdentifier(def.name)) throw Error("", "The table name " + def.name + " is not valid.");
  if (def.columns.empty()) throw Error("", "The table " + def.name + " has no columns.");
  for (std::size_t i = 0; i < def.columns.size(); ++i) {
    const Column& column = def.columns[i];
    // SQLite gives a table a row number under the name rowid, and a column of that name would hide
    // it.
    if (!IsIdentifier(column.name) || SameName(column.name, "rowid")) {
      throw Error("", "The column name " + column.name + " is not valid.");
    }
    // ColumnIndex returns the first match, so a repeated name gives an earlier position than its
    // own: with Name, Setup, NAME the check at i = 2 gets 0.
    if (static_cast<std::size_t>(def.ColumnIndex(column.name)) != i) {
      throw Error("", "The table " + def.name + " names the column " + column.name + " twice.");
    }
    // ConvertValue casts the width to an unsigned size and pads to it, so a negative one must not
    // get that far.
    if (column.type == Type::Text && column.width <= 0) {
      throw Error("", "The text column " + column.name + " has no width.");
    }
    if (column.type == Type::Memo && column.width != 0) {
      throw Error("", "The memo column " + column.name + " has a width.");
    }
  }
  for (const Index& index : def.indexes) CheckIndexDef(def, index);
}

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), so a character of
// several bytes counts once: the bytes C3 A9 give 1.
int CharacterCount(std::string_view s) {
  int n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::string TypeName(const Value& v) {
  if (std::holds_alternative<std::string>(v)) return "text";
  return "a number";
}

namespace {

// Being noreturn, it may end a case of ConvertValue without a break or return; control never falls
// into the next case.
[[noreturn]] void Fail(const std::string& path, const std::string& why) {
  throw Error(path, why);
}

}  // namespace

// The column's type alone decides which alternative comes back: a 64-bit integer for Int16 and
// Int32, a double for Double, a string for Text and Memo. A value of the wrong kind throws.
Value ConvertValue(const Value& v, const Column& column, const std::string& path) {
  switch (column.type) {
    case Type::Int16:
    case Type::Int32: {
      std::int64_t n = 0;
      if (const auto* i = std::get_if<std::int64_t>(&v)) {
        n = *i;
      } else if (const auto* d = std::get_if<double>(&v);
                 d && std::trunc(*d) == *d && std::fabs(*d) < 9.0e15) {
        n = static_cast<std::int64_t>(*d);
      } else {
        Fail(path,
             "The value for " + column.name + " must be a whole number, not " + TypeName(v) + ".");
      }
      const bool small = column.type == Type::Int16;
      const std::int64_t lo = small ? std::numeric_limits<std::int16_t>::min()
                                    : std::numeric_limits<std::int32_t>::min();
      const std::int64_t hi = small ? std::numeric_limits<std::int16_t>::max()
                                    : std::numeric_limits<std::int32_t>::max();
      // The test is done in 64 bits, before anything is narrowed, so a large value is refused
      // rather than wrapped: 40000 for an Int16 column fails against -32768 to 32767.
      if (n < lo || n > hi) {
        Fail(path, "The value " + std::to_string(n) + " does not fit " + column.name + " (" +
                       std::to_string(lo) + " to " + std::to_string(hi) + ").");
      }
      return n;
    }
    case Type::Double:
      if (const auto* d = std::get_if<double>(&v)) return *d;
      if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
      Fail(path, "The value for " + column.name + " must be a number, not text.");
    case Type::Text:
      if (const auto* s = std::get_if<std::string>(&v)) {
        // Plain ASCII, the most of what is stored, is padded without decoding.
        const auto width = static_cast<std::size_t>(column.width);
        // In ASCII a byte is a character, so the byte size can be held against the width. The size
        // test also means that resize only adds blanks and never cuts: "ab" at width 5 gets three.
        if (s->size() <= width &&
            std::all_of(s->begin(), s->end(), [](char c) { return (c & 0x80) == 0; })) {
          std::string padded = *s;
          padded.resize(width, ' ');
          return padded;
        }
        // Text with other characters, or longer than the width, needs its characters counted,
        // which a byte resize would get wrong.
        return text::PadRight(*s, column.width);
      }
      Fail(path, "The value for " + column.name + " must be text, not a number.");
    case Type::Memo:
      // A memo goes through untouched, its trailing blanks included.
      if (std::holds_alternative<std::string>(v)) return v;
      Fail(path, "The value for " + column.name + " must be text, not a number.");
  }
  // Each case above returns or throws, so only a type outside the enumeration gets here.
  return v;
}

// Values are matched to columns by position alone, so the counts must agree before the loop
// indexes both lists. The result is a new row, returned only when every value has converted.
Row ConvertRow(const TableDef& def, const Row& r, const std::string& path) {
  if (r.values.size() != def.columns.size()) {
    Fail(path, "The row has " + std::to_string(r.values.size()) + " values; the table " + def.name +
                   " has " + std::to_string(def.columns.size()) + " columns.");
  }
  Row out;
  out.values.reserve(r.values.size());
  for (std::size_t i = 0; i < r.values.size(); ++i) {
    out.values.push_back(ConvertValue(r.values[i], def.columns[i], path));
  }
  return out;
}

}  // namespace detail

using detail::SameName;

int TableDef::ColumnIndex(std::string_view columnName) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (SameName(columns[i].name, columnName)) return static_cast<int>(i);
  }
  return -1;
}

namespace {

// Columns count from 0 in the code and from 1 in messages: asking a row of three values for column
// 3 reports that there is no column 4.
const Value& At(const Row& row, std::size_t column) {
  if (column >= row.values.size()) {
    throw Error("", "The row has no column " + std::to_string(column + 1) + ".");
  }
  return row.values[column];
}

}  // namespace

std::int64_t Row::Int(std::size_t column) const {
  const Value& v = At(*this, column);
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
  // A fraction is dropped toward zero here, so 2.9 reads as 2, whereas ConvertValue refuses such a
  // value for a whole-number column.
  if (const auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
  throw Error("", "Column " + std::to_string(column + 1) + " holds text, not a number.");
}

double Row::Real(std::size_t column) const {
  const Value& v = At(*this, column);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  throw Error("", "Column " + std::to_string(column + 1) + " holds text, not a number.");
}

// The reference points into the row itself, so it lasts only as long as the row and its value stay
// unchanged.
const std::string& Row::Text(std::size_t column) const {
  const Value& v = At(*this, column);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  throw Error("", "Column " + std::to_string(column + 1) + " holds a number, not text.");
}

// The base class is initialized first and reads both strings before they are moved into the
// members. Code that adds a path to an error passes on description, not what(), or an existing
// path would appear twice.
Error::Error(std::string filePath, std::string what)
    : std::runtime_error(filePath.empty() ? what : filePath + ": " + what),
      path(std::move(filePath)),
      description(std::move(what)) {}

// Judges by the filter's shape only: AllOf of an empty AllOf gives true, but AnyOf holding an
// empty AllOf gives false, though it too lets every row through.
bool Filter::PassesEveryRow() const {
  if (op != Op::AllOf) return false;
  return std::all_of(parts.begin(), parts.end(),
                     [](const Filter& f) { return f.PassesEveryRow(); });
}

namespace {

// Stores exactly one value, which FilterCompiler::Condition insists on. The column name and the
// value's kind are not checked until the filter is compiled for a table.
Filter Comparison(Filter::Op op, std::string column, Value value) {
  Filter f;
  f.op = op;
  f.column = std::move(column);
  f.values.push_back(std::move(value));
  return f;
}

Filter Group(Filter::Op op, std::vector<Filter> parts) {
  Filter f;
  f.op = op;
  f.parts = std::move(parts);
  return f;
}

}  // namespace

Filter Equal(std::string column, Value value) {
  return Comparison(Filter::Op::Equal, std::move(column), std::move(value));
}
Filter NotEqual(std::string column, Value value) {
  return Comparison(Filter::Op::NotEqual, std::move(column), std::move(value));
}
Filter AtMost(std::string column, Value value) {
  return Comparison(Filter::Op::AtMost, std::move(column), std::move(value));
}
Filter AtLeast(std::string column, Value value) {
  return Comparison(Filter::Op::AtLeast, std::move(column), std::move(value));
}
Filter OneOf(std::string column, std::vector<Value> values) {
  Filter f;
  f.op = Filter::Op::OneOf;
  f.column = std::move(column);
  f.values = std::move(values);
  return f;
}
Filter AllOf(std::vector<Filter> parts) {
  return Group(Filter::Op::AllOf, std::move(parts));
}
Filter AnyOf(std::vector<Filter> parts) {
  return Group(Filter::Op::AnyOf, std::move(parts));
}

// Table's constructor is private, so std::make_unique could not call it; a nested struct may.
std::unique_ptr<Table> Table::Impl::Wrap(std::unique_ptr<Impl> impl) {
  return std::unique_ptr<Table>(new Table(std::move(impl)));
}

Table::Table(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is a complete type, because the unique_ptr member needs that to delete
// it.
Table::~Table() = default;

// The definition is checked before a backend is called, so a bad one fails before any file or
// table is touched. Only that check is inside the try; a backend's own errors pass through as
// thrown.
std::unique_ptr<Table> Table::Open(const std::string& path, const TableDef& def, Access access) {
  const bool server = IsServerPath(path);
  try {
    detail::CheckDef(def);
  } catch (const Error& e) {
    // A server path can carry the home's password, so the message gets the shown form.
    throw Error(server ? detail::ShownServerPath(path) : path, e.description);
  }
  if (server) return detail::OpenServerTable(path, def, access);
  return detail::OpenSqliteTable(path, def, access);
}

std::unique_ptr<Source> Source::Impl::Wrap(std::unique_ptr<Impl> impl) {
  return std::unique_ptr<Source>(new Source(std::move(impl)));
}

Source::Source(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Source::~Source() = default;

// No definition is involved yet; OpenTable checks each one when it is given.
std::unique_ptr<Source> Source::Open(const std::string& path) {
  if (IsServerPath(path)) return detail::OpenServerSource(path);
  return detail::OpenSqliteSource(path);
}

const std::string& Source::Path() const {
  return impl_->Path();
}
Source::Copy Source::CopyTo(const std::string& target, const std::vector<const TableDef*>& tables) {
  return impl_->CopyTo(target, tables);
}
std::int64_t Source::Version() {
  return impl_->Version();
}
bool Source::StillAtPath() {
  return impl_->StillAtPath();
}
std::uint32_t Source::ChangeCounter() {
  return impl_->ChangeCounter();
}
void Source::Read(const std::function<void()>& body) {
  impl_->Read(body);
}
std::unique_ptr<Table> Source::OpenTable(const TableDef& def) {
  try {
    detail::CheckDef(def);
  } catch (const Error& e) {
    throw Error(Path(), e.description);
  }
  return impl_->OpenTable(def);
}

// The error names the other table's path, since both tables belong to one database.
std::unique_ptr<Table> Table::OpenBeside(const Table& other, const TableDef& def) {
  try {
    detail::CheckDef(def);
  } catch (const Error& e) {
    throw Error(other.Path(), e.description);
  }
  return other.impl_->OpenBeside(def);
}

// From here to ChangeCounter the calls only forward: position, order, filter and transactions are
// the backend's state, and its errors reach the caller unchanged.
const TableDef& Table::Def() const {
  return impl_->Def();
}
const std::string& Table::Path() const {
  return impl_->Path();
}
bool Table::Exists() const {
  return impl_->Exists();
}
void Table::SetIndex(std::string_view indexName) {
  impl_->SetIndex(indexName);
}
void Table::CreateIndex(const Index& index) {
  impl_->CreateIndex(index);
}
bool Table::Seek(const Value& key) {
  return impl_->Seek(key);
}
void Table::MoveFirst() {
  impl_->MoveFirst();
}
void Table::MoveLast() {
  impl_->MoveLast();
}
void Table::MoveNext() {
  impl_->MoveNext();
}
void Table::MovePrevious() {
  impl_->MovePrevious();
}
bool Table::AtBOF() const {
  return impl_->AtBOF();
}
bool Table::AtEOF() const {
  return impl_->AtEOF();
}
Table::Bookmark Table::Mark() const {
  return impl_->Mark();
}
void Table::GoTo(const Bookmark& mark) {
  impl_->GoTo(mark);
}
bool Table::MoveToNth(long n, bool fromEnd) {
  return impl_->MoveToNth(n, fromEnd);
}
long Table::RecordCount() {
  return impl_->RecordCount();
}
void Table::SetFilter(const Filter& filter) {
  impl_->SetFilter(filter);
}
const Filter& Table::CurrentFilter() const {
  return impl_->CurrentFilter();
}
long Table::CountPassing() {
  return impl_->CountPassing();
}
void Table::SetStepColumns(const std::vector<std::string>& columnNames) {
  impl_->SetStepColumns(columnNames);
}
const Row& Table::Read() const {
  return impl_->Read();
}
const Row& Table::Peek() const {
  return impl_->Peek();
}
// The row is passed on as given; neither its count of values nor their types are checked at this
// level.
void Table::Insert(const Row& row) {
  impl_->Insert(row);
}
void Table::Update(const Row& row) {
  impl_->Update(row);
}
void Table::Delete() {
  impl_->Delete();
}
void Table::Write(const std::function<void()>& body) {
  impl_->Write(body);
}
std::uint32_t Table::ChangeCounter() {
  return impl_->ChangeCounter();
}

namespace detail {

// Does not double a quote inside the name, so the name must have passed IsIdentifier. The quotes
// let a name that is also an SQL word be used, and make PostgreSQL keep its letter case.
std::string Quote(std::string_view name) {
  return "\"" + std::string(name) + "\"";
}

// Walks the filter tree, calling itself through Joined for each part. With p for what
// NumberParameter returns, AllOf of AtLeast("Number", 5) and an empty AnyOf becomes ("Number" >= p
// AND (1 = 0)).
std::string FilterCompiler::Condition(const Filter& f) {
  switch (f.op) {
    case Filter::Op::AllOf:
      return Joined(f.parts, " AND ", "(1 = 1)");
    case Filter::Op::AnyOf:
      return Joined(f.parts, " OR ", "(1 = 0)");
    case Filter::Op::OneOf:
      return OneOf(f);
    default:
      // Filter is an open struct, so one filled by hand may hold no value or several; values[0] is
      // read only after this test.
      if (f.values.size() != 1) {
        throw Error("", "A comparison on " + f.column + " needs exactly one value.");
      }
      return Compare(f.op, ColumnOf(f.column), f.values[0]);
  }
}

// Meant for the four comparisons only: any other operator would come out as >=, and Condition
// sends the groups and OneOf elsewhere before this is reached.
const char* FilterCompiler::OpSql(Filter::Op op) {
  switch (op) {
    case Filter::Op::Equal:
      return " = ";
    case Filter::Op::NotEqual:
      return " <> ";
    case Filter::Op::AtMost:
      return " <= ";
    default:
      return " >= ";
  }
}

// The parentheses keep a nested OR together, as AND binds tighter in SQL. With no parts there
// would be only "()", which is not a condition, so ofNone stands in: true for AllOf, false for
// AnyOf.
std::string FilterCompiler::Joined(const std::vector<Filter>& parts, const char* with,
                                   const char* ofNone) {
  if (parts.empty()) return ofNone;
  std::string sql = "(";
  for (std::size_t i = 0; i < parts.size(); ++i) sql += (i ? with : "") + Condition(parts[i]);
  return sql + ")";
}

std::string FilterCompiler::OneOf(const Filter& f) {
  // Looked up before the empty set is dealt with, so an unknown or memo column is refused even
  // when there are no values.
  const Column& column = ColumnOf(f.column);
  if (f.values.empty()) return "(1 = 0)";
  // Each text goes through Compare, and so through the trimming and CompareText that a single
  // comparison gets; an IN list would bypass them.
  if (column.type == Type::Text) {
    std::string sql = "(";
    for (std::size_t i = 0; i < f.values.size(); ++i) {
      sql += (i ? " OR " : "") + Compare(Filter::Op::Equal, column, f.values[i]);
    }
    return sql + ")";
  }
  // Numbers need no such treatment and share one list: 3 and 7 give "Number" IN (p1, p2), the
  // parameters being made in the order they appear in the text.
  std::string sql = Quote(column.name) + " IN (";
  for (std::size_t i = 0; i < f.values.size(); ++i) {
    if (std::holds_alternative<std::string>(f.values[i])) {
      throw Error("", "The value for " + column.name + " must be a number, not text.");
    }
    sql += (i ? ", " : "") + NumberParameter(column, f.values[i]);
  }
  return sql + ")";
}

std::string FilterCompiler::Compare(Filter::Op op, const Column& column, const Value& v) {
  if (column.type == Type::Text) {
    const auto* s = std::get_if<std::string>(&v);
    if (!s) throw Error("", "The value for " + column.name + " must be text, not a number.");
    // Trailing blanks do not count in a comparison, so "AB" and "AB  " must reach CompareText as
    // the same text.
    return CompareText(op, column, text::TrimRight(*s));
  }
  // An integer or a double is accepted for any number column, without ConvertValue's tests for
  // whole numbers and range.
  if (std::holds_alternative<std::string>(v)) {
    throw Error("", "The value for " + column.name + " must be a number, not text.");
  }
  return Quote(column.name) + OpSql(op) + NumberParameter(column, v);
}

// Returns the definition's own column, so the SQL uses its spelling whatever letter case the
// filter used. The reference is into def_ and lasts no longer than that.
const Column& FilterCompiler::ColumnOf(const std::string& name) const {
  const int i = def_.ColumnIndex(name);
  if (i < 0) throw Error("", "The table " + def_.name + " has no column " + name + ".");
  const Column& column = def_.columns[static_cast<std::size_t>(i)];
  if (column.type == Type::Memo) {
    throw Error("", "The memo column " + column.name + " cannot be filtered on.");
  }
  return column;
}

}  // namespace detail

}  // namespace store
