// The table store's SQLite backend. All SQL of a folder home lives here; the
// only values that reach it are bound parameters, and the table, column and
// index names come from the program's own TableDef, checked as identifiers and
// quoted.
//
// Every connection: journal_mode DELETE (WAL needs shared memory, which a
// network share does not give), synchronous FULL, no memory mapping, a busy
// timeout of 20 s and no link followed on the way to the file (SQLite opens
// its journal without following one either). Every write is one BEGIN
// IMMEDIATE transaction, so a transaction that counts and then inserts holds
// the write lock from its first read and never meets SQLITE_BUSY half-way.
//
// The cursor. An order is an index (its column, then rowid, so equal keys keep
// insertion order) or insertion order alone (rowid). The cursor keeps:
//   1. a position: BOF, EOF or a row, the row's values, its rowid and its key as
//      stored (rawKey), which together name the place in the order exactly;
//   2. at most one stepping statement, open while the cursor moves in one
//      direction, so each step is one sqlite3_step and not a new query;
//   3. the invariant: when a stepping statement is open, its next row is the
//      neighbour of the current row in the direction of travel.
// A move against the direction, a write or a change of order closes the
// statement; the next move seeks again from (rawKey, rowid). That seek runs in
// two precise index searches, the rest of the equal keys (key = k and rowid
// past r) and then the keys beyond (key past k), because SQLite searches an
// index for a row value (k, rowid) only by its first column.
//
// A filter adds its condition to every statement of the cursor, its values
// bound after the key and the rowid, and keeps the walk on the order's index
// (INDEXED BY), so that a step costs the rows it passes over, never a sort of
// the whole table. Step columns narrow what the statements select; Read()
// then fetches the rest of the current row by its rowid.
#include "platform/tablestore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "platform/files.h"
#include "platform/tablestore_backend.h"
#include "platform/text.h"

