// What the command line's subcommands share: their exit statuses, the
// failures that end them, and the parsing of their options. The front (the
// global options, the sign-on, help and the dispatch) is shell/cmdline.cpp.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace script {

// 0 done; 1 refused (privilege, state, lock, a check of the form); 2 bad usage;
// 3 a file or database failure.
enum Exit : int { kDone = 0, kRefused = 1, kUsage = 2, kFailure = 3 };

// Ends a subcommand with its exit status and a one-line message.
struct Ended : std::runtime_error {
  Ended(Exit code, const std::string& message) : std::runtime_error(message), exit(code) {}
  Exit exit;
};
[[noreturn]] void BadUsage(const std::string& message);
[[noreturn]] void Refuse(const std::string& message);
[[noreturn]] void Fail(const std::string& message);

// A subcommand's arguments: options "--name VALUE" or "--name=VALUE" (those
// that take a value), "--name" (those that do not), and the operands. Every
// option not declared, a value missing, or one given where none is taken is
// bad usage.
class Arguments {
 public:
  // takesValue: the declared options, true for those that take a value.
  Arguments(const std::vector<std::string>& args, const std::map<std::string, bool>& takesValue);

  // The value of an option given once at most (the last one counts).
  std::optional<std::string> Value(const std::string& name) const;
  // Every value of an option that may be repeated, in order.
  std::vector<std::string> Values(const std::string& name) const;
  bool Flag(const std::string& name) const;
  const std::vector<std::string>& Operands() const { return operands_; }
  // The options given, in order, as name and value ("" for a flag).
  const std::vector<std::pair<std::string, std::string>>& Given() const { return given_; }

 private:
  std::vector<std::pair<std::string, std::string>> given_;
  std::vector<std::string> operands_;
};

// A report number as typed ("42", "0042"); bad usage otherwise.
int ReportNumberOf(const std::string& text);
// One of a set of words ("text", "csv", "json"); bad usage otherwise.
std::string OneOf(const std::string& option, const std::string& value,
                  const std::vector<std::string>& allowed);

}  // namespace script

namespace ui {
class BatchDriver;
}

namespace script {

// What a subcommand is run with: the batch driver the program's routines
// speak through (answers for its questions, what it told), and the sign-on,
// called once the subcommand's own options are known to be right.
struct Context {
  ui::BatchDriver& batch;
  void (*signOn)(Context&);
  bool fileFailed = false;  // a failure of a file or database was told
};

}  // namespace script
