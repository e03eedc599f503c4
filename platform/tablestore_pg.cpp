// The table store's PostgreSQL backend, for a server home. Each database of
// the home is a schema: "<uri>/FXWL.MDB" the schema fixwell, "<uri>/P/P.MDB"
// the schema "P". Only bound parameters reach SQL; table, column and index
// names come from the program's TableDef, checked as identifiers and quoted.
//
// Rows. Every table has a column rowid (bigserial) of the backend's own, the
// insertion order and the tie-break of equal keys; CheckDef keeps the
// program's columns from that name. Text is stored blank-padded to its width,
// as given; NULL (from other writers) reads as the column's empty value.
//
// Keys. A text key is lower(column COLLATE "C"): the C collation lowers
// ASCII letters only and orders by bytes, which is the order SQLite's NOCASE
// gives the same padded values, and trailing blanks compare alike as every
// stored value is padded to its width. A NULL key sorts first, as in a file.
// An index is on (key, rowid), so every order of the cursor is one index
// scan; a unique index is on the key alone.
//
// The cursor reads in batches: a keyset query, (key, rowid) past the current
// row's in the direction of travel, LIMIT kBatch. A batch is dropped when this
// process writes to any server table (a generation counter), when the
// direction turns and when the order, filter or step columns change; the next
// move queries again from the current row. Between batches other
// workstations' commits may show, as each query sees the state committed when
// it ran.
//
// Writes. Write is one transaction at READ COMMITTED that first raises the
// database's change counter (one row of "_change_counter" in the schema): the
// row lock it takes is the database's write lock, held to the commit, so
// writers of one database take turns exactly as on a file and every read
// inside the body sees the last committed state, which no one else can change
// meanwhile: counting and then inserting is one step and never meets a
// serialization failure to retry. A write waits for the lock up to 20 s.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <cerrno>
#include <limits>
#include <mutex>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/pgconn.h"
#include "platform/tablestore.h"
#include "platform/tablestore_backend.h"
#include "platform/text.h"

namespace store {

using detail::CharacterCount;
using detail::CheckIndexDef;
using detail::Quote;
using detail::SameName;
using detail::TypeName;

namespace {

constexpr int kBatch = 100;
constexpr const char* kCounterTable = "_change_counter";

struct Home {
  std::string uri, shown;
};

std::vector<Home>& Homes() {
  static auto& homes = *new std::vector<Home>;
  return homes;
}

// Where a server path leads: the home's URI, the path as shown and the
// schema ("" when the path names no database of the home).
struct Place {
  std::string uri, shown, schema;
};

bool IsSchemaName(std::string_view name) {
  if (name.empty() || name.size() > 63) return false;
  for (const char c : name) {
    if (c == '"' || c == '/' || c == '\0') return false;
  }
  return true;
}

std::optional<Place> PlaceOf(const std::string& path) {
  for (const Home& home : Homes()) {
    for (const std::string* prefix : {&home.uri, &home.shown}) {
      if (path.size() <= prefix->size() || !path.starts_with(*prefix) ||
          path[prefix->size()] != '/') {
        continue;
      }
      const std::string rest = path.substr(prefix->size() + 1);
      Place place{home.uri, home.shown + "/" + rest, ""};
      const std::size_t slash = rest.find('/');
      if (slash == std::string::npos) {
        if (SameName(rest, "FXWL.MDB")) place.schema = "fixwell";
      } else {
        const std::string project = rest.substr(0, slash);
        if (IsSchemaName(project) && SameName(rest.substr(slash + 1), project + ".MDB")) {
          place.schema = project;
        }
      }
      return place;
    }
  }
  return std::nullopt;
}

// A whole number as the server writes it; 0 for NULL ("").
std::int64_t WholeOf(std::string_view text) {
  std::int64_t n = 0;
  std::from_chars(text.data(), text.data() + text.size(), n);
  return n;
}

std::string NumberText(const Value& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(v));
  return std::string(buffer, end);
}

// Raised by every write to a server table in this process: a batch read
// before it may hold rows since changed.
std::atomic<std::uint64_t>& Generation() {
  static std::atomic<std::uint64_t> generation{0};
  return generation;
}

// How far a table of a schema is known to match its definition: its columns
// are there, or its indexes and the schema's counter too.
enum class Checked { No, Columns, Complete };

class KnownTableSet {
 public:
  Checked Of(const std::string& key) {
    std::lock_guard<std::mutex> hold(mutex_);
    const auto it = known_.find(key);
    return it == known_.end() ? Checked::No : it->second;
  }
  void Mark(const std::string& key, Checked how) {
    std::lock_guard<std::mutex> hold(mutex_);
    Checked& known = known_[key];
    if (how > known) known = how;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Checked> known_;
};

KnownTableSet& KnownTables() {
  static auto& known = *new KnownTableSet;
  return known;
}

// What of a definition the catalog checks: its name, columns and indexes.
std::string Signature(const TableDef& def) {
  std::string s = def.name;
  for (const Column& column : def.columns) s += " " + column.name;
  for (const Index& index : def.indexes) s += " " + index.name + "(" + index.column + ")";
  return s;
}

// One connection to a database of the home, shared by the tables opened
// beside each other on it.
struct Database {
  std::unique_ptr<pg::Connection> conn;
  std::string uri;
  std::string path;  // as shown
  std::string schema;
  bool writing = false;
  bool reading = false;             // inside a Source's read
  std::uint32_t counterBefore = 0;  // inside a write: the last committed counter