namespace store {

using detail::CharacterCount;
using detail::CheckDef;
using detail::CheckIndexDef;
using detail::IsIdentifier;
using detail::Quote;
using detail::SameName;
using detail::TypeName;

namespace {

constexpr int kBusyTimeoutMs = 20000;

// A prepared statement that finalizes itself.
class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }
  sqlite3_stmt* get() const { return stmt_; }
  sqlite3_stmt** out() { return &stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }
  void Reset() {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

std::string WithCause(std::string what, int err) {
  if (err != 0) what += " (" + std::string(std::strerror(err)) + ")";
  return what + ".";
}

// What failed, by the extended code of an I/O error, which is all there is to
// tell when the system gave no error number.
const char* FailedOperation(int code) {
  switch (code) {
    case SQLITE_IOERR_READ:
    case SQLITE_IOERR_SHORT_READ:
      return "The file cannot be read";
    case SQLITE_IOERR_WRITE:
      return "The file cannot be written";
    case SQLITE_IOERR_FSYNC:
      return "The file cannot be synced to disk";
    case SQLITE_IOERR_DIR_FSYNC:
      return "The folder cannot be synced to disk";
    case SQLITE_IOERR_TRUNCATE:
      return "The file cannot be truncated";
    case SQLITE_IOERR_FSTAT:
      return "The file's size cannot be read";
    case SQLITE_IOERR_LOCK:
    case SQLITE_IOERR_RDLOCK:
    case SQLITE_IOERR_CHECKRESERVEDLOCK:
      return "The file cannot be locked";
    case SQLITE_IOERR_UNLOCK:
      return "The file cannot be unlocked";
    case SQLITE_IOERR_DELETE:
    case SQLITE_IOERR_DELETE_NOENT:
      return "Its journal cannot be deleted";
    case SQLITE_IOERR_ACCESS:
      return "Its journal cannot be looked for";
    case SQLITE_IOERR_CLOSE:
      return "The file cannot be closed";
    default:
      return "The file cannot be read or written";
  }
}

// The sentence the user reads for a result code of SQLite and the system's
// error number; message is SQLite's own for a code without a sentence here.
std::string Describe(int code, int err, std::string message) {
  if (err == ENOSPC || (code & 0xFF) == SQLITE_FULL) return "The disk is full.";
  switch (code) {
    case SQLITE_READONLY_ROLLBACK:
      return "The file was left half-written and can be repaired only by a workstation that may "
             "write it.";
    case SQLITE_READONLY_DBMOVED:
      return "The file was moved or deleted while it was open.";
    case SQLITE_READONLY_DIRECTORY:
      // The journal could not be made beside the file, which the code means
      // was refused.
      return WithCause("The folder cannot be written", err != 0 ? err : EACCES);
    case SQLITE_CANTOPEN_SYMLINK:
      return "It is reached through a symbolic link; links inside a shared folder are not "
             "followed.";
    case SQLITE_CANTOPEN_ISDIR:
      return "A folder was found in its place.";
    case SQLITE_IOERR_NOMEM:
      return "There is not enough memory.";
    default:
      break;
  }
  switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "The database is locked by another workstation.";
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
      // A file system mounted read-only refuses the journal beside the file.
      if (err == EROFS) return WithCause("The folder cannot be written", err);
      return WithCause(
          (code & 0xFF) == SQLITE_READONLY ? "The file is read-only" : "The file cannot be opened",
          err);
    case SQLITE_NOTADB:
      return "The file is not a database.";
    case SQLITE_CORRUPT:
      return "The database is damaged.";
    case SQLITE_NOMEM:
      return "There is not enough memory.";
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return "Permission denied.";
    case SQLITE_IOERR:
      return WithCause(FailedOperation(code), err);
    default:
      break;
  }
  if (!message.empty()) {
    message[0] = text::Upper(message.substr(0, 1))[0];
    if (message.back() == '.') message.pop_back();
  }
  return WithCause(std::move(message), err);
}

enum class FileKind {
  Missing,
  Unreachable,
  Regular,
  Directory,
  Link,
  Device,
  Fifo,
  Other,  // a socket
};

// What has the name itself, a link never followed. Missing only when nothing
// has it: a folder on the way that may not be searched, or a loop of links on
// the way, is told as what it is (errno says which).
FileKind KindOf(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0)
    return errno == ENOENT ? FileKind::Missing : FileKind::Unreachable;
  if (S_ISREG(st.st_mode)) return FileKind::Regular;
  if (S_ISDIR(st.st_mode)) return FileKind::Directory;
  if (S_ISLNK(st.st_mode)) return FileKind::Link;
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return FileKind::Device;
  if (S_ISFIFO(st.st_mode)) return FileKind::Fifo;
  return FileKind::Other;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string JournalOf(const std::string& path) {
  return path + "-journal";
}

// The system's reason why the folder of a file takes no new file (the
// journal), or 0 when it does.
int FolderWriteError(const std::string& path) {
  return faccessat(AT_FDCWD, FolderOf(path).c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// A link at the journal's name would take the journal's writes elsewhere;
// SQLite refuses to open it, but tells only that the file cannot be opened.
// What stands at a database's journal name when it is not a plain file (a
// link, a folder, a device, a named pipe, which SQLite would follow, write
// into or block on); "" when it is a plain file or missing.
std::string JournalIntruder(const std::string& path) {
  struct stat st {};
  if (lstat(JournalOf(path).c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
  if (S_ISLNK(st.st_mode)) return "A symbolic link";
  if (S_ISDIR(st.st_mode)) return "A folder";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "A device";
  if (S_ISFIFO(st.st_mode)) return "A named pipe";
  return "A socket";
}

bool JournalIsNoFile(const std::string& path) {
  return !JournalIntruder(path).empty();
}

Error LinkedJournal(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string found = JournalIntruder(path);
  return Error(
      path,
      found + " was found in place of its journal " +
          JournalOf(path.substr(slash == std::string::npos ? 0 : slash + 1)) +
          (found == "A symbolic link" ? "; links inside a shared folder are not followed." : "."));
}

// Refuses to go on while something other than a plain file stands at the
// journal's name: every transaction looks for a journal left by a stopped
// writer, and would open whatever is there.
void RequirePlainJournal(const std::string& path) {
  if (JournalIsNoFile(path)) throw LinkedJournal(path);
}

// Makes a missing database file, with the mode of a new file of its folder:
// SQLite would make it 0644 whatever the umask and the folder, so a second
// member of a sharing group could not write it. Its journal takes the same
// mode. Made 0600 and widened, so no other user has it before its mode.
void CreateWithFolderMode(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;  // there already, or the open tells why
  const bool moded = fchmod(fd, static_cast<mode_t>(fs::NewFileMode(FolderOf(path)))) == 0;
  const int err = errno;
  ::close(fd);
  if (!moded) {
    ::unlink(path.c_str());
    throw Error(path, WithCause("The new file cannot be given its mode", err));
  }
}

// Fails unless the path names nothing (when allowed) or a plain file, and
// unless its journal's name is free of a link.
void RequireFile(const std::string& path, bool mayBeMissing = false) {
  switch (KindOf(path)) {
    case FileKind::Missing:
      if (mayBeMissing) break;
      throw Error(path, "The file does not exist.");
    case FileKind::Unreachable:
      throw Error(path, WithCause("The file cannot be reached", errno));
    case FileKind::Directory:
      throw Error(path, "A folder was found in its place.");
    case FileKind::Link:
      throw Error(path,
                  "A symbolic link was found in its place; links inside a shared folder are not "
                  "followed.");
    case FileKind::Device:
      throw Error(path, "A device was found in its place.");
    case FileKind::Fifo:
      throw Error(path, "A named pipe was found in its place.");
    case FileKind::Other:
      throw Error(path, "A socket was found in its place.");
    case FileKind::Regular:
      break;
  }
  if (JournalIsNoFile(path)) throw LinkedJournal(path);
}

// The path with its folders resolved, for SQLite, which refuses a link
// anywhere on the way when told not to follow one: the home and project
// folders may be links (an administrator's choice), the file itself not.
std::string ThroughRealFolders(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash ? slash : 1);
  char* real = ::realpath(dir.c_str(), nullptr);
  if (real == nullptr) return path;  // SQLite then tells why it cannot open it
  std::string resolved(real);
  std::free(real);
  if (resolved.back() != '/') resolved += '/';
  return resolved + (slash == std::string::npos ? path : path.substr(slash + 1));
}

// One open connection with the settings every connection of the program uses.
}  // namespace

namespace detail {

class Connection {
 public:
  Connection(std::string path, bool readOnly, bool create)
      : path_(std::move(path)), readOnly_(readOnly) {
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create) {
      flags |= SQLITE_OPEN_CREATE;
      CreateWithFolderMode(path_);
    }
    const int rc = sqlite3_open_v2(ThroughRealFolders(path_).c_str(), &db_,
                                   flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
      if (db_) sqlite3_extended_result_codes(db_, 1);
      const std::string why = Why(db_ ? sqlite3_extended_errcode(db_) : rc);
      sqlite3_close(db_);
      db_ = nullptr;
      throw Error(path_, why);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // The file SQLite opened a moment ago, to know it again by.
    struct stat st {};
    if (lstat(path_.c_str(), &st) == 0) {
      device_ = st.st_dev;
      inode_ = st.st_ino;
    }
  }
  ~Connection() { Close(); }
  void Close() {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* db() const { return db_; }
  const std::string& path() const { return path_; }
  dev_t device() const { return device_; }
  ino_t inode() const { return inode_; }

  // Inside Source::Read, which a write on this connection may not break into.
  bool reading = false;
  // Inside a write of one of the connection's tables: a write of another of
  // its tables joins it, so one transaction covers them all.
  bool writing = false;

  // The cause of a failure with an extended result code. SQLite keeps the
  // system's error number only for CANTOPEN and IOERR: for another code the
  // number left is an older failure's. A writer's failure to make or remove
  // the journal is its folder's when the folder takes no new file.
  std::string Why(int rc) const {
    const int primary = rc & 0xFF;
    const int err = db_ && (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR)
                        ? sqlite3_system_errno(db_)
                        : 0;
    if (JournalIsNoFile(path_)) return LinkedJournal(path_).description;
    const bool journalsFault = (primary == SQLITE_READONLY && rc != SQLITE_READONLY_ROLLBACK &&
                                rc != SQLITE_READONLY_DBMOVED) ||
                               (primary == SQLITE_CANTOPEN && rc != SQLITE_CANTOPEN_SYMLINK &&
                                rc != SQLITE_CANTOPEN_ISDIR) ||
                               rc == SQLITE_IOERR_DELETE;
    if (!readOnly_ && journalsFault) {
      const int folderErr = FolderWriteError(path_);
      if (folderErr == ENOENT || folderErr == ENOTDIR) return "Its folder does not exist.";
      if (folderErr != 0) return Describe(SQLITE_READONLY_DIRECTORY, folderErr, "");
    }
    return Describe(rc, err, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
  }

  [[noreturn]] void Fail(int rc) const { throw Error(path_, Why(rc)); }

  // A failure of a call on the file handle itself, which leaves no error in
  // the connection: err is the system's, taken at once.
  [[noreturn]] void FailOnFile(int rc, int err) const {
    if (JournalIsNoFile(path_)) throw LinkedJournal(path_);
    throw Error(path_, Describe(rc, err, sqlite3_errstr(rc)));
  }

  // SQLite's own handle on the database file: a second descriptor of the file
  // would drop the process's locks on it when it closed.
  sqlite3_file* File() const {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods) {
      throw Error(path_, "The file cannot be read.");
    }
    return file;
  }

  // The change counter in the database header (4 bytes, big-endian, at 24);
  // 0 in a file that holds nothing yet.
  std::uint32_t ChangeCounter() const {
    sqlite3_file* file = File();
    unsigned char bytes[4] = {};
    const int rc = file->pMethods->xRead(file, bytes, sizeof bytes, 24);
    if (rc == SQLITE_IOERR_SHORT_READ) return 0;  // the missing bytes read as zeros
    if (rc != SQLITE_OK) FailOnFile(rc, errno);
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
  }

  // False once the file held open is not the one at the path: SQLite notices
  // a deleted file or one of another inode; the device is compared here too,
  // and a link put in its place is no longer the file.
  bool StillAtPath() const {
    int moved = 0;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved) {
      return false;
    }
    struct stat st {};
    return lstat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == device_ &&
           st.st_ino == inode_;
  }

  // Runs SQL without parameters (names quoted by the caller), ignoring rows.
  void Exec(const std::string& sql) const {
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Fail(rc);
  }
  int TryExec(const std::string& sql) const {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  }

  void Prepare(Statement& stmt, const std::string& sql) const {
    if (stmt) return;
    const int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, stmt.out(), nullptr);
    if (rc != SQLITE_OK) Fail(rc);
  }

  // Steps a statement, failing on anything but a row or the end.
  bool Step(sqlite3_stmt* stmt) const {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3_reset(stmt);
    Fail(rc);
  }

  // The journal, sync and mapping of every connection; a reader only maps
  // nothing, as it never writes. The page cache holds a whole project of
  // reports, so walking the list again reads no file pages twice.
  void UseSharedSettings(bool readOnly) const {
    Exec("PRAGMA mmap_size=0");
    Exec("PRAGMA cache_size=-32768");
    if (readOnly) return;
    Exec("PRAGMA journal_mode=DELETE");
    Exec("PRAGMA synchronous=FULL");
  }

 private:
  std::string path_;
  bool readOnly_;
  sqlite3* db_ = nullptr;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace detail

namespace {

using detail::Connection;

// Rolls back the journal a writer left when it stopped half-way, which only
// a connection that may write can do; until then every read-only connection
// would fail. A journal of a writer still at work is left to it.
void RecoverStoppedWrite(const std::string& path) {
  struct stat st {};
  if (lstat(JournalOf(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return;
  try {
    Connection c(path, false, false);
    c.Exec("SELECT count(*) FROM sqlite_master");
  } catch (const Error&) {
    // The read-only connection then reports why.
  }
}

bool HasObject(const Connection& c, const char* type, const std::string& name,
               const std::string& table = "") {
  Statement stmt;
  c.Prepare(stmt,
            "SELECT 1 FROM sqlite_master WHERE type = ?1 AND name = ?2 COLLATE NOCASE"
            " AND (?3 = '' OR tbl_name = ?3 COLLATE NOCASE)");
  sqlite3_bind_text(stmt.get(), 1, type, -1, SQLITE_STATIC);
  sqlite3_bind_text(stmt.get(), 2, name.c_str(), -1, SQLITE_STATIC);
  sqlite3_bind_text(stmt.get(), 3, table.c_str(), -1, SQLITE_STATIC);
  return c.Step(stmt.get());
}

std::string ColumnSql(const Column& column) {
  switch (column.type) {
    case Type::Int16:
    case Type::Int32:
      return Quote(column.name) + " INTEGER";
    case Type::Double:
      return Quote(column.name) + " REAL";
    case Type::Text:
      return Quote(column.name) + " TEXT COLLATE NOCASE";
    case Type::Memo:
      return Quote(column.name) + " TEXT";
  }
  return Quote(column.name);
}

std::string IndexSql(const TableDef& def, const Index& index) {
  return std::string("CREATE ") + (index.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " +
         Quote(index.name) + " ON " + Quote(def.name) + " (" + Quote(index.column) + ")";
}

}  // namespace

namespace {

// The cursor's statements bind the key and the rowid as ?1 and ?2; a filter's
// values follow them.
constexpr int kFirstFilterParameter = 3;

// A filter as an SQL condition with its values, bound from
// kFirstFilterParameter on. Errors carry no path; the table adds its own.
struct FilterSql {
  std::string condition;
  std::vector<Value> values;
};

// SQLite's binding (?N from kFirstFilterParameter on) and text comparison.
class FilterCompiler final : public detail::FilterCompiler {
 public:
  explicit FilterCompiler(const TableDef& def) : detail::FilterCompiler(def) {}

  FilterSql Compile(const Filter& filter) {
    FilterSql out;
    out.condition = Condition(filter);
    out.values = std::move(values_);
    return out;
  }

 private:
  std::string Parameter(const Value& v) override {
    values_.push_back(v);
    return "?" + std::to_string(kFirstFilterParameter + static_cast<int>(values_.size()) - 1);
  }

  // The value as the cursor reads it is the stored text cut or padded to the
  // width; with trailing blanks ignored that is the first width characters
  // without their trailing blanks, and NULL reads as blanks. An equal value
  // starts with the one sought, which two plain comparisons test quickly, so
  // the exact test runs only on the few rows that pass them.
  std::string CompareText(Filter::Op op, const Column& column, const std::string& wanted) override {
    const std::string c = Quote(column.name);
    const std::string read =
        "rtrim(substr(coalesce(" + c + ", ''), 1, " + std::to_string(column.width) + "), ' ')";
    const std::string p = Parameter(wanted);
    switch (op) {
      case Filter::Op::AtMost:
      case Filter::Op::AtLeast:
        return read + OpSql(op) + p + " COLLATE NOCASE";
      default:
        break;
    }
    std::string equal = read + " = " + p + " COLLATE NOCASE";
    if (!wanted.empty()) {
      // No UTF-8 text holds the byte FF, so every text that starts with the
      // value sorts below the value and FF.
      const std::string past = Parameter(wanted + "\xFF");
      equal = "(" + c + " >= " + p + " COLLATE NOCASE AND " + c + " < " + past +
              " COLLATE NOCASE AND " + equal + ")";
    }
    return op == Filter::Op::NotEqual ? "NOT " + equal : equal;
  }

  std::vector<Value> values_;
};

// The statements of one order of the cursor. For the rowid order only
// first, last, after and before are used (on rowid alone).
struct Order {
  std::string index;  // "" for insertion order
  int column = -1;    // the key column, -1 for rowid
  Statement first, last, equalAfter, after, equalBefore, before;
  // The table columns the statements select after the rowid, and where the
  // key stands among the statement's columns; set when the first is prepared.
  std::vector<int> columns;
  int keyAt = 0;

  void Forget() {
    for (Statement* stmt : {&first, &last, &equalAfter, &after, &equalBefore, &before}) {
      stmt->Reset();
    }
    columns.clear();
  }
};

struct SqliteTable final : Table::Impl {
  SqliteTable(std::shared_ptr<Connection> c, TableDef d, Access a)
      : conn(std::move(c)), def(std::move(d)), access(a) {
    Registry().push_back(this);
    for (std::size_t i = 0; i < def.columns.size(); ++i) allColumns.push_back(static_cast<int>(i));
  }
  ~SqliteTable() override {
    auto& all = Registry();
    all.erase(std::find(all.begin(), all.end(), this));
  }
  SqliteTable(const SqliteTable&) = delete;
  SqliteTable& operator=(const SqliteTable&) = delete;

  // The open tables of this process. A commit waits for every reader of the
  // file to finish, so a write first closes the stepping statements of the
  // other tables on the same file; they seek again on their next move.
  static std::vector<SqliteTable*>& Registry() {
    // Never destroyed: a table held by a global may close after static
    // destruction has begun.
    static auto& all = *new std::vector<SqliteTable*>;
    return all;
  }
  std::shared_ptr<Connection> conn;  // a Source's, when opened on one
  TableDef def;
  Access access;
  bool exists = false;
  std::string select;  // "SELECT rowid, "c1", ... FROM "T""

  std::map<std::string, Order> orders;
  Order* order = nullptr;

  // The filter and the step columns (all when empty). A change of either
  // makes every statement of the cursor anew.
  Filter filter;
  FilterSql filterSql;  // no condition when the filter passes every row
  std::vector<int> stepColumns;
  std::vector<std::string> stepColumnNames;  // as last given
  std::vector<int> allColumns;               // 0, 1, ... for every column of def

  // The position (invariant 1). bof and eof are both set on an empty table.
  // A row read by a move with step columns is not whole until Read().
  bool bof = true, eof = true;
  std::int64_t rowid = 0;
  Row row;
  bool whole = true;
  std::optional<Value> rawKey;

  // The stepping statement (invariants 2 and 3).
  enum class Phase { None, Full, Equal, Beyond };
  Phase phase = Phase::None;
  bool forward = true;
  sqlite3_stmt* stepping = nullptr;
  std::optional<Value> anchorKey;

  Statement insert, update, remove, count, dataVersion, byRowid, countPassing;
  long cachedCount = -1;
  std::int64_t countVersion = 0;
  bool inWrite = false;

  const std::string& Path() const override { return conn->path(); }
  bool OnRow() const { return !bof && !eof; }

  [[noreturn]] void Fail(std::string why) const { throw Error(Path(), std::move(why)); }

  void CloseStepping() {
    if (stepping) sqlite3_reset(stepping);
    stepping = nullptr;
    phase = Phase::None;
  }

  std::string KeyName() const {
    return order->column < 0 ? std::string("rowid") : Quote(def.columns[order->column].name);
  }

  Order& OrderFor(const std::string& indexName, int column) {
    auto [it, added] = orders.try_emplace(indexName);
    if (added) {
      it->second.index = indexName;
      it->second.column = column;
    }
    return it->second;
  }

  bool Filtered() const { return !filterSql.condition.empty(); }

  // Drops the prepared statements of the cursor, after its filter or step
  // columns changed; the next move seeks again.
  void ForgetStatements() {
    CloseStepping();
    for (auto& [name, o] : orders) o.Forget();
    countPassing.Reset();
  }

  // The columns the cursor's statements select: the step columns and the
  // key, or every column.
  std::vector<int> StepColumns() const {
    if (stepColumns.empty()) return allColumns;
    std::vector<int> columns = stepColumns;
    if (order->column >= 0 &&
        std::find(columns.begin(), columns.end(), order->column) == columns.end()) {
      columns.push_back(order->column);
    }
    return columns;
  }

  // A filtered walk keeps to the order's index (or the table itself for
  // insertion order), so that each step finds the next passing row in
  // order instead of sorting every passing row first.
  std::string Source() const {
    std::string from = " FROM " + Quote(def.name);
    if (!Filtered()) return from;
    return from + (order->column < 0 ? " NOT INDEXED" : " INDEXED BY " + Quote(order->index));
  }

  std::string Where(const std::string& condition) const {
    if (!Filtered()) return condition.empty() ? "" : " WHERE " + condition;
    const std::string& f = filterSql.condition;
    return " WHERE " + (condition.empty() ? f : condition + " AND " + f);
  }

  void BindFilter(sqlite3_stmt* stmt) const {
    for (std::size_t i = 0; i < filterSql.values.size(); ++i) {
      Bind(stmt, kFirstFilterParameter + static_cast<int>(i), filterSql.values[i]);
    }
  }

  // Prepares the statements of the current order on first use.
  sqlite3_stmt* Get(Statement Order::*which) {
    Statement& stmt = order->*which;
    if (stmt) return stmt.get();
    if (order->columns.empty()) {
      order->columns = StepColumns();
      const auto key = std::find(order->columns.begin(), order->columns.end(), order->column);
      order->keyAt = static_cast<int>(key - order->columns.begin()) + 1;
    }
    const std::string k = KeyName();
    const bool byRowidOnly = order->column < 0;
    std::string condition, orderBy;
    if (which == &Order::first) {
      orderBy = byRowidOnly ? "rowid" : k + ", rowid";
    } else if (which == &Order::last) {
      orderBy = byRowidOnly ? "rowid DESC" : k + " DESC, rowid DESC";
    } else if (which == &Order::equalAfter) {
      condition = k + " = ?1 AND rowid > ?2";
      orderBy = "rowid";
    } else if (which == &Order::equalBefore) {
      condition = k + " = ?1 AND rowid < ?2";
      orderBy = "rowid DESC";
    } else if (which == &Order::after) {
      condition = byRowidOnly ? "rowid > ?1" : k + " > ?1";
      orderBy = byRowidOnly ? "rowid" : k + ", rowid";
    } else {
      condition = byRowidOnly ? "rowid < ?1" : k + " < ?1";
      orderBy = byRowidOnly ? "rowid DESC" : k + " DESC, rowid DESC";
    }
    std::string sql = "SELECT rowid";
    for (const int c : order->columns) sql += ", " + Quote(def.columns[c].name);
    sql += Source() + Where(condition) + " ORDER BY " + orderBy;
    conn->Prepare(stmt, sql);
    BindFilter(stmt.get());
    return stmt.get();
  }

  static void Bind(sqlite3_stmt* stmt, int n, const std::optional<Value>& v) {
    if (!v) {
      sqlite3_bind_null(stmt, n);
    } else if (const auto* i = std::get_if<std::int64_t>(&*v)) {
      sqlite3_bind_int64(stmt, n, *i);
    } else if (const auto* d = std::get_if<double>(&*v)) {
      sqlite3_bind_double(stmt, n, *d);
    } else {
      const auto& s = std::get<std::string>(*v);
      sqlite3_bind_text(stmt, n, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
  }

  static std::optional<Value> ColumnValue(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
      case SQLITE_INTEGER:
        return Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt, i)));
      case SQLITE_FLOAT:
        return Value(sqlite3_column_double(stmt, i));
      case SQLITE_NULL:
        return std::nullopt;
      default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return Value(
            std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))));
      }
    }
  }

  // Makes the row under a statement current: the table columns it selects
  // after the rowid, the key among them at keyAt. Text is shown at its width
  // even when a row was stored by other means.
  void Load(sqlite3_stmt* stmt, const std::vector<int>& columns, int keyAt) {
    rowid = sqlite3_column_int64(stmt, 0);
    row.values.resize(def.columns.size());
    for (std::size_t j = 0; j < columns.size(); ++j) {
      LoadColumn(stmt, static_cast<int>(j) + 1, static_cast<std::size_t>(columns[j]));
    }
    whole = columns.size() == def.columns.size();
    if (order->column < 0) {
      rawKey = Value(rowid);
    } else {
      rawKey = ColumnValue(stmt, keyAt);
    }
    bof = eof = false;
  }

  // Every column, as the statements by rowid select them.
  void LoadWhole(sqlite3_stmt* stmt) { Load(stmt, allColumns, order->column + 1); }

  void LoadColumn(sqlite3_stmt* stmt, int c, std::size_t i) {
    Value& v = row.values[i];
    switch (def.columns[i].type) {
      case Type::Int16:
      case Type::Int32:
        v = static_cast<std::int64_t>(sqlite3_column_int64(stmt, c));
        break;
      case Type::Double:
        v = sqlite3_column_double(stmt, c);
        break;
      case Type::Text: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        const std::string_view s(p ? p : "",
                                 static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)));
        const int width = def.columns[i].width;
        auto* held = std::get_if<std::string>(&v);
        if (!held) held = &v.emplace<std::string>();
        if (CharacterCount(s) == width) {
          held->assign(s);
        } else {
          *held = text::PadRight(s, width);
        }
        break;
      }
      case Type::Memo: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        auto* held = std::get_if<std::string>(&v);
        if (!held) held = &v.emplace<std::string>();
        held->assign(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)));
        break;
      }
    }
  }

  // Steps the stepping statement, moving to the next phase of a seek when
  // the equal keys run out. false at the end, the statement closed.
  bool Advance() {
    while (stepping) {
      if (conn->Step(stepping)) {
        Load(stepping, order->columns, order->keyAt);
        return true;
      }
      sqlite3_reset(stepping);
      stepping = nullptr;
      if (phase != Phase::Equal) break;
      stepping = Get(forward ? &Order::after : &Order::before);
      phase = Phase::Beyond;
      Bind(stepping, 1, anchorKey);
    }
    phase = Phase::None;
    return false;
  }

  // Opens a stepping statement that starts just past (key, pastRowid) in
  // the direction given, and steps it once.
  bool SeekFrom(bool fwd, const std::optional<Value>& key, std::int64_t pastRowid) {
    CloseStepping();
    forward = fwd;
    if (order->column < 0) {
      stepping = Get(fwd ? &Order::after : &Order::before);
      phase = Phase::Beyond;
      sqlite3_bind_int64(stepping, 1, pastRowid);
    } else {
      stepping = Get(fwd ? &Order::equalAfter : &Order::equalBefore);
      phase = Phase::Equal;
      anchorKey = key;
      Bind(stepping, 1, key);
      sqlite3_bind_int64(stepping, 2, pastRowid);
    }
    return Advance();
  }

  bool StartFull(bool fwd) {
    CloseStepping();
    forward = fwd;
    stepping = Get(fwd ? &Order::first : &Order::last);
    phase = Phase::Full;
    return Advance();
  }

  void SetEmpty() {
    CloseStepping();
    bof = eof = true;
  }

  // No row was found in the direction of a move from an end: both ends on a
  // table without rows (or unfiltered, as before), else the end it heads for.
  void SetPastEnd(bool fwd) {
    if (!Filtered() || CountAll() == 0) return SetEmpty();
    CloseStepping();
    bof = !fwd;
    eof = fwd;
  }

  void Step(bool fwd) {
    if (!exists) return SetEmpty();
    if (fwd ? eof && !bof : bof && !eof) return;
    if (!OnRow()) {
      if (!StartFull(fwd)) SetPastEnd(fwd);
      return;
    }
    const bool moved = (stepping && forward == fwd) ? Advance() : SeekFrom(fwd, rawKey, rowid);
    if (!moved) {
      bof = !fwd;
      eof = fwd;
    }
  }

  // The value bound for a column on write or seek.
  Value Convert(const Value& v, const Column& column) const {
    return detail::ConvertValue(v, column, Path());
  }
  Row ConvertRow(const Row& r) const { return detail::ConvertRow(def, r, Path()); }

  void BindRow(sqlite3_stmt* stmt, const Row& r) {
    for (std::size_t i = 0; i < r.values.size(); ++i) {
      Bind(stmt, static_cast<int>(i) + 1, r.values[i]);
    }
  }

  // Runs a statement that changes the table; a refused unique key is told
  // with the column it is on.
  void RunChange(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc == SQLITE_DONE) return;
    if (rc == SQLITE_CONSTRAINT_UNIQUE) {
      std::string column = "its key";
      const std::string message = sqlite3_errmsg(conn->db());
      const std::size_t dot = message.rfind('.');
      if (dot != std::string::npos) column = message.substr(dot + 1);
      Fail("The table " + def.name + " already has a row with this " + column + ".");
    }
    conn->Fail(rc);
  }

  void RequireWritable() const {
    if (access == Access::ReadOnly) Fail("The table " + def.name + " is open for reading only.");
  }

  void RequireRow() const {
    if (!OnRow()) Fail("There is no current row in the table " + def.name + ".");
  }

  std::int64_t DataVersion() {
    conn->Prepare(dataVersion, "PRAGMA data_version");
    conn->Step(dataVersion.get());
    const std::int64_t v = sqlite3_column_int64(dataVersion.get(), 0);
    sqlite3_reset(dataVersion.get());
    return v;
  }

  // Re-reads the current row by its rowid, after the order changed; at EOF
  // when another writer removed it.
  void Reload() {
    CloseStepping();
    if (!OnRow()) return;
    if (!ReadByRowid()) {
      bof = false;
      eof = true;
    }
  }

  // Reads the whole current row again by its rowid; false when it is gone.
  bool ReadByRowid() {
    conn->Prepare(byRowid, select + " WHERE rowid = ?1");
    sqlite3_bind_int64(byRowid.get(), 1, rowid);
    const bool found = conn->Step(byRowid.get());
    if (found) LoadWhole(byRowid.get());
    sqlite3_reset(byRowid.get());
    return found;
  }

  // The columns a move with step columns left out; the stepping statement
  // stays open, so the walk goes on with its next step.
  void ReadRest() {
    if (!ReadByRowid()) Fail("The current row no longer exists.");
  }

  long CountAll() {
    if (!exists) return 0;
    const std::int64_t version = DataVersion();
    if (cachedCount >= 0 && version == countVersion) return cachedCount;
    conn->Prepare(count, "SELECT count(*) FROM " + Quote(def.name));
    conn->Step(count.get());
    cachedCount = static_cast<long>(sqlite3_column_int64(count.get(), 0));
    sqlite3_reset(count.get());
    countVersion = version;
    return cachedCount;
  }

  // Ends the transaction; COMMIT waits for readers and is tried again while
  // time is left.
  void Finish(bool commit) {
    // Every read begun inside the write, by any table of the connection, ends
    // with it: a statement left stepping would keep the file locked.
    CloseReadsOn(*conn);
    if (!commit) {
      if (!sqlite3_get_autocommit(conn->db())) conn->TryExec("ROLLBACK");
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      const int rc = conn->TryExec("COMMIT");
      if (rc == SQLITE_OK) return;
      const auto waited = std::chrono::steady_clock::now() - start;
      if ((rc & 0xFF) == SQLITE_BUSY && waited < std::chrono::milliseconds(kBusyTimeoutMs)) {
        continue;
      }
      if (!sqlite3_get_autocommit(conn->db())) conn->TryExec("ROLLBACK");
      conn->Fail(rc);
    }
  }

  void Begin() {
    RequirePlainJournal(conn->path());
    for (SqliteTable* other : Registry()) {
      if (other != this && other->conn->device() == conn->device() &&
          other->conn->inode() == conn->inode()) {
        other->CloseStepping();
      }
    }
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      const int rc = conn->TryExec("BEGIN IMMEDIATE");
      if (rc == SQLITE_OK) return;
      const auto waited = std::chrono::steady_clock::now() - start;
      // The busy handler has already waited; a quick refusal (a deadlock
      // SQLite broke at once) is worth another try while time is left.
      if ((rc & 0xFF) == SQLITE_BUSY && waited < std::chrono::milliseconds(kBusyTimeoutMs)) {
        continue;
      }
      conn->Fail(rc);
    }
  }

  // Closes the stepping reads of the tables on a connection, so that it
  // holds no lock once a read transaction of its own ends.
  static void CloseReadsOn(const Connection& c) {
    for (SqliteTable* t : Registry()) {
      if (t->conn.get() == &c) t->CloseStepping();
    }
  }

  template <typename Body>
  void WriteTx(Body&& body) {
    RequireWritable();
    if (inWrite) {
      body();
      return;
    }
    if (conn->writing) {
      CloseStepping();
      cachedCount = -1;
      body();
      return;
    }
    if (conn->reading) {
      Fail("A write of the table " + def.name +
           " cannot begin inside a read of the same database connection.");
    }
    struct Saved {
      bool bof, eof;
      std::int64_t rowid;
      Row row;
      bool whole;
      std::optional<Value> rawKey;
    } saved{bof, eof, rowid, row, whole, rawKey};
    CloseStepping();
    Begin();
    inWrite = true;
    conn->writing = true;
    cachedCount = -1;
    try {
      body();
      inWrite = false;
      conn->writing = false;
      Finish(true);
    } catch (...) {
      inWrite = false;
      conn->writing = false;
      Finish(false);
      cachedCount = -1;
      bof = saved.bof;
      eof = saved.eof;
      rowid = saved.rowid;
      row = std::move(saved.row);
      whole = saved.whole;
      rawKey = std::move(saved.rawKey);
      throw;
    }
  }

  // Creates the table and its declared indexes where they are missing.
  void CreateMissing() {
    std::vector<const Index*> missing;
    for (const Index& index : def.indexes) {
      if (!HasObject(*conn, "index", index.name, def.name)) missing.push_back(&index);
    }
    if (exists && missing.empty()) return;
    WriteTx([&] {
      if (!exists) {
        std::string sql = "CREATE TABLE IF NOT EXISTS " + Quote(def.name) + " (";
        for (std::size_t i = 0; i < def.columns.size(); ++i) {
          sql += (i ? ", " : "") + ColumnSql(def.columns[i]);
        }
        conn->Exec(sql + ")");
      }
      for (const Index* index : missing) conn->Exec(IndexSql(def, *index));
    });
    exists = true;
  }

  void CheckColumns() {
    Statement info;
    conn->Prepare(info, "SELECT name FROM pragma_table_info(?1)");
    sqlite3_bind_text(info.get(), 1, def.name.c_str(), -1, SQLITE_STATIC);
    std::vector<std::string> names;
    while (conn->Step(info.get())) {
      names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 0)));
    }
    for (const Column& column : def.columns) {
      bool found = false;
      for (const std::string& name : names) found = found || SameName(name, column.name);
      if (!found) Fail("The table " + def.name + " has no column " + column.name + ".");
    }
  }

  // The table's interface, as Table forwards it.
  static std::unique_ptr<Table> OnConnection(std::shared_ptr<Connection> conn, const TableDef& def,
                                             Access access);
  std::unique_ptr<Table> OpenBeside(const TableDef& def) const override;
  const TableDef& Def() const override { return def; }
  bool Exists() const override { return exists; }
  void SetIndex(std::string_view indexName) override;
  void CreateIndex(const Index& index) override;
  bool Seek(const Value& key) override;
  void MoveFirst() override;
  void MoveLast() override;
  void MoveNext() override { Step(true); }
  void MovePrevious() override { Step(false); }
  bool AtBOF() const override { return bof; }
  bool AtEOF() const override { return eof; }
  Table::Bookmark Mark() const override;
  void GoTo(const Table::Bookmark& mark) override;
  bool MoveToNth(long n, bool fromEnd) override;
  long RecordCount() override { return CountAll(); }
  void SetFilter(const Filter& wanted) override;
  const Filter& CurrentFilter() const override { return filter; }
  long CountPassing() override;
  void SetStepColumns(const std::vector<std::string>& columnNames) override;
  const Row& Read() override;
  const Row& Peek() override;
  void Insert(const Row& given) override;
  void Update(const Row& given) override;
  void Delete() override;
  void Write(const std::function<void()>& body) override { WriteTx(body); }
  std::uint32_t ChangeCounter() override { return conn->ChangeCounter(); }
};

