// What a folder home keeps in files, kept by a home on a PostgreSQL server:
// the report texts, the transaction log, the templates and the per-report
// edit lock. The program names them by path as in a folder home; the file
// binding (files.h) hands a path under the registered home to the functions
// here. Layout, per project P (a schema named as the project):
//   <home>/P                  the schema "P"
//   <home>/P/NNNN.PR          P.PR_Texts (Number, Content), the file's bytes
//   <home>/P/NNNN.PR.orphanK  P.PR_Orphans (Name, Content), texts moved aside
//   <home>/P/transact.log     P.TransLog (Seq, Line), a line a row, in Seq order
//   <home>/P/NAME.TEM         P.Templates (Name = "NAME", Content)
// The log's size and positions are those of the file it stands for: each
// line counts its bytes and two for its CR LF, so a position taken with
// SizeOf means what it means for a file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fs {

// Makes every path under uri + "/" (or under its redacted form, which is what
// the program should build its paths and messages from) a server object, and
// returns that shown prefix. An empty uri forgets the registration. Called once
// at start-up for a server home; a test may register another.
std::string RegisterServerHome(const std::string& uri);

namespace server {

// Whether a path names a server object of the registered home.
bool Owns(const std::string& path);
// The path as messages show it: the home's password left out.
std::string Shown(const std::string& path);

// The file functions for a server path, each with the promise of its file
// counterpart in files.h; failures give the server's reason or say which
// object is missing, never the password.
enum class Kind { Missing, File, Folder, Unreachable };
Kind KindOf(const std::string& path, std::string* cause);
bool MakeDir(const std::string& path, std::string* error);
bool RenameFile(const std::string& from, const std::string& to, std::string* error);
// A text's or a template's content as the file holds it.
bool ReadContent(const std::string& path, std::string& content, std::string* error);
// The log's lines; every one is whole, since a line is inserted whole.
bool ReadLogLines(const std::string& path, std::vector<std::string>& lines, std::string* error,
                  std::size_t maxBytes = SIZE_MAX);
// Whether the path is the transaction log (read as lines, not as content).
bool IsLog(const std::string& path);
bool WriteContent(const std::string& path, std::string_view content, std::string* error);
// Appends the lines in one transaction, after the other writers' lines.
bool AppendLines(const std::string& path, const std::vector<std::string>& lines,
                 std::string* error);
// Appends those lines the log does not hold after position from (a SizeOf
// taken before any of them could be appended), counting repeats.
bool AppendLinesOnce(const std::string& path, const std::vector<std::string>& lines,
                     std::int64_t from, std::string* error);
std::int64_t SizeOf(const std::string& path);

// The edit lock of a report's texts: a session advisory lock on a connection
// of the lock's own, so the server frees it when the holder's session ends.
class Lock {
 public:
  // nullptr with the cause; heldElsewhere when another session holds it.
  static std::unique_ptr<Lock> Take(const std::string& path, std::string* error,
                                    bool& heldElsewhere);
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  // No row existed when the lock was taken, and no Replace has made one.
  bool MadeFile() const { return made_; }
  bool Replace(std::string_view content, std::string* error);
  bool Valid() const;

 private:
  struct Impl;
  explicit Lock(std::unique_ptr<Impl> impl, bool made);
  std::unique_ptr<Impl> impl_;
  bool made_;
};

// The key of a project's advisory locks: FNV-1a of the name's bytes, as a
// 32-bit signed number. Two projects of one key only make reports of the same
// number wait for each other.
std::int32_t ProjectKey(std::string_view project);

}  // namespace server
}  // namespace fs