  [[noreturn]] void Fail(const std::string& why) const { throw Error(path, why); }

  pg::Result Run(const std::string& sql,
                 const std::vector<std::optional<std::string>>& params = {}) const {
    try {
      return conn->Exec(sql, params);
    } catch (const pg::Failure& e) {
      if (e.state == "55P03" || e.state == "40P01") {
        throw pg::Failure(path, "The database is locked by another workstation.", e.state);
      }
      throw pg::Failure(path, e.description, e.state);
    } catch (const Error& e) {
      throw Error(path, e.description);
    }
  }

  std::string Qualified(const std::string& table) const {
    return Quote(schema) + "." + Quote(table);
  }

  // The schema's identity, asked once per connection: another after a drop
  // and a restore; "" while there is none.
  const std::string& SchemaId() {
    if (schemaId.empty()) schemaId = CurrentSchemaId();
    return schemaId;
  }
  std::string CurrentSchemaId() const {
    const pg::Result r =
        Run("SELECT oid::text FROM pg_catalog.pg_namespace WHERE nspname = $1", {schema});
    return r.Rows() == 0 ? "" : r.At(0, 0).value_or("");
  }
  std::string schemaId;

  bool HasSchema() const {
    return Run("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = $1", {schema}).Rows() > 0;
  }
  bool HasTable(const std::string& table) const {
    return Run("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = $1 AND tablename = $2",
               {schema, table})
               .Rows() > 0;
  }
  // The last committed change counter (in a snapshot, that of the snapshot);
  // 0 before the database holds a table.
  std::uint32_t Counter() const {
    if (!HasTable(kCounterTable)) return 0;
    const pg::Result r = Run("SELECT n FROM " + Qualified(kCounterTable));
    return r.Rows() == 0
               ? 0
               : static_cast<std::uint32_t>(std::strtoull(r.At(0, 0)->c_str(), nullptr, 10));
  }
  std::vector<std::string> IndexNames(const std::string& table) const {
    const pg::Result r =
        Run("SELECT indexname FROM pg_catalog.pg_indexes WHERE schemaname = $1 AND tablename = $2",
            {schema, table});
    std::vector<std::string> names;
    for (int i = 0; i < r.Rows(); ++i) names.push_back(r.At(i, 0).value_or(""));
    return names;
  }
};

std::shared_ptr<Database> Connect(const Place& place) {
  auto db = std::make_shared<Database>();
  db->uri = place.uri;
  db->path = place.shown;
  db->schema = place.schema;
  try {
    db->conn = pg::Connection::Open(place.uri);
  } catch (const Error& e) {
    throw Error(place.shown, e.description);
  }
  db->Run("SET lock_timeout = '20s'");
  return db;
}

// The server's binding ($N from a given parameter on, every value as text)
// and text comparison: the C collation lowers ASCII letters only.
class FilterCompiler final : public detail::FilterCompiler {
 public:
  FilterCompiler(const TableDef& def, int firstParameter,
                 std::vector<std::optional<std::string>>& params)
      : detail::FilterCompiler(def), next_(firstParameter), params_(params) {}

 private:
  std::string Parameter(const Value& v) override {
    params_.emplace_back(std::holds_alternative<std::string>(v) ? std::get<std::string>(v)
                                                                : NumberText(v));
    return "$" + std::to_string(next_++);
  }

  std::string NumberParameter(const Column& column, const Value& v) override {
    const bool whole = std::holds_alternative<std::int64_t>(v) && column.type != Type::Double;
    return Parameter(v) + (whole ? "::bigint" : "::float8");
  }

  std::string CompareText(Filter::Op op, const Column& column, const std::string& wanted) override {
    const std::string read = "lower(rtrim(substr(coalesce(" + Quote(column.name) + ", ''), 1, " +
                             std::to_string(column.width) + "), ' ') COLLATE \"C\")";
    return read + OpSql(op) + "lower(" + Parameter(wanted) + "::text COLLATE \"C\")";
  }