std::unique_ptr<Table> SqliteTable::OpenBeside(const TableDef& other) const {
  return OnConnection(conn, other, access);
}

std::unique_ptr<Table> SqliteTable::OnConnection(std::shared_ptr<Connection> conn,
                                                 const TableDef& def, Access access) {
  const bool readOnly = access == Access::ReadOnly;
  RequirePlainJournal(conn->path());
  auto impl = std::make_unique<SqliteTable>(std::move(conn), def, access);
  SqliteTable& t = *impl;
  t.exists = HasObject(*t.conn, "table", def.name);
  if (t.exists) t.CheckColumns();
  if (!readOnly) t.CreateMissing();
  t.select = "SELECT rowid";
  for (const Column& column : def.columns) t.select += ", " + Quote(column.name);
  t.select += " FROM " + Quote(def.name);
  t.order = &t.OrderFor("", -1);
  std::unique_ptr<Table> table = Wrap(std::move(impl));
  table->MoveFirst();
  t.CloseStepping();
  return table;
}

void SqliteTable::SetIndex(std::string_view indexName) {
  SqliteTable& t = *this;
  if (indexName.empty()) {
    t.order = &t.OrderFor("", -1);
    t.Reload();
    return;
  }
  const Index* found = nullptr;
  for (const Index& index : t.def.indexes) {
    if (SameName(index.name, indexName)) found = &index;
  }
  const std::string name(indexName);
  if (!found || (t.exists && !HasObject(*t.conn, "index", name, t.def.name))) {
    t.Fail("The table " + t.def.name + " has no index " + name + ".");
  }
  t.order = &t.OrderFor(found->name, t.def.ColumnIndex(found->column));
  t.Reload();
}

