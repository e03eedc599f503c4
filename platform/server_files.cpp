// The server side of the file binding: paths of a registered server home
// parsed into rows of a project's schema, the calls on them, and the edit lock
// as a session advisory lock. The layout is described in server_files.h.
#include "platform/server_files.h"

#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "platform/files.h"
#include "platform/pgconn.h"

namespace fs {
namespace {

// A forked child's copies of its parent's sessions: neither used nor closed
// (closing would end them for the parent), and kept reachable until the
// child ends, as memory the child still holds, not memory it lost.
void Abandon(std::unique_ptr<pg::Connection> connection) {
  static auto* abandoned = new std::vector<std::unique_ptr<pg::Connection>>;
  abandoned->push_back(std::move(connection));
}

// The registered home and its idle connections. Several threads may read
// texts at once (the in-text search), so each call borrows a connection of
// its own; a child process never uses its parent's, whose session it would
// share.
struct Home {
  std::string uri, shown;
  std::mutex mutex;
  pid_t pid = getpid();
  std::vector<std::unique_ptr<pg::Connection>> idle;
  std::set<std::string> ready;  // projects whose tables are known to exist
  ~Home() {
    // In a forked child the sessions are the parent's: closing them here
    // would end them for it.
    if (pid != getpid())
      for (auto& c : idle) Abandon(std::move(c));
  }
};

std::mutex registrationMutex;
std::shared_ptr<Home> registered;
// Read without the mutex, so a folder home's calls pay nothing for this.
std::atomic<bool> anyRegistered{false};

std::shared_ptr<Home> Current() {
  if (!anyRegistered.load(std::memory_order_acquire)) return nullptr;
  std::lock_guard<std::mutex> hold(registrationMutex);
  return registered;
}

bool Failed(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// What a server path names.
struct Object {
  enum What { Root, Project, Text, Orphan, Log, Template, SetupDatabase, ProjectDatabase, Other };
  What what = Other;
  std::string project, name;  // name: an orphan's or a template's
  int number = 0;
};

// A project name as the setup takes it, so it may be quoted as an identifier
// as it is.
bool PlainName(std::string_view name) {
  if (name.empty() || name.size() > 63 || name.front() == '-') return false;
  for (const char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

// The number of a text's name "NNNN.PR"; 0 when it is none.
int TextNumber(std::string_view name) {
  if (!name.ends_with(".PR")) return 0;
  name.remove_suffix(3);
  if (name.empty() || name.size() > 9) return 0;
  int number = 0;
  for (const char c : name) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number;
}

// The part of a path after the home; nullopt when the path is no server's.
std::optional<std::string> Below(const Home& home, const std::string& path) {
  for (const std::string* prefix : {&home.uri, &home.shown}) {
    if (path == *prefix) return std::string();
    if (path.size() > prefix->size() && path.starts_with(*prefix) && path[prefix->size()] == '/')
      return path.substr(prefix->size() + 1);
  }
  return std::nullopt;
}

Object Parse(const Home& home, const std::string& path) {
  Object object;
  const std::optional<std::string> below = Below(home, path);
  if (!below) return object;
  std::string_view rest(*below);
  while (rest.ends_with('/')) rest.remove_suffix(1);
  if (rest.empty()) {
    object.what = Object::Root;
    return object;
  }
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) {
    if (rest == "FXWL.MDB") {
      object.what = Object::SetupDatabase;
    } else if (PlainName(rest)) {
      object.what = Object::Project;
      object.project = rest;
    }
    return object;
  }
  const std::string_view project = rest.substr(0, slash), name = rest.substr(slash + 1);
  if (!PlainName(project) || name.find('/') != std::string_view::npos) return object;
  object.project = project;
  const std::size_t orphan = name.find(".PR.orphan");
  if (const int number = TextNumber(name); number > 0) {
    object.what = Object::Text;
    object.number = number;
  } else if (orphan != std::string_view::npos && TextNumber(name.substr(0, orphan + 3)) > 0) {
    object.what = Object::Orphan;
    object.number = TextNumber(name.substr(0, orphan + 3));
    object.name = name;
  } else if (name == "transact.log") {
    object.what = Object::Log;
  } else if (name.ends_with(".TEM") && name.size() > 4) {
    object.what = Object::Template;
    object.name = name.substr(0, name.size() - 4);
  } else if (name == std::string(project) + ".MDB") {
    object.what = Object::ProjectDatabase;
  }
  return object;
}

// A project's schema, quoted: the name is plain, so it holds no quote.
std::string Schema(const std::string& project) {
  return "\"" + project + "\".";
}

// An idle connection of the home's pool, or a new one.
std::unique_ptr<pg::Connection> Borrow(Home& home) {
  {
    std::lock_guard<std::mutex> hold(home.mutex);
    if (home.pid != getpid()) {
      // The parent's sessions: closing them here would end them for it.
      for (auto& c : home.idle) Abandon(std::move(c));
      home.idle.clear();
      home.pid = getpid();
    }
    if (!home.idle.empty()) {
      std::unique_ptr<pg::Connection> c = std::move(home.idle.back());
      home.idle.pop_back();
      return c;
    }
  }
  return pg::Connection::Open(home.uri);
}

void GiveBack(Home& home, std::unique_ptr<pg::Connection> c) {
  std::lock_guard<std::mutex> hold(home.mutex);
  if (home.pid == getpid()) home.idle.push_back(std::move(c));
}

// A connection for one call: on the writing thread, the connection of a
// write under way on the call's project, so the call joins its transaction;
// otherwise one of the pool, given back when the call is done unless it broke.
class Lease {
 public:
  Lease(std::shared_ptr<Home> home, const std::string& project) : home_(std::move(home)) {
    if (!project.empty()) joined_ = pg::WriteUnderWay::Of(home_->uri, project);
    if (!joined_) connection_ = Borrow(*home_);
  }
  ~Lease() {
    if (connection_ && !broken_) GiveBack(*home_, std::move(connection_));
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;

  pg::Connection& operator*() { return joined_ ? *joined_ : *connection_; }
  Home& home() { return *home_; }
  // Inside a write's transaction, which begins and ends elsewhere.
  bool Joined() const { return joined_ != nullptr; }
  void Broke() { broken_ = true; }

 private:
  std::shared_ptr<Home> home_;
  pg::Connection* joined_ = nullptr;
  std::unique_ptr<pg::Connection> connection_;
  bool broken_ = false;
};

// Runs body in one transaction, rolled back when it throws; a connection that
// cannot even roll back is not given back to the pool. A joined lease's body
// runs in the write's transaction, whose end decides.
template <class Body>
void InTransaction(Lease& lease, Body body) {
  pg::Connection& c = *lease;
  if (lease.Joined()) {
    body(c);
    return;
  }
  c.Exec("BEGIN");
  try {
    body(c);
    c.Exec("COMMIT");
  } catch (...) {
    try {
      c.Exec("ROLLBACK");
    } catch (...) {
      lease.Broke();
    }
    throw;
  }
}

bool SchemaExists(pg::Connection& c, const std::string& schema) {
  return c.Exec("SELECT 1 FROM pg_namespace WHERE nspname = $1", {schema}).Rows() == 1;
}

enum class Need { Read, Write };

// Whether the project's tables are there for a call: for a write they are
// made when the schema is there without them (a schema another part of the
// home made). false for a read that finds none; a write without the schema
// throws, as a file cannot be made in a folder that is not there.
bool ProjectReady(Home& home, pg::Connection& c, const std::string& project, Need need) {
  {
    std::lock_guard<std::mutex> hold(home.mutex);
    if (home.ready.contains(project)) return true;
  }
  const pg::Result r = c.Exec(
      "SELECT count(*) FROM pg_tables WHERE schemaname = $1 AND tablename IN "
      "('pr_texts', 'pr_orphans', 'translog', 'templates')",
      {project});
  if (r.At(0, 0) != std::optional<std::string>("4")) {
    if (need == Need::Read) return false;
    if (!SchemaExists(c, project))
      throw store::Error("", "There is no project " + project + " on the server.");
    const std::string s = Schema(project);
    c.Exec("CREATE TABLE IF NOT EXISTS " + s +
           "PR_Texts (Number int PRIMARY KEY, Content text NOT NULL)");
    c.Exec("CREATE TABLE IF NOT EXISTS " + s +
           "PR_Orphans (Name text PRIMARY KEY, Content text NOT NULL)");
    c.Exec("CREATE TABLE IF NOT EXISTS " + s +
           "TransLog (Seq bigserial PRIMARY KEY, Line text NOT NULL, At bigint NOT NULL)");
    c.Exec("CREATE INDEX IF NOT EXISTS translog_at ON " + s + "TransLog (At)");
    c.Exec("CREATE TABLE IF NOT EXISTS " + s +
           "Templates (Name text PRIMARY KEY, Content text NOT NULL)");
  }
  std::lock_guard<std::mutex> hold(home.mutex);
  home.ready.insert(project);
  return true;
}

// The table, key column and key of a text, an orphan or a template.
struct Row {
  std::string table, key, value;
};
std::optional<Row> RowOf(const Object& object) {
  const std::string s = Schema(object.project);
  switch (object.what) {
    case Object::Text:
      return Row{s + "PR_Texts", "Number", std::to_string(object.number)};
    case Object::Orphan:
      return Row{s + "PR_Orphans", "Name", object.name};
    case Object::Template:
      return Row{s + "Templates", "Name", object.name};
    default:
      return std::nullopt;
  }
}

std::string Upsert(const Row& row) {
  return "INSERT INTO " + row.table + " (" + row.key + ", Content) VALUES ($1, $2) ON CONFLICT (" +
         row.key + ") DO UPDATE SET Content = EXCLUDED.Content";
}

bool HasLineBreak(std::string_view line) {
  return line.find_first_of("\r\n") != std::string_view::npos;
}

// A call on a server path: the home and what the path names, or false with
// the cause when none is registered (the path was no server's).
template <class Body>
bool OnServer(const std::string& path, std::string* error, Body body) {
  const std::shared_ptr<Home> home = Current();
  if (!home) return Failed(error, "No server home is registered.");
  try {
    const Object object = Parse(*home, path);
    Lease lease(home, object.project);
    try {
      return body(lease, object);
    } catch (const store::Error&) {
      // A connection the server dropped is made again or not given back (a
      // write's own is its write's to end).
      if (!lease.Joined() && !(*lease).Alive()) lease.Broke();
      throw;
    }
  } catch (const pg::Failure& e) {
    // 55P03: a lock not granted in time (LockLog's).
    return Failed(error,
                  e.state == "55P03" ? "The log is in use by another workstation." : e.description);
  } catch (const store::Error& e) {
    return Failed(error, e.description);
  }
}

// Takes the log's table for this transaction, so appends follow one another
// in Seq order and a reader never sees a later line before an earlier one;
// readers are not blocked. Waits a few seconds at most, as for a file.
void LockLog(pg::Connection& c, const std::string& project) {
  c.Exec("SET LOCAL lock_timeout = '5s'");
  c.Exec("LOCK TABLE " + Schema(project) + "TransLog IN EXCLUSIVE MODE");
}

// The log's lines from a position on (the bytes of the lines before it, each
// with its CR LF).
std::vector<std::string> LogLinesFrom(pg::Connection& c, const std::string& project,
                                      std::int64_t from) {
  const pg::Result r =
      c.Exec("SELECT Line FROM " + Schema(project) + "TransLog WHERE At >= $1 ORDER BY Seq",
             {std::to_string(from)});
  std::vector<std::string> lines;
  for (int i = 0; i < r.Rows(); ++i) lines.push_back(r.At(i, 0).value_or(""));
  return lines;
}

void InsertLines(pg::Connection& c, const std::string& project,
                 const std::vector<std::string>& lines) {
  // Each line keeps where it starts in the log as a file (the bytes of the
  // lines before it, each with its CR LF), so a size or a position is one
  // look at the last line, whatever the log's length. Appends hold the log's
  // lock, so the last line is the one before.
  const std::string log = Schema(project) + "TransLog";
  const std::string insert =
      "INSERT INTO " + log + " (Line, At) SELECT $1, coalesce((SELECT At + " +
      "octet_length(Line) + 2 FROM " + log + " ORDER BY Seq DESC LIMIT 1), 0)";
  for (const std::string& line : lines) c.Exec(insert, {line});
}

}  // namespace

std::string RegisterServerHome(const std::string& uri) {
  std::shared_ptr<Home> home;
  if (!uri.empty()) {
    home = std::make_shared<Home>();
    home->uri = uri;
    home->shown = pg::Redacted(uri);
  }
  std::lock_guard<std::mutex> hold(registrationMutex);
  registered = home;
  anyRegistered.store(home != nullptr, std::memory_order_release);
  return home ? home->shown : std::string();
}

namespace server {

bool Owns(const std::string& path) {
  const std::shared_ptr<Home> home = Current();
  return home && Below(*home, path).has_value();
}

std::string Shown(const std::string& path) {
  const std::shared_ptr<Home> home = Current();
  if (!home || !path.starts_with(home->uri)) return path;
  return home->shown + path.substr(home->uri.size());
}

Kind KindOf(const std::string& path, std::string* cause) {
  Kind kind = Kind::Missing;
  const bool reached = OnServer(path, cause, [&](Lease& lease, const Object& object) {
    pg::Connection& c = *lease;
    const auto holdsTable = [&](const std::string& schema, const std::string& table) {
      return c.Exec("SELECT 1 FROM pg_tables WHERE schemaname = $1 AND lower(tablename) = $2",
                    {schema, table})
                 .Rows() > 0;
    };
    switch (object.what) {
      case Object::Root:
        kind = Kind::Folder;
        break;
      case Object::Project:
        kind = SchemaExists(c, object.project) ? Kind::Folder : Kind::Missing;
        break;
      case Object::SetupDatabase:
        kind = holdsTable("fixwell", "user") ? Kind::File : Kind::Missing;
        break;
      case Object::ProjectDatabase:
        kind = holdsTable(object.project, "pr_data") ? Kind::File : Kind::Missing;
        break;
      case Object::Log:
        if (ProjectReady(lease.home(), c, object.project, Need::Read) &&
            c.Exec("SELECT 1 FROM " + Schema(object.project) + "TransLog LIMIT 1").Rows() > 0) {
          kind = Kind::File;
        }
        break;
      default:
        if (const std::optional<Row> row = RowOf(object);
            row && ProjectReady(lease.home(), c, object.project, Need::Read) &&
            c.Exec("SELECT 1 FROM " + row->table + " WHERE " + row->key + " = $1", {row->value})
                    .Rows() > 0) {
          kind = Kind::File;
        }
    }
    return true;
  });
  return reached ? kind : Kind::Unreachable;
}

bool MakeDir(const std::string& path, std::string* error) {
  return OnServer(path, error, [&](Lease& lease, const Object& object) {
    if (object.what == Object::Root) return true;
    if (object.what != Object::Project)
      return Failed(error, "Only a project is kept as a folder on the server.");
    (*lease).Exec("CREATE SCHEMA IF NOT EXISTS \"" + object.project + "\"");
    return ProjectReady(lease.home(), *lease, object.project, Need::Write);
  });
}

bool RenameFile(const std::string& from, const std::string& to, std::string* error) {
  const std::shared_ptr<Home> home = Current();
  if (!home) return Failed(error, "No server home is registered.");
  const Object target = Parse(*home, to);
  return OnServer(from, error, [&](Lease& lease, const Object& object) {
    // The one rename the program makes: a text of no stored report moved
    // aside, in one statement.
    if (object.what != Object::Text || target.what != Object::Orphan ||
        target.project != object.project) {
      return Failed(error, "Only a report's texts are moved aside on the server.");
    }
    ProjectReady(lease.home(), *lease, object.project, Need::Write);
    const std::string s = Schema(object.project);
    const pg::Result r = (*lease).Exec(
        "WITH moved AS (DELETE FROM " + s + "PR_Texts WHERE Number = $1 RETURNING Content) " +
            "INSERT INTO " + s +
            "PR_Orphans (Name, Content) SELECT $2, Content FROM moved ON CONFLICT (Name) DO "
            "UPDATE SET Content = EXCLUDED.Content RETURNING Name",
        {std::to_string(object.number), target.name});
    return r.Rows() == 1 || Failed(error, MissingFileReason());
  });
}

bool IsLog(const std::string& path) {
  const std::shared_ptr<Home> home = Current();
  return home && Parse(*home, path).what == Object::Log;
}

bool ReadContent(const std::string& path, std::string& content, std::string* error) {
  return OnServer(path, error, [&](Lease& lease, const Object& object) {
    const std::optional<Row> row = RowOf(object);
    if (!row || !ProjectReady(lease.home(), *lease, object.project, Need::Read))
      return Failed(error, MissingFileReason());
    const pg::Result r = (*lease).Exec(
        "SELECT Content FROM " + row->table + " WHERE " + row->key + " = $1", {row->value});
    if (r.Rows() == 0) return Failed(error, MissingFileReason());
    content = r.At(0, 0).value_or("");
    return true;
  });
}

bool ReadLogLines(const std::string& path, std::vector<std::string>& lines, std::string* error,
                  std::size_t maxBytes) {
  return OnServer(path, error, [&](Lease& lease, const Object& object) {
    if (object.what != Object::Log ||
        !ProjectReady(lease.home(), *lease, object.project, Need::Read))
      return Failed(error, MissingFileReason());
    const std::string log = Schema(object.project) + "TransLog";
    // The lines wholly within the last maxBytes bytes, counted from the end.
    const pg::Result r =
        maxBytes == SIZE_MAX
            ? (*lease).Exec("SELECT Line FROM " + log + " ORDER BY Seq")
            : (*lease).Exec("SELECT Line FROM " + log +
                                " WHERE At >= (SELECT At + octet_length(Line) + 2 FROM " + log +
                                " ORDER BY Seq DESC LIMIT 1) - $1 ORDER BY Seq",
                            {std::to_string(maxBytes)});
    if (r.Rows() == 0 && (*lease).Exec("SELECT 1 FROM " + log + " LIMIT 1").Rows() == 0)
      return Failed(error, MissingFileReason());
    lines.clear();
    for (int i = 0; i < r.Rows(); ++i) lines.push_back(r.At(i, 0).value_or(""));
    return true;
  });
}

bool WriteContent(const std::string& path, std::string_view content, std::string* error) {
  return OnServer(path, error, [&](Lease& lease, const Object& object) {
    const std::optional<Row> row = RowOf(object);
    if (!row) return Failed(error, "Only texts and templates are written whole on the server.");
    ProjectReady(lease.home(), *lease, object.project, Need::Write);
    (*lease).Exec(Upsert(*row), {row->value, std::string(content)});
    return true;
  });
}

namespace {

// Runs body in one transaction on the log's table, its lock held, once the
// lines are known to be lines; the lines go in whole or not at all.
template <typename Body>
bool AppendUnderLogLock(const std::string& path, const std::vector<std::string>& lines,
                        std::string* error, Body body) {
  for (const std::string& line : lines) {
    if (HasLineBreak(line)) return Failed(error, "A log line cannot hold a line break.");
  }
  if (lines.empty()) return true;
  return OnServer(path, error, [&](Lease& lease, const Object& object) {
    if (object.what != Object::Log) return Failed(error, "Only the log is appended to.");
    ProjectReady(lease.home(), *lease, object.project, Need::Write);
    InTransaction(lease, [&](pg::Connection& c) {
      LockLog(c, object.project);
      body(c, object.project);
    });
    return true;
  });
}

}  // namespace

bool AppendLines(const std::string& path, const std::vector<std::string>& lines,
                 std::string* error) {
  return AppendUnderLogLock(path, lines, error, [&](pg::Connection& c, const std::string& project) {
    InsertLines(c, project, lines);
  });
}

bool AppendLinesOnce(const std::string& path, const std::vector<std::string>& lines,
                     std::int64_t from, std::string* error) {
  return AppendUnderLogLock(path, lines, error, [&](pg::Connection& c, const std::string& project) {
    std::map<std::string, int> there;
    for (std::string& line : LogLinesFrom(c, project, std::max<std::int64_t>(from, 0)))
      ++there[std::move(line)];
    std::vector<std::string> missing;
    for (const std::string& line : lines) {
      if (auto it = there.find(line); it != there.end() && it->second > 0) {
        --it->second;
      } else {
        missing.push_back(line);
      }
    }
    InsertLines(c, project, missing);
  });
}

std::int64_t SizeOf(const std::string& path) {
  std::int64_t size = 0;
  OnServer(path, nullptr, [&](Lease& lease, const Object& object) {
    if (!ProjectReady(lease.home(), *lease, object.project, Need::Read)) return false;
    std::optional<pg::Result> r;
    if (object.what == Object::Log) {
      const std::string log = Schema(object.project) + "TransLog";
      r = (*lease).Exec("SELECT coalesce((SELECT At + octet_length(Line) + 2 FROM " + log +
                        " ORDER BY Seq DESC LIMIT 1), 0)");
    } else if (const std::optional<Row> row = RowOf(object)) {
      r = (*lease).Exec(
          "SELECT octet_length(Content) FROM " + row->table + " WHERE " + row->key + " = $1",
          {row->value});
    }
    if (r && r->Rows() == 1 && r->At(0, 0)) size = std::stoll(*r->At(0, 0));
    return true;
  });
  return size;
}

std::int32_t ProjectKey(std::string_view project) {
  std::uint32_t hash = 2166136261u;
  for (const char c : project) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return static_cast<std::int32_t>(hash);
}

struct Lock::Impl {
  pid_t pid = getpid();
  std::shared_ptr<Home> home;
  std::unique_ptr<pg::Connection> connection;
  Object object;
  std::int32_t key = 0;
};

Lock::Lock(std::unique_ptr<Impl> impl, bool made) : impl_(std::move(impl)), made_(made) {}

Lock::~Lock() {
  if (impl_->pid != getpid()) {
    // A forked child's copy: the session is the parent's, and so is the lock.
    Abandon(std::move(impl_->connection));
    return;
  }
  // Freed at once, not when the server notices the session has ended, so
  // whoever tries next finds it free; the session then serves other calls.
  try {
    impl_->connection->Unlock(impl_->key, impl_->object.number);
    GiveBack(*impl_->home, std::move(impl_->connection));
  } catch (const store::Error&) {
  }
}

std::unique_ptr<Lock> Lock::Take(const std::string& path, std::string* error, bool& heldElsewhere) {
  heldElsewhere = false;
  const std::shared_ptr<Home> home = Current();
  if (!home) {
    Failed(error, "No server home is registered.");
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->object = Parse(*home, path);
  if (impl->object.what != Object::Text) {
    Failed(error, "Only a report's texts are locked on the server.");
    return nullptr;
  }
  impl->key = ProjectKey(impl->object.project);
  impl->home = home;
  // A session of the lock's own for as long as the lock lives. One the
  // server dropped while it lay in the pool is made again, once.
  for (int attempt = 0;; ++attempt) {
    try {
      if (!impl->connection) impl->connection = Borrow(*home);
      pg::Connection& c = *impl->connection;
      ProjectReady(*home, c, impl->object.project, Need::Write);
      if (!c.TryLock(impl->key, impl->object.number)) {
        heldElsewhere = true;
        GiveBack(*home, std::move(impl->connection));
        Failed(error, "The file is in use by another workstation.");
        return nullptr;
      }
      const bool made =
          c.Exec("SELECT 1 FROM " + Schema(impl->object.project) + "PR_Texts WHERE Number = $1",
                 {std::to_string(impl->object.number)})
              .Rows() == 0;
      return std::unique_ptr<Lock>(new Lock(std::move(impl), made));
    } catch (const store::Error& e) {
      if (attempt > 0) {
        Failed(error, e.description);
        return nullptr;
      }
      if (impl->connection && !impl->connection->Alive()) impl->connection.reset();
    }
  }
}

bool Lock::Valid() const {
  try {
    // Asked without a reconnect: a new session would not hold the lock.
    const pg::Result r = impl_->connection->Exec(
        "SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid() AND "
        "classid = $1::int::oid AND objid = $2::int::oid AND objsubid = 2 AND granted",
        {std::to_string(impl_->key), std::to_string(impl_->object.number)});
    return r.Rows() == 1;
  } catch (const store::Error&) {
    return false;
  }
}

bool Lock::Replace(std::string_view content, std::string* error) {
  if (!Valid()) return Failed(error, "The lock on the file was lost.");
  const std::optional<Row> row = RowOf(impl_->object);
  const std::shared_ptr<Home> home = Current();
  pg::Connection* write = home ? pg::WriteUnderWay::Of(home->uri, impl_->object.project) : nullptr;
  try {
    // Inside a write of the project, the texts go in with its rows.
    (write ? *write : *impl_->connection).Exec(Upsert(*row), {row->value, std::string(content)});
  } catch (const store::Error& e) {
    return Failed(error, e.description);
  }
  made_ = false;
  return true;
}

}  // namespace server
}  // namespace fs