  int next_;
  std::vector<std::optional<std::string>>& params_;
};

std::string ColumnSql(const Column& column) {
  switch (column.type) {
    case Type::Int16:
      return Quote(column.name) + " smallint";
    case Type::Int32:
      return Quote(column.name) + " integer";
    case Type::Double:
      return Quote(column.name) + " double precision";
    case Type::Text:
    case Type::Memo:
      return Quote(column.name) + " text";
  }
  return Quote(column.name);
}

// The key of a column as indexes and the cursor compare it.
// A NULL (left by another writer) sorts before every value, as in a file:
// below every Int32, -Infinity for a double, "" for text.
std::string KeyOf(const Column& column) {
  const std::string c = Quote(column.name);
  switch (column.type) {
    case Type::Text:
      return "lower(coalesce(" + c + ", '') COLLATE \"C\")";
    case Type::Double:
      return "coalesce(" + c + ", '-Infinity'::float8)";
    default:
      return "coalesce(" + c + ", -2147483649)";
  }
}

class PgTable final : public Table::Impl {
 public:
  PgTable(std::shared_ptr<Database> database, TableDef d, Access a)
      : db(std::move(database)), def(std::move(d)), access(a) {
    qualified = db->Qualified(def.name);
    // The catalog is asked once per process for each table of a schema (told
    // apart from one made anew by its oid): a save opens its tables every time.
    const auto known = [&] {
      const std::string& id = db->SchemaId();
      return id.empty() ? "" : db->uri + "\n" + id + "\n" + Signature(def);
    };
    const Checked checked = known().empty() ? Checked::No : KnownTables().Of(known());
    if (checked == Checked::Complete ||
        (checked == Checked::Columns && access == Access::ReadOnly)) {
      exists = true;
      if (checked == Checked::Complete) {
        for (const Index& index : def.indexes) indexesThere.push_back(index.name);
        indexesKnown = true;
      }
      return;
    }
    exists = db->HasTable(def.name);
    if (exists) CheckColumns();
    if (access != Access::ReadOnly) CreateMissing();
    if (exists && !known().empty()) {
      KnownTables().Mark(known(),
                         access == Access::ReadOnly ? Checked::Columns : Checked::Complete);
    }
  }

  static std::unique_ptr<Table> On(std::shared_ptr<Database> database, const TableDef& d,
                                   Access a) {
    std::unique_ptr<Table> table = Wrap(std::make_unique<PgTable>(std::move(database), d, a));
    table->MoveFirst();
    return table;
  }

  std::unique_ptr<Table> OpenBeside(const TableDef& other) const override {
    return On(db, other, access);
  }
  const TableDef& Def() const override { return def; }
  const std::string& Path() const override { return db->path; }
  bool Exists() const override { return exists; }

  void SetIndex(std::string_view indexName) override {
    if (indexName.empty()) {
      orderColumn = -1;
      orderIndex.clear();
      return Reload();
    }
    const Index* found = nullptr;
    for (const Index& index : def.indexes) {
      if (SameName(index.name, indexName)) found = &index;
    }
    const std::string name(indexName);
    if (!found || (exists && !IndexThere(found->name))) {
      Fail("The table " + def.name + " has no index " + name + ".");
    }
    orderIndex = found->name;
    orderColumn = def.ColumnIndex(found->column);
    Reload();
  }

  void CreateIndex(const Index& index) override {
    RequireWritable();
    try {
      CheckIndexDef(def, index);
    } catch (const Error& e) {
      Fail(e.description);
    }
    WriteTx([&] { db->Run(IndexSql(index)); });
    indexesThere.push_back(index.name);
    for (const Index& known : def.indexes) {
      if (SameName(known.name, index.name)) return;
    }
    def.indexes.push_back(index);
  }

  bool Seek(const Value& key) override {
    std::optional<std::string> bound;
    if (orderColumn < 0) {
      if (!std::holds_alternative<std::int64_t>(key)) {
        Fail("A seek in insertion order needs a row number.");
      }
      bound = NumberText(key);
    } else {
      const Column& column = def.columns[static_cast<std::size_t>(orderColumn)];
      if (column.type == Type::Text) {
        bound = std::get<std::string>(Convert(key, column));
      } else if (std::holds_alternative<std::string>(key)) {
        Fail("The key for " + orderIndex + " must be a number, not text.");
      } else if (const auto* d = std::get_if<double>(&key);
                 d && column.type != Type::Double &&
                 *d != static_cast<double>(static_cast<std::int64_t>(*d))) {
        bound.reset();  // no whole number equals it
      } else if (d && column.type != Type::Double) {
        bound = std::to_string(static_cast<std::int64_t>(*d));
      } else {
        bound = NumberText(key);
      }
    }
    if (exists && bound) {
      std::vector<std::optional<std::string>> params{bound};
      const std::string sql = SelectSql() + " WHERE " + KeyExpr() + " = " + KeyParameter(1) +
                              FilterAnd(2, params) + OrderBy(true) + " LIMIT " +
                              std::to_string(kBatch);
      if (Fetch(sql, params, true, false)) return true;
    }
    DropBatch();
    bof = false;
    eof = true;
    return false;
  }