void SqliteTable::CreateIndex(const Index& index) {
  SqliteTable& t = *this;
  t.RequireWritable();
  try {
    CheckIndexDef(t.def, index);
  } catch (const Error& e) {
    t.Fail(e.description);
  }
  t.WriteTx([&] { t.conn->Exec(IndexSql(t.def, index)); });
  for (const Index& known : t.def.indexes) {
    if (SameName(known.name, index.name)) return;
  }
  t.def.indexes.push_back(index);
}

bool SqliteTable::Seek(const Value& key) {
  SqliteTable& t = *this;
  std::optional<Value> bound;
  if (t.order->column < 0) {
    if (!std::holds_alternative<std::int64_t>(key)) {
      t.Fail("A seek in insertion order needs a row number.");
    }
    bound = key;
  } else {
    const Column& column = t.def.columns[t.order->column];
    if (column.type == Type::Text) {
      bound = t.Convert(key, column);
    } else if (std::holds_alternative<std::string>(key)) {
      t.Fail("The key for " + t.order->index + " must be a number, not text.");
    } else {
      bound = key;  // a number out of the column's range simply matches nothing
    }
  }
  if (t.exists) {
    if (t.order->column < 0) {
      const std::int64_t wanted = std::get<std::int64_t>(key);
      if (wanted > std::numeric_limits<std::int64_t>::min() &&
          t.SeekFrom(true, std::nullopt, wanted - 1) && t.rowid == wanted) {
        return true;
      }
    } else {
      if (t.SeekFrom(true, bound, std::numeric_limits<std::int64_t>::min()) &&
          t.phase == Phase::Equal) {
        return true;
      }
    }
  }
  t.CloseStepping();
  t.bof = false;
  t.eof = true;
  return false;
}

