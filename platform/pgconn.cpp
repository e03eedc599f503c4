/*
 * Opens a libpq connection, runs parameterised statements on it and tracks writes under way in the
 * process. Open builds the redacted URI before connecting, because the errors of Open and Exec
 * carry it as their name. Exec copies libpq's reason out of a refused statement and throws, or
 * hands the rows to a Result that keeps them alive; the lock calls go through it. WriteUnderWay
 * objects form one process-wide list behind a mutex, which Of searches for the calling thread's
 * own write.
 */
#include "platform/pgconn.h"

#include <mutex>

#include <libpq-fe.h>

#include <string>

namespace pg {

bool IsServerUri(std::string_view home) {
  return home.starts_with("postgresql://") || home.starts_with("postgres://");
}

namespace {

// Drops "password=..." from a query string of key=value pairs.
std::string WithoutPasswordParameter(std::string_view query) {
  // "a=1&password=x&b=2" gives "a=1&b=2": the separator is added only before a kept pair that
  // follows another.
  std::string kept;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (!pair.starts_with("password=")) {
      if (!kept.empty()) kept += '&';
      kept += pair;
    }
    // The last pair has no '&' after it; npos + 1 would wrap to 0, remove nothing and loop
    // forever.
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return kept;
}

// The server's reason, one paragraph: libpq ends its messages with a newline.
// libpq breaks its messages into indented lines; a box wraps text itself, so
// the reason becomes one line, each run of line breaks and tabs one blank.
std::string Reason(const char* message) {
  std::string text;
  for (const char* p = message != nullptr ? message : ""; *p != '\0'; ++p) {
    const bool space = *p == '\n' || *p == '\t' || *p == '\r' || *p == ' ';
    if (!space) {
      text += *p;
    } else if (!text.empty() && text.back() != ' ') {
      // A blank is added only after a non-blank, so leading blanks vanish and a run such as "\n\t"
      // becomes one.
      text += ' ';
    }
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text.empty() ? "The server gave no reason." : text;
}

}  // namespace

std::string Redacted(std::string_view uri) {
  const std::size_t scheme = uri.find("://");
  if (scheme == std::string_view::npos) return std::string(uri);
  const std::size_t start = scheme + 3;
  std::size_t query = uri.find('?', start);
  const std::string_view main = uri.substr(0, query);
  std::string shown(main);
  // The user part ends at the last '@' before the path.
  const std::size_t pathStart = main.find('/', start);
  const std::string_view authority = main.substr(
      start, pathStart == std::string_view::npos ? std::string_view::npos : pathStart - start);
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    const std::string_view userInfo = authority.substr(0, at);
    const std::size_t colon = userInfo.find(':');
    if (colon != std::string_view::npos) {
      shown = std::string(uri.substr(0, start)) + std::string(userInfo.substr(0, colon)) +
              std::string(main.substr(start + at));
    }
  }
  if (query != std::string_view::npos) {
    const std::string kept = WithoutPasswordParameter(uri.substr(query + 1));
    if (!kept.empty()) shown += "?" + kept;
  }
  return shown;
}

// Owns the libpq handle, so a throw anywhere in Open after connecting still closes it.
struct Connection::Impl {
  PGconn* conn = nullptr;
  ~Impl() {
    if (conn != nullptr) PQfinish(conn);
  }
};

Connection::Connection(std::unique_ptr<Impl> impl, std::string shown)
    : impl_(std::move(impl)), shown_(std::move(shown)) {}

// Defined here because unique_ptr can destroy Impl only where its type is complete.
Connection::~Connection() = default;

std::unique_ptr<Connection> Connection::Open(const std::string& uri) {
  auto impl = std::make_unique<Impl>();
  const std::string shown = Redacted(uri);
  // libpq returns null only when it cannot allocate the handle. A refused connection still gives a
  // handle, which holds the reason and must be finished.
  impl->conn = PQconnectdb(uri.c_str());
  if (impl->conn == nullptr) throw store::Error(shown, "There is not enough memory to connect.");
  if (PQstatus(impl->conn) != CONNECTION_OK) {
    throw store::Error(shown, "The server cannot be reached or refused the connection: " +
                                  Reason(PQerrorMessage(impl->conn)));
  }
  // The number is major * 10000 + minor from version 10 on: 12.0 is 120000 and passes, 11.5 is
  // 110005 and is refused.
  if (PQserverVersion(impl->conn) < kOldestServer) {
    throw store::Error(shown, "The server is PostgreSQL " +
                                  std::string(PQparameterStatus(impl->conn, "server_version")) +
                                  "; Fixwell needs version 12 or later.");
  }
  // The server's notices ("already exists, skipping") are for a console; a
  // full-screen program would show them over its screen.
  PQsetNoticeProcessor(
      impl->conn, [](void*, const char*) {}, nullptr);
  // Every text is UTF-8, whatever the server's or the client's default.
  if (PQsetClientEncoding(impl->conn, "UTF8") != 0) {
    throw store::Error(shown, "The server does not take UTF-8 text.");
  }
  return std::unique_ptr<Connection>(new Connection(std::move(impl), shown));
}

int Connection::ServerVersion() const {
  return PQserverVersion(impl_->conn);
}

Result Connection::Exec(std::string_view sql,
                        const std::vector<std::optional<std::string>>& params) {
  std::vector<const char*> values;
  // These pointers borrow from params, which outlives the call; a null pointer is sent as SQL
  // NULL.
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  // libpq needs a terminated string, which a string_view does not promise.
  const std::string text(sql);
  PGresult* res = PQexecParams(impl_->conn, text.c_str(), static_cast<int>(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0);
  const ExecStatusType status = res != nullptr ? PQresultStatus(res) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    // Reason and code are copied before PQclear, since libpq's pointers lead into the result it
    // frees.
    const std::string reason =
        Reason(res != nullptr ? PQresultErrorMessage(res) : PQerrorMessage(impl_->conn));
    const char* code = res != nullptr ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const std::string state = code != nullptr ? code : "";
    if (res != nullptr) PQclear(res);
    throw Failure(shown_, reason, state);
  }
  Result result;
  // Copies of a Result share the rows; the last one to go clears them.
  result.res_ = std::shared_ptr<pg_result>(res, PQclear);
  result.rows_ = PQntuples(res);
  return result;
}

bool Result::IsNull(int row, int column) const {
  return PQgetisnull(res_.get(), row, column) != 0;
}

std::string_view Result::View(int row, int column) const {
  return std::string_view(PQgetvalue(res_.get(), row, column),
                          static_cast<std::size_t>(PQgetlength(res_.get(), row, column)));
}

std::optional<std::string> Result::At(int row, int column) const {
  if (IsNull(row, column)) return std::nullopt;
  return std::string(View(row, column));
}

bool Connection::TryLock(int key1, int key2) {
  const Result r = Exec("SELECT pg_try_advisory_lock($1::int, $2::int)",
                        {std::to_string(key1), std::to_string(key2)});
  // In text format the server writes a boolean as "t" or "f". The call returns at once when
  // another session holds the lock.
  return r.Rows() == 1 && r.At(0, 0) == std::optional<std::string>("t");
}

void Connection::Unlock(int key1, int key2) {
  Exec("SELECT pg_advisory_unlock($1::int, $2::int)", {std::to_string(key1), std::to_string(key2)});
}

bool Connection::Alive() {
  // The status only tells what libpq has noticed so far, so a small query makes the round trip
  // that exposes a dead link.
  if (PQstatus(impl_->conn) == CONNECTION_OK) {
    PGresult* res = PQexec(impl_->conn, "SELECT 1");
    const bool ok = res != nullptr && PQresultStatus(res) == PGRES_TUPLES_OK;
    if (res != nullptr) PQclear(res);
    if (ok) return true;
  }
  // A reset starts a new server session: advisory locks and any open transaction of the old one
  // are gone, even when this returns true.
  PQreset(impl_->conn);
  return PQstatus(impl_->conn) == CONNECTION_OK;
}

namespace {

// The innermost write under way in the process.
std::mutex WritesMutex;
// Head of a list linked through outer_, newest first; read and changed only under WritesMutex.
WriteUnderWay* Innermost = nullptr;

}  // namespace

WriteUnderWay::WriteUnderWay(std::string uri, std::string schema, Connection& connection)
    : uri_(std::move(uri)),
      schema_(std::move(schema)),
      connection_(connection),
      thread_(std::this_thread::get_id()) {
  std::lock_guard<std::mutex> hold(WritesMutex);
  outer_ = Innermost;
  Innermost = this;
}

WriteUnderWay::~WriteUnderWay() {
  std::lock_guard<std::mutex> hold(WritesMutex);
  // Other threads may have added writes since, so this one need not be the head. Walking the links
  // themselves lets the head and a middle entry be removed alike.
  WriteUnderWay** link = &Innermost;
  while (*link != nullptr && *link != this) link = &(*link)->outer_;
  if (*link == this) *link = outer_;
}

Connection* WriteUnderWay::Of(std::string_view uri, std::string_view schema) {
  std::lock_guard<std::mutex> hold(WritesMutex);
  for (WriteUnderWay* w = Innermost; w != nullptr; w = w->outer_) {
    // URI and schema must match exactly as text; with nested writes on the same database the
    // newest is found first.
    if (w->thread_ == std::this_thread::get_id() && w->uri_ == uri && w->schema_ == schema) {
      return &w->connection_;
    }
  }
  return nullptr;
}

}  // namespace pg