  void MoveFirst() override {
    if (!exists) return SetEmpty();
    if (!Start(true)) SetPastEnd(true);
  }
  void MoveLast() override {
    if (!exists) return SetEmpty();
    if (!Start(false)) SetPastEnd(false);
  }
  void MoveNext() override { Step(true); }
  void MovePrevious() override { Step(false); }
  bool AtBOF() const override { return bof; }
  bool AtEOF() const override { return eof; }

  Table::Bookmark Mark() const override {
    if (OnRow()) return {rowid, 0};
    return {0, eof && !bof ? 1 : -1};
  }

  void GoTo(const Table::Bookmark& mark) override {
    if (!exists) return SetEmpty();
    DropBatch();
    if (mark.place != 0 && RecordCount() == 0) return SetEmpty();
    bof = mark.place < 0;
    eof = mark.place > 0;
    if (mark.place != 0) return;
    rowid = mark.rowid;
    Reload();
  }

  bool MoveToNth(long n, bool fromEnd) override {
    if (!exists || n < 1) {
      SetEmpty();
      return false;
    }
    DropBatch();
    std::vector<std::optional<std::string>> params{std::to_string(n - 1)};
    const pg::Result r = db->Run("SELECT rowid FROM " + qualified + FilterWhere(2, params) +
                                     OrderBy(!fromEnd) + " LIMIT 1 OFFSET $1::bigint",
                                 params);
    if (r.Rows() == 0) {
      bof = fromEnd;
      eof = !fromEnd;
      return false;
    }
    GoTo(Table::Bookmark{std::strtoll(r.At(0, 0)->c_str(), nullptr, 10), 0});
    return OnRow();
  }

  long RecordCount() override {
    if (!exists) return 0;
    return std::atol(db->Run("SELECT count(*) FROM " + qualified).At(0, 0)->c_str());
  }

  void SetFilter(const Filter& wanted) override {
    if (wanted == filter) return;
    if (!wanted.PassesEveryRow()) {
      std::vector<std::optional<std::string>> params;
      try {
        FilterCompiler(def, 1, params).Condition(wanted);
      } catch (const Error& e) {
        Fail(e.description);
      }
    }
    filter = wanted;
    DropBatch();
  }
  const Filter& CurrentFilter() const override { return filter; }

  long CountPassing() override {
    if (!exists) return 0;
    std::vector<std::optional<std::string>> params;
    return std::atol(db->Run("SELECT count(*) FROM " + qualified + FilterWhere(1, params), params)
                         .At(0, 0)
                         ->c_str());
  }

  // Every move reads whole rows: a batch is one round trip either way.
  void SetStepColumns(const std::vector<std::string>& columnNames) override {
    for (const std::string& name : columnNames) {
      if (def.ColumnIndex(name) < 0) Fail("The table " + def.name + " has no column " + name + ".");
    }
  }

  const Row& Read() override {
    RequireRow();
    return row;
  }
  const Row& Peek() override {
    RequireRow();
    return row;
  }

  void Insert(const Row& given) override {
    RequireWritable();
    const Row stored = ConvertRow(given);
    std::string sql = "INSERT INTO " + qualified + " (";
    std::string marks;
    for (std::size_t i = 0; i < def.columns.size(); ++i) {
      sql += (i ? ", " : "") + Quote(def.columns[i].name);
      marks += (i ? ", " : "") + Parameter(i);
    }
    WriteTx([&] { Change(sql + ") VALUES (" + marks + ")", Params(stored)); });
  }

  void Update(const Row& given) override {
    RequireWritable();
    RequireRow();
    const Row stored = ConvertRow(given);
    std::string sql = "UPDATE " + qualified + " SET ";
    for (std::size_t i = 0; i < def.columns.size(); ++i) {
      sql += (i ? ", " : "") + Quote(def.columns[i].name) + " = " + Parameter(i);
    }
    sql += " WHERE rowid = $" + std::to_string(def.columns.size() + 1) + "::bigint RETURNING rowid";
    auto params = Params(stored);
    params.emplace_back(std::to_string(rowid));
    WriteTx([&] {
      if (Change(sql, params).Rows() == 0) Fail("The current row no longer exists.");
      Reload();
    });
  }

  void Delete() override {
    RequireWritable();
    RequireRow();
    const std::string key = rawKey;
    const std::int64_t id = rowid;
    WriteTx([&] {
      Change("DELETE FROM " + qualified + " WHERE rowid = $1::bigint", {std::to_string(id)});
      if (!FetchFrom(true, key, id)) {
        bof = false;
        eof = true;
      }
    });
  }