void SqliteTable::MoveFirst() {
  SqliteTable& t = *this;
  if (!t.exists) return t.SetEmpty();
  if (!t.StartFull(true)) t.SetPastEnd(true);
}

void SqliteTable::MoveLast() {
  SqliteTable& t = *this;
  if (!t.exists) return t.SetEmpty();
  if (!t.StartFull(false)) t.SetPastEnd(false);
}

Table::Bookmark SqliteTable::Mark() const {
  const SqliteTable& t = *this;
  if (t.OnRow()) return {t.rowid, 0};
  return {0, t.eof && !t.bof ? 1 : -1};
}

void SqliteTable::GoTo(const Table::Bookmark& mark) {
  SqliteTable& t = *this;
  if (!t.exists) return t.SetEmpty();
  t.CloseStepping();
  if (mark.place != 0 && RecordCount() == 0) return t.SetEmpty();
  t.bof = mark.place < 0;
  t.eof = mark.place > 0;
  if (mark.place != 0) return;
  t.rowid = mark.rowid;
  t.Reload();
}

bool SqliteTable::MoveToNth(long n, bool fromEnd) {
  SqliteTable& t = *this;
  if (!t.exists || n < 1) {
    t.SetEmpty();
    return false;
  }
  t.CloseStepping();
  const std::string k = t.KeyName();
  const bool byRowidOnly = t.order->column < 0;
  const char* way = fromEnd ? " DESC" : "";
  std::string sql = "SELECT rowid" + t.Source() + t.Where("") + " ORDER BY " +
                    (byRowidOnly ? std::string("rowid") + way : k + way + ", rowid" + way) +
                    " LIMIT 1 OFFSET ?1";
  Statement nth;
  t.conn->Prepare(nth, sql);
  t.BindFilter(nth.get());
  sqlite3_bind_int64(nth.get(), 1, n - 1);
  if (!t.conn->Step(nth.get())) {
    t.bof = fromEnd;
    t.eof = !fromEnd;
    return false;
  }
  const std::int64_t nthRowid = sqlite3_column_int64(nth.get(), 0);
  nth.Reset();
  GoTo(Table::Bookmark{nthRowid, 0});
  return t.OnRow();
}

