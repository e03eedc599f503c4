// A connection to a PostgreSQL server, for homes kept there: libpq behind a
// small interface that speaks in parameters only (no value is ever spliced
// into SQL), throws store::Error with the server's reason, and never lets
// the password of a connection URI into a message.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/tablestore.h"

struct pg_result;  // libpq's PGresult

namespace pg {

// Whether a home names a server: a postgresql:// or postgres:// URI.
bool IsServerUri(std::string_view home);

// The URI as messages show it: a password in its user part or in its
// parameters is left out.
std::string Redacted(std::string_view uri);

// A statement the server refused: the server's reason, and its SQLSTATE code
// for the callers that tell some of them apart (23505 a duplicate key).
struct Failure : store::Error {
  Failure(std::string shown, std::string reason, std::string code)
      : store::Error(std::move(shown), std::move(reason)), state(std::move(code)) {}
  std::string state;
};

// The rows of one statement, every value as text (NULL as nullopt), read
// where libpq holds them.
class Result {
 public:
  int Rows() const { return rows_; }
  std::optional<std::string> At(int row, int column) const;
  bool IsNull(int row, int column) const;
  // The value's bytes, valid while the result lives; empty for NULL.
  std::string_view View(int row, int column) const;

 private:
  friend class Connection;
  std::shared_ptr<pg_result> res_;
  int rows_ = 0;
};

class Connection {
 public:
  // Connects, with libpq's service file, password file and TLS settings
  // honoured. Throws store::Error naming the redacted URI and the server's
  // reason (server down, login refused, no such database, a server too old).
  static std::unique_ptr<Connection> Open(const std::string& uri);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const std::string& Shown() const { return shown_; }  // the redacted URI
  int ServerVersion() const;                           // 150018 for 15.18

  // Runs one statement with $1, $2 ... bound to params (NULL for nullopt);
  // throws Failure when the server refuses it.
  Result Exec(std::string_view sql, const std::vector<std::optional<std::string>>& params = {});

  // Session-level advisory locks keyed by two numbers; the server frees them
  // when the connection ends.
  bool TryLock(int key1, int key2);
  void Unlock(int key1, int key2);

  // Whether the connection still answers; after a lost connection libpq is
  // asked once to reconnect.
  bool Alive();

 private:
  struct Impl;
  explicit Connection(std::unique_ptr<Impl> impl, std::string shown);
  std::unique_ptr<Impl> impl_;
  std::string shown_;
};

// The oldest server the program takes.
inline constexpr int kOldestServer = 120000;

// A write under way in this process on a database of a home (its URI and
// schema), for as long as this object lives: what the home keeps beside that
// database's tables (a project's texts and log) is then written on the
// write's connection, inside its transaction, so a save is one transaction.
class WriteUnderWay {
 public:
  WriteUnderWay(std::string uri, std::string schema, Connection& connection);
  ~WriteUnderWay();
  WriteUnderWay(const WriteUnderWay&) = delete;
  WriteUnderWay& operator=(const WriteUnderWay&) = delete;

  // The connection of the write under way on that database in this thread;
  // nullptr when none is (other threads never join a write).
  static Connection* Of(std::string_view uri, std::string_view schema);

 private:
  std::string uri_, schema_;
  Connection& connection_;
  std::thread::id thread_;
  WriteUnderWay* outer_;
};

}  // namespace pg