  void Write(const std::function<void()>& body) override { WriteTx(body); }

  std::uint32_t ChangeCounter() override { return db->writing ? db->counterBefore : db->Counter(); }

  // Every row in insertion order, in one query: a copy's read.
  std::vector<Row> AllRows() const {
    std::vector<Row> rows;
    if (!exists) return rows;
    const pg::Result r = db->Run(SelectSql() + " ORDER BY rowid");
    rows.reserve(static_cast<std::size_t>(r.Rows()));
    for (int i = 0; i < r.Rows(); ++i) rows.push_back(std::move(RowAt(r, i).row));
    return rows;
  }

 private:
  struct Fetched {
    std::int64_t rowid = 0;
    std::string key;
    Row row;
  };

  [[noreturn]] void Fail(const std::string& why) const { db->Fail(why); }
  bool OnRow() const { return !bof && !eof; }
  bool Filtered() const { return !filter.PassesEveryRow(); }

  void RequireWritable() const {
    if (access == Access::ReadOnly) Fail("The table " + def.name + " is open for reading only.");
  }
  void RequireRow() const {
    if (!OnRow()) Fail("There is no current row in the table " + def.name + ".");
  }

  std::string KeyExpr() const {
    return orderColumn < 0 ? std::string("rowid")
                           : KeyOf(def.columns[static_cast<std::size_t>(orderColumn)]);
  }
  // The key as bound: the server's own text of it, cast back to its type.
  std::string KeyParameter(int n) const {
    const std::string p = "$" + std::to_string(n);
    if (orderColumn < 0) return p + "::bigint";
    switch (def.columns[static_cast<std::size_t>(orderColumn)].type) {
      case Type::Text:
        return "lower(" + p + "::text COLLATE \"C\")";
      case Type::Double:
        return p + "::float8";
      default:
        return p + "::bigint";
    }
  }
  std::string OrderBy(bool ahead) const {
    const char* way = ahead ? "" : " DESC";
    if (orderColumn < 0) return std::string(" ORDER BY rowid") + way;
    return " ORDER BY " + KeyExpr() + way + ", rowid" + way;
  }
  std::string SelectSql() const {
    std::string sql = "SELECT rowid, (" + KeyExpr() + ")::text AS \"_cursor_key\"";
    for (const Column& column : def.columns) sql += ", " + Quote(column.name);
    return sql + " FROM " + qualified;
  }
  std::string FilterAnd(int first, std::vector<std::optional<std::string>>& params) const {
    if (!Filtered()) return "";
    return " AND " + FilterCompiler(def, first, params).Condition(filter);
  }
  std::string FilterWhere(int first, std::vector<std::optional<std::string>>& params) const {
    if (!Filtered()) return "";
    return " WHERE " + FilterCompiler(def, first, params).Condition(filter);
  }

  std::string Parameter(std::size_t i) const {
    const std::string p = "$" + std::to_string(i + 1);
    switch (def.columns[i].type) {
      case Type::Int16:
      case Type::Int32:
        return p + "::bigint";
      case Type::Double:
        return p + "::float8";
      default:
        return p + "::text";
    }
  }
  static std::vector<std::optional<std::string>> Params(const Row& r) {
    std::vector<std::optional<std::string>> params;
    for (const Value& v : r.values) {
      if (const auto* s = std::get_if<std::string>(&v)) {
        params.emplace_back(*s);
      } else {
        params.emplace_back(NumberText(v));
      }
    }
    return params;
  }

  // Runs a statement that changes the table; a refused unique key is told
  // with the column it is on.
  pg::Result Change(const std::string& sql, const std::vector<std::optional<std::string>>& params) {
    ++Generation();
    try {
      return db->Run(sql, params);
    } catch (const pg::Failure& e) {
      if (e.state != "23505") throw;
      std::string column = "its key";
      for (const Index& index : def.indexes) {
        if (e.description.find(Quote(index.name)) != std::string::npos) column = index.column;
      }
      Fail("The table " + def.name + " already has a row with this " + column + ".");
    }
  }

  Value Convert(const Value& v, const Column& column) const {
    return detail::ConvertValue(v, column, Path());
  }
  Row ConvertRow(const Row& r) const { return detail::ConvertRow(def, r, Path()); }