void SqliteTable::SetFilter(const Filter& wanted) {
  SqliteTable& t = *this;
  if (wanted == t.filter) return;
  FilterSql compiled;
  if (!wanted.PassesEveryRow()) {
    try {
      compiled = FilterCompiler(t.def).Compile(wanted);
    } catch (const Error& e) {
      t.Fail(e.description);
    }
  }
  t.filter = wanted;
  t.filterSql = std::move(compiled);
  t.ForgetStatements();
}

long SqliteTable::CountPassing() {
  SqliteTable& t = *this;
  if (!t.Filtered()) return t.CountAll();
  if (!t.exists) return 0;
  t.conn->Prepare(t.countPassing,
                  "SELECT count(*) FROM " + Quote(t.def.name) + " WHERE " + t.filterSql.condition);
  t.BindFilter(t.countPassing.get());
  t.conn->Step(t.countPassing.get());
  const long n = static_cast<long>(sqlite3_column_int64(t.countPassing.get(), 0));
  sqlite3_reset(t.countPassing.get());
  return n;
}

void SqliteTable::SetStepColumns(const std::vector<std::string>& columnNames) {
  SqliteTable& t = *this;
  if (columnNames == t.stepColumnNames) return;  // as a walk sets them at every step
  std::vector<int> columns;
  for (const std::string& name : columnNames) {
    const int i = t.def.ColumnIndex(name);
    if (i < 0) t.Fail("The table " + t.def.name + " has no column " + name + ".");
    if (std::find(columns.begin(), columns.end(), i) == columns.end()) columns.push_back(i);
  }
  if (columns.size() == t.def.columns.size()) columns.clear();
  t.stepColumnNames = columnNames;
  if (columns == t.stepColumns) return;
  t.stepColumns = std::move(columns);
  t.ForgetStatements();
}