  // One row of a SelectSql result, NULL as the column's empty value and text
  // at its width.
  Fetched RowAt(const pg::Result& r, int i) const {
    Fetched f;
    f.rowid = WholeOf(r.View(i, 0));
    f.key = r.View(i, 1);
    f.row.values.reserve(def.columns.size());
    for (std::size_t c = 0; c < def.columns.size(); ++c) {
      const int at = static_cast<int>(c) + 2;
      const std::string_view v = r.View(i, at);  // "" for NULL
      const Column& column = def.columns[c];
      switch (column.type) {
        case Type::Int16:
        case Type::Int32:
          f.row.values.emplace_back(WholeOf(v));
          break;
        case Type::Double:
          f.row.values.emplace_back(r.IsNull(i, at) ? 0.0 : std::strtod(v.data(), nullptr));
          break;
        case Type::Text: {
          std::string s(v);
          if (CharacterCount(s) != column.width) s = text::PadRight(s, column.width);
          f.row.values.emplace_back(std::move(s));
          break;
        }
        case Type::Memo:
          f.row.values.emplace_back(std::string(v));
          break;
      }
    }
    return f;
  }

  void Take(Fetched&& f) {
    rowid = f.rowid;
    rawKey = std::move(f.key);
    row = std::move(f.row);
    bof = eof = false;
  }

  void DropBatch() {
    batch.clear();
    next = 0;
    complete = false;
  }

  // Runs a query of rows in one direction and makes its first row current;
  // complete when it holds every row left that way.
  bool Fetch(const std::string& sql, const std::vector<std::optional<std::string>>& params,
             bool fwd, bool toTheEnd) {
    const pg::Result r = db->Run(sql, params);
    DropBatch();
    forward = fwd;
    generation = Generation();
    complete = toTheEnd && r.Rows() < kBatch;
    for (int i = 0; i < r.Rows(); ++i) batch.push_back(RowAt(r, i));
    if (batch.empty()) return false;
    Take(std::move(batch[0]));
    next = 1;
    return true;
  }

  bool Start(bool fwd) {
    std::vector<std::optional<std::string>> params;
    return Fetch(
        SelectSql() + FilterWhere(1, params) + OrderBy(fwd) + " LIMIT " + std::to_string(kBatch),
        params, fwd, true);
  }

  // The rows past (key, id) in the direction given, the first made current.
  bool FetchFrom(bool fwd, const std::string& key, std::int64_t id) {
    const char* past = fwd ? " > " : " < ";
    std::vector<std::optional<std::string>> params;
    std::string condition;
    if (orderColumn < 0) {
      params = {std::to_string(id)};
      condition = "rowid" + std::string(past) + "$1::bigint";
    } else {
      params = {key, std::to_string(id)};
      condition = "(" + KeyExpr() + ", rowid)" + past + "(" + KeyParameter(1) + ", $2::bigint)";
    }
    const int first = static_cast<int>(params.size()) + 1;
    return Fetch(SelectSql() + " WHERE " + condition + FilterAnd(first, params) + OrderBy(fwd) +
                     " LIMIT " + std::to_string(kBatch),
                 params, fwd, true);
  }

  void SetEmpty() {
    DropBatch();
    bof = eof = true;
  }

  void SetPastEnd(bool fwd) {
    if (!Filtered() || RecordCount() == 0) return SetEmpty();
    DropBatch();
    bof = !fwd;
    eof = fwd;
  }

  void Step(bool fwd) {
    if (!exists) return SetEmpty();
    if (fwd ? eof && !bof : bof && !eof) return;
    if (!OnRow()) {
      if (!Start(fwd)) SetPastEnd(fwd);
      return;
    }
    bool moved = false;
    const bool batchHolds = forward == fwd && generation == Generation();
    if (batchHolds && next < batch.size()) {
      Take(std::move(batch[next++]));
      moved = true;
    } else if (!(batchHolds && complete && next >= batch.size() && !batch.empty())) {
      moved = FetchFrom(fwd, rawKey, rowid);
    }
    if (!moved) {
      DropBatch();
      bof = !fwd;
      eof = fwd;
    }
  }

  // Reads the current row again by its row number (in the current order's
  // key); at EOF when it is gone.
  void Reload() {
    DropBatch();
    if (!OnRow()) return;
    const pg::Result r =
        db->Run(SelectSql() + " WHERE rowid = $1::bigint", {std::to_string(rowid)});
    if (r.Rows() == 0) {
      bof = false;
      eof = true;
      return;
    }
    Take(RowAt(r, 0));
  }

  template <typename Body>
  void WriteTx(Body&& body) {
    RequireWritable();
    if (inWrite || db->writing) {
      DropBatch();
      body();
      return;
    }
    if (db->reading) Fail("A write cannot be made inside a read of the same connection.");
    struct Saved {
      bool bof, eof;
      std::int64_t rowid;
      Row row;
      std::string rawKey;
    } saved{bof, eof, rowid, row, rawKey};
    DropBatch();
    ++Generation();
    db->Run("BEGIN");
    inWrite = db->writing = true;
    try {
      const pg::Result r =
          db->Run("UPDATE " + db->Qualified(kCounterTable) + " SET n = n + 1 RETURNING n");
      if (r.Rows() != 1) Fail("The database has no change counter.");
      db->counterBefore =
          static_cast<std::uint32_t>(std::strtoull(r.At(0, 0)->c_str(), nullptr, 10) - 1);
      {
        const pg::WriteUnderWay joined(db->uri, db->schema, *db->conn);
        body();
      }
      inWrite = db->writing = false;
      ++Generation();
      db->Run("COMMIT");
    } catch (...) {
      inWrite = db->writing = false;
      ++Generation();
      try {
        db->Run("ROLLBACK");
      } catch (const Error&) {
        // The connection is lost; the server rolls back on its own.
      }
      bof = saved.bof;
      eof = saved.eof;
      rowid = saved.rowid;
      row = std::move(saved.row);
      rawKey = std::move(saved.rawKey);
      throw;
    }
  }

  std::string IndexSql(const Index& index) const {
    const Column& column = def.columns[static_cast<std::size_t>(def.ColumnIndex(index.column))];
    return std::string("CREATE ") + (index.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " +
           Quote(index.name) + " ON " + qualified + " (" + KeyOf(column) +
           (index.unique ? "" : ", rowid") + ")";
  }

  // The schema, its change counter, the table and its declared indexes where
  // they are missing, made under one lock so that two workstations starting
  // at once do not both make them.
  void CreateMissing() {
    std::vector<const Index*> missing;
    for (const Index& index : def.indexes) {
      if (!exists || !IndexThere(index.name)) missing.push_back(&index);
    }
    const bool counted = exists || db->HasTable(kCounterTable);
    if (exists && counted && missing.empty()) return;
    ++Generation();
    db->Run("BEGIN");
    try {
      db->Run("SELECT pg_advisory_xact_lock(hashtext($1))", {"fixwell schema " + db->schema});
      db->Run("CREATE SCHEMA IF NOT EXISTS " + Quote(db->schema));
      const std::string counter = db->Qualified(kCounterTable);
      db->Run("CREATE TABLE IF NOT EXISTS " + counter + " (n bigint NOT NULL)");
      db->Run("INSERT INTO " + counter + " SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM " + counter +
              ")");
      std::string sql = "CREATE TABLE IF NOT EXISTS " + qualified + " (rowid bigserial PRIMARY KEY";
      for (const Column& column : def.columns) sql += ", " + ColumnSql(column);
      db->Run(sql + ")");
      for (const Index* index : missing) db->Run(IndexSql(*index));
      db->Run("COMMIT");
      for (const Index* index : missing) indexesThere.push_back(index->name);
    } catch (...) {
      try {
        db->Run("ROLLBACK");
      } catch (const Error&) {
        // The connection is lost; the server rolls back on its own.
      }
      throw;
    }
    exists = true;
  }

  // Whether the server holds the index, its names asked once per table.
  bool IndexThere(const std::string& name) {
    if (!indexesKnown) {
      indexesThere = db->IndexNames(def.name);
      indexesKnown = true;
    }
    return std::any_of(indexesThere.begin(), indexesThere.end(),
                       [&](const std::string& there) { return SameName(there, name); });
  }

  void CheckColumns() {
    const pg::Result r = db->Run(
        "SELECT column_name FROM information_schema.columns WHERE table_schema = $1 AND "
        "table_name = $2",
        {db->schema, def.name});
    for (const Column& column : def.columns) {
      bool found = false;
      for (int i = 0; i < r.Rows(); ++i) found = found || SameName(*r.At(i, 0), column.name);
      if (!found) Fail("The table " + def.name + " has no column " + column.name + ".");
    }
  }

  std::shared_ptr<Database> db;
  TableDef def;
  Access access;
  bool exists = false;
  std::string qualified;  // "schema"."table"
  int orderColumn = -1;   // -1 for insertion order
  std::string orderIndex;
  Filter filter;

  bool bof = true, eof = true;
  std::int64_t rowid = 0;
  std::string rawKey;  // the current row's key as the server gives it
  Row row;

  std::vector<Fetched> batch;  // the rows after the current one in the direction of travel
  std::size_t next = 0;
  bool forward = true, complete = false;
  std::uint64_t generation = 0;
  bool inWrite = false;
  std::vector<std::string> indexesThere;  // of the table on the server, once known
  bool indexesKnown = false;
};

Place Require(const std::string& path) {
  std::optional<Place> place = PlaceOf(path);
  if (!place) throw Error(path, "The path is not under a server home.");
  if (place->schema.empty()) throw Error(place->shown, "The path names no database of the home.");
  return *place;
}

// A server database that local copies are made from: one connection, kept
// between refreshes. Its version is the change counter, which every committed
// write raises, this workstation's own included.
class ServerSource final : public Source::Impl {
 public:
  explicit ServerSource(const std::string& path) : db_(Connect(Require(path))) {
    schemaId_ = db_->CurrentSchemaId();
    if (schemaId_.empty()) db_->Fail("The database does not exist.");
  }