const Row& SqliteTable::Read() {
  RequireRow();
  if (!whole) ReadRest();
  return row;
}

const Row& SqliteTable::Peek() {
  RequireRow();
  return row;
}

void SqliteTable::Insert(const Row& given) {
  SqliteTable& t = *this;
  t.RequireWritable();
  const Row stored = t.ConvertRow(given);
  t.WriteTx([&] {
    // The statement stays prepared: a copy inserts thousands of rows.
    if (!t.insert) {
      std::string sql = "INSERT INTO " + Quote(t.def.name) + " (";
      std::string marks;
      for (std::size_t i = 0; i < t.def.columns.size(); ++i) {
        sql += (i ? ", " : "") + Quote(t.def.columns[i].name);
        marks += i ? ", ?" : "?";
      }
      t.conn->Prepare(t.insert, sql + ") VALUES (" + marks + ")");
    }
    t.BindRow(t.insert.get(), stored);
    t.RunChange(t.insert.get());
    t.cachedCount = -1;
  });
}

void SqliteTable::Update(const Row& given) {
  SqliteTable& t = *this;
  t.RequireWritable();
  t.RequireRow();
  const Row stored = t.ConvertRow(given);
  std::string sql = "UPDATE " + Quote(t.def.name) + " SET ";
  for (std::size_t i = 0; i < t.def.columns.size(); ++i) {
    sql += (i ? ", " : "") + Quote(t.def.columns[i].name) + " = ?" + std::to_string(i + 1);
  }
  sql += " WHERE rowid = ?" + std::to_string(t.def.columns.size() + 1);
  const std::int64_t id = t.rowid;
  t.WriteTx([&] {
    t.conn->Prepare(t.update, sql);
    t.BindRow(t.update.get(), stored);
    sqlite3_bind_int64(t.update.get(), static_cast<int>(t.def.columns.size()) + 1, id);
    t.RunChange(t.update.get());
    if (sqlite3_changes(t.conn->db()) == 0) t.Fail("The current given no longer exists.");
    t.Reload();
  });
}

void SqliteTable::Delete() {
  SqliteTable& t = *this;
  t.RequireWritable();
  t.RequireRow();
  const std::optional<Value> key = t.rawKey;
  const std::int64_t id = t.rowid;
  t.WriteTx([&] {
    t.conn->Prepare(t.remove, "DELETE FROM " + Quote(t.def.name) + " WHERE rowid = ?1");
    sqlite3_bind_int64(t.remove.get(), 1, id);
    t.RunChange(t.remove.get());
    t.cachedCount = -1;
    if (!t.SeekFrom(true, key, id)) {
      t.bof = false;
      t.eof = true;
    }
  });
}

}  // namespace

namespace detail {

std::unique_ptr<Table> OpenSqliteTable(const std::string& path, const TableDef& def,
                                       Access access) {
  const bool readOnly = access == Access::ReadOnly;
  RequireFile(path, !readOnly);
  if (readOnly) RecoverStoppedWrite(path);
  auto conn = std::make_shared<Connection>(path, readOnly, !readOnly);
  if (access == Access::Scratch) {
    conn->Exec("PRAGMA mmap_size=0");
    conn->Exec("PRAGMA cache_size=-32768");
    conn->Exec("PRAGMA journal_mode=MEMORY");
    conn->Exec("PRAGMA synchronous=OFF");
  } else {
    conn->UseSharedSettings(readOnly);
  }
  return SqliteTable::OnConnection(std::move(conn), def, access);
}

}  // namespace detail

std::string DescribeFailure(int extendedCode, int systemErrno) {
  return Describe(extendedCode, systemErrno, sqlite3_errstr(extendedCode));
}

bool IsDatabase(const std::string& path, std::string* whyNot) {
  if (IsServerPath(path)) return detail::IsServerDatabase(path, whyNot);
  try {
    RequireFile(path);
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && st.st_size == 0) throw Error(path, "The file is empty.");
    RecoverStoppedWrite(path);
    Connection c(path, true, false);
    c.UseSharedSettings(true);
    Statement check;
    c.Prepare(check, "PRAGMA integrity_check");
    std::string result;
    while (c.Step(check.get())) {
      if (!result.empty()) result += " ";
      result += reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    }
    if (result != "ok") throw Error(path, "The database is damaged.");
    return true;
  } catch (const Error& e) {
    if (whyNot) *whyNot = e.description;
    return false;
  }
}

namespace {

// The sentence for a failed system call on a file.
std::string SystemFailure(const char* what, int err) {
  if (err == ENOSPC) return "The disk is full.";
  return std::string(what) + " (" + std::strerror(err) + ").";
}

// The connection's view of commits: it changes whenever another connection,
// in this process or another, has committed since it was last asked.
std::int64_t DataVersion(const Connection& c) {
  Statement version;
  c.Prepare(version, "PRAGMA data_version");
  if (!c.Step(version.get())) throw Error(c.path(), "The database gives no version.");
  return sqlite3_column_int64(version.get(), 0);
}

// A database in WAL mode keeps committed pages outside its file, which only
// a copy through SQLite's pages takes along.
bool KeepsPagesInAWal(const Connection& c) {
  Statement mode;
  c.Prepare(mode, "PRAGMA journal_mode");
  if (!c.Step(mode.get())) return false;
  const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0));
  return name && text::Lower(name) == "wal";
}