  static std::unique_ptr<Source> Open(const std::string& path) {
    return Wrap(std::make_unique<ServerSource>(path));
  }

  const std::string& Path() const override { return db_->path; }

  Source::Copy CopyTo(const std::string& target,
                      const std::vector<const TableDef*>& tables) override {
    Source::Copy copy;
    std::vector<std::vector<Row>> rows;
    Read([&] {
      copy.counter = db_->Counter();
      for (const TableDef* def : tables)
        rows.push_back(PgTable(db_, *def, Access::ReadOnly).AllRows());
    });
    copy.version = copy.counter;
    WriteCopy(target, tables, rows);
    return copy;
  }

  std::int64_t Version() override { return ChangeCounter(); }

  bool StillAtPath() override {
    try {
      return db_->CurrentSchemaId() == schemaId_;
    } catch (const Error&) {
      return false;  // the connection is lost: a new source connects again
    }
  }

  std::uint32_t ChangeCounter() override {
    return db_->writing ? db_->counterBefore : db_->Counter();
  }

  // One snapshot: every statement of body sees the state committed when the
  // first ran.
  void Read(const std::function<void()>& body) override {
    if (db_->reading || db_->writing) {
      body();
      return;
    }
    db_->Run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    db_->reading = true;
    try {
      body();
    } catch (...) {
      db_->reading = false;
      try {
        db_->Run("ROLLBACK");
      } catch (const Error&) {
        // The connection is lost; the server rolls back on its own.
      }
      throw;
    }
    db_->reading = false;
    db_->Run("COMMIT");
  }

  std::unique_ptr<Table> OpenTable(const TableDef& def) override {
    return PgTable::On(db_, def, Access::ReadWrite);
  }

 private:
  // The rows read, as a database file at target made anew, in one write.
  static void WriteCopy(const std::string& target, const std::vector<const TableDef*>& tables,
                        const std::vector<std::vector<Row>>& rows) {
    for (const std::string& stale : {target, target + "-journal"}) {
      if (std::remove(stale.c_str()) != 0 && errno != ENOENT) {
        throw Error(target, "The old copy cannot be removed: " + std::string(std::strerror(errno)));
      }
    }
    if (tables.empty()) return;
    try {
      // The rows first, then the indexes: an index built over rows already
      // there costs less than one kept up row by row.
      std::vector<TableDef> bare;
      for (const TableDef* def : tables) {
        bare.push_back(*def);
        bare.back().indexes.clear();
      }
      std::vector<std::unique_ptr<Table>> copies;
      copies.push_back(Table::Open(target, bare[0], Access::Scratch));
      for (std::size_t i = 1; i < tables.size(); ++i) {
        copies.push_back(Table::OpenBeside(*copies[0], bare[i]));
      }
      copies[0]->Write([&] {
        for (std::size_t i = 0; i < copies.size(); ++i) {
          for (const Row& row : rows[i]) copies[i]->Insert(row);
        }
      });
      for (std::size_t i = 0; i < copies.size(); ++i) {
        for (const Index& index : tables[i]->indexes) copies[i]->CreateIndex(index);
      }
    } catch (...) {
      std::remove(target.c_str());  // a partial copy is no copy
      throw;
    }
  }

  std::shared_ptr<Database> db_;
  std::string schemaId_;
};

}  // namespace

void RegisterServerHome(const std::string& uri) {
  std::string home = uri;
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  for (const Home& known : Homes()) {
    if (known.uri == home) return;
  }
  Homes().push_back({home, pg::Redacted(home)});
}

bool IsServerPath(const std::string& path) {
  return PlaceOf(path).has_value();
}

namespace detail {

std::string ShownServerPath(const std::string& path) {
  const std::optional<Place> place = PlaceOf(path);
  return place ? place->shown : path;
}

std::unique_ptr<Table> OpenServerTable(const std::string& path, const TableDef& def,
                                       Access access) {
  const Place place = Require(path);
  std::shared_ptr<Database> db = Connect(place);
  if (access == Access::ReadOnly && !db->HasSchema()) db->Fail("The database does not exist.");
  return PgTable::On(std::move(db), def, access);
}

std::unique_ptr<Source> OpenServerSource(const std::string& path) {
  return ServerSource::Open(path);
}

bool IsServerDatabase(const std::string& path, std::string* whyNot) {
  try {
    const Place place = Require(path);
    if (!Connect(place)->HasSchema()) throw Error(place.shown, "The database does not exist.");
    return true;
  } catch (const Error& e) {
    if (whyNot) *whyNot = e.description;
    return false;
  }
}

}  // namespace detail

}  // namespace store