// The online backup API, page by page into a new database.
void CopyThroughPages(const Connection& from, const std::string& target) {
  Connection to(target, false, true);
  // The copy is disposable: no journal, no syncs.
  to.Exec("PRAGMA journal_mode=OFF");
  to.Exec("PRAGMA synchronous=OFF");
  sqlite3_backup* backup = sqlite3_backup_init(to.db(), "main", from.db(), "main");
  if (!backup) to.Fail(sqlite3_errcode(to.db()));
  const auto start = std::chrono::steady_clock::now();
  int rc;
  for (;;) {
    rc = sqlite3_backup_step(backup, -1);
    const bool busy = (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
    if (!busy ||
        std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kBusyTimeoutMs)) {
      break;
    }
  }
  sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) {
    const bool sourceSide =
        (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_NOTADB || (rc & 0xFF) == SQLITE_CORRUPT;
    if (sourceSide) from.Fail(rc);
    to.Fail(rc);
  }
}

void WriteAll(int fd, const char* data, std::size_t size, const std::string& target) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      throw Error(target, SystemFailure("The file cannot be written", n < 0 ? errno : EIO));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// The database file byte for byte, read through the connection's own handle.
// The target is made anew in one step (a link left at its name was removed
// before, never followed).
void CopyFileBytes(const Connection& from, const std::string& target) {
  sqlite3_file* file = from.File();
  sqlite3_int64 size = 0;
  if (const int rc = file->pMethods->xFileSize(file, &size); rc != SQLITE_OK) {
    from.FailOnFile(rc, errno);
  }
  const int out =
      ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (out < 0) throw Error(target, SystemFailure("The file cannot be opened", errno));
  try {
    std::vector<char> buffer(std::size_t{1} << 20);
    for (sqlite3_int64 at = 0; at < size;) {
      const int n = static_cast<int>(
          std::min<sqlite3_int64>(static_cast<sqlite3_int64>(buffer.size()), size - at));
      if (const int rc = file->pMethods->xRead(file, buffer.data(), n, at); rc != SQLITE_OK) {
        from.FailOnFile(rc, errno);
      }
      WriteAll(out, buffer.data(), static_cast<std::size_t>(n), target);
      at += n;
    }
  } catch (...) {
    ::close(out);
    throw;
  }
  if (::close(out) != 0) throw Error(target, SystemFailure("The file cannot be written", errno));
}

}  // namespace

namespace {

// Runs body inside one read transaction of the connection: its first read
// takes the shared lock (waiting out a writer that is committing) and holds it
// to the end, so no writer commits meanwhile. Inside a transaction already,
// body runs in that one.
template <typename Body>
void InReadTransaction(const Connection& c, Body&& body) {
  if (!sqlite3_get_autocommit(c.db())) {
    body();
    return;
  }
  c.Exec("BEGIN");
  try {
    c.Exec("SELECT count(*) FROM sqlite_master");
    body();
  } catch (...) {
    c.TryExec("ROLLBACK");
    throw;
  }
  // Ending a read changes nothing; should COMMIT fail, the lock still goes.
  if (c.TryExec("COMMIT") != SQLITE_OK) c.TryExec("ROLLBACK");
}

// Copies the database of an open connection into target, replacing it; the
// version of the database the copy holds (its data_version inside the copy's
// read transaction). Whatever stands at the target's name is removed, never
// followed; only a folder there is refused.
std::int64_t CopyOpenDatabase(const Connection& from, const std::string& target) {
  if (KindOf(target) == FileKind::Directory) {
    throw Error(target, "The path names a folder, not a file.");
  }
  for (const std::string& stale : {target, JournalOf(target)}) {
    if (std::remove(stale.c_str()) != 0 && errno != ENOENT) {
      throw Error(target, WithCause("The old copy cannot be removed", errno));
    }
  }
  RequirePlainJournal(from.path());
  std::int64_t version = 0;
  InReadTransaction(from, [&] {
    try {
      version = DataVersion(from);
      if (KeepsPagesInAWal(from)) {
        CopyThroughPages(from, target);
      } else {
        CopyFileBytes(from, target);
      }
    } catch (...) {
      // A partial copy is no copy.
      std::remove(target.c_str());
      throw;
    }
  });
  return version;
}

// Read-write, so that a journal left by a writer that stopped is rolled back
// before a copy; never created.
std::shared_ptr<Connection> OpenSource(const std::string& path) {
  if (IsServerPath(path)) {
    // The refresh and the copy read a database file; a server home's local
    // copy is made from its tables instead.
    throw Error(detail::ShownServerPath(path), "A server database cannot be copied as a file.");
  }
  RequireFile(path);
  auto from = std::make_shared<Connection>(path, false, false);
  from->UseSharedSettings(true);
  return from;
}

}  // namespace

void CopyDatabase(const std::string& source, const std::string& target) {
  CopyOpenDatabase(*OpenSource(source), target);
}

namespace {

// The change counter a fresh copy holds in its header: the file is this
// process's own and nobody has it open yet, so a plain read does.
std::uint32_t CounterInFile(const std::string& path) {
  unsigned char bytes[4] = {};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Error(path, SystemFailure("The copy cannot be read", errno));
  const ssize_t n = ::pread(fd, bytes, sizeof bytes, 24);
  ::close(fd);
  if (n != static_cast<ssize_t>(sizeof bytes)) return 0;
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

class SqliteSource final : public Source::Impl {
 public:
  explicit SqliteSource(const std::string& path) : conn_(OpenSource(path)) {}

  static std::unique_ptr<Source> Open(const std::string& path) {
    return Wrap(std::make_unique<SqliteSource>(path));
  }

  const std::string& Path() const override { return conn_->path(); }

  // The file is copied whole, whatever tables it holds.
  Source::Copy CopyTo(const std::string& target, const std::vector<const TableDef*>&) override {
    Source::Copy copy;
    copy.version = CopyOpenDatabase(*conn_, target);
    copy.counter = CounterInFile(target);
    return copy;
  }

  std::int64_t Version() override { return DataVersion(*conn_); }
  bool StillAtPath() override { return conn_->StillAtPath(); }
  std::uint32_t ChangeCounter() override { return conn_->ChangeCounter(); }

  void Read(const std::function<void()>& body) override {
    Connection& c = *conn_;
    if (c.reading || !sqlite3_get_autocommit(c.db())) {
      body();
      return;
    }
    RequirePlainJournal(c.path());
    c.reading = true;
    try {
      InReadTransaction(c, [&] {
        // The tables' reads end with the transaction, so the source holds no
        // lock after it.
        try {
          body();
        } catch (...) {
          SqliteTable::CloseReadsOn(c);
          throw;
        }
        SqliteTable::CloseReadsOn(c);
      });
    } catch (...) {
      c.reading = false;
      throw;
    }
    c.reading = false;
  }

  std::unique_ptr<Table> OpenTable(const TableDef& def) override {
    if (!writing_) {
      conn_->UseSharedSettings(false);
      writing_ = true;
    }
    return SqliteTable::OnConnection(conn_, def, Access::ReadWrite);
  }

 private:
  std::shared_ptr<Connection> conn_;
  bool writing_ = false;  // set up for writes
};

}  // namespace

namespace detail {

std::unique_ptr<Source> OpenSqliteSource(const std::string& path) {
  return SqliteSource::Open(path);
}

}  // namespace detail

}  // namespace store
