/*
 * Turns a subcommand's raw arguments into options and operands, and checks single values for a
 * report number or one of a set of words. Bad input throws Ended with the exit status and a
 * message, so callers have no error result to test. An Arguments object does its parsing and
 * checking in the constructor and keeps the options in the order given; its lookups then just
 * search that list.
 */
#include "records/scripting.h"

#include <algorithm>
#include <charconv>

#include "records/constant.h"

namespace script {

void BadUsage(const std::string& message) {
  throw Ended(kUsage, message);
}
void Refuse(const std::string& message) {
  throw Ended(kRefused, message);
}
void Fail(const std::string& message) {
  throw Ended(kFailure, message);
}

Arguments::Arguments(const std::vector<std::string>& args,
                     const std::map<std::string, bool>& takesValue) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      operands_.insert(operands_.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      return;
    }
    if (!arg.starts_with("--")) {
      // A lone "-" is an operand, but "-5" is refused unless it follows "--".
      if (arg.size() > 1 && arg[0] == '-') BadUsage("unknown option " + arg);
      operands_.push_back(arg);
      continue;
    }
    const std::size_t equals = arg.find('=');
    // The first "=" divides name from value: "--from=a=b" gives the name from and the value a=b.
    const std::string name =
        arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const auto declared = takesValue.find(name);
    if (declared == takesValue.end()) BadUsage("unknown option --" + name);
    if (!declared->second) {
      if (equals != std::string::npos) BadUsage("--" + name + " takes no value");
      given_.emplace_back(name, "");
    } else if (equals != std::string::npos) {
      given_.emplace_back(name, arg.substr(equals + 1));
    } else if (i + 1 < args.size()) {
      // The next argument is the value whatever it looks like, even "--" or another option; ++i
      // keeps the loop from reading it again.
      given_.emplace_back(name, args[++i]);
    } else {
      BadUsage("--" + name + " needs a value");
    }
  }
}

std::optional<std::string> Arguments::Value(const std::string& name) const {
  std::optional<std::string> value;
  for (const auto& [given, v] : given_) {
    if (given == name) value = v;
  }
  return value;
}

std::vector<std::string> Arguments::Values(const std::string& name) const {
  std::vector<std::string> values;
  for (const auto& [given, v] : given_) {
    if (given == name) values.push_back(v);
  }
  return values;
}

bool Arguments::Flag(const std::string& name) const {
  return std::any_of(given_.begin(), given_.end(),
                     [&](const auto& option) { return option.first == name; });
}

int ReportNumberOf(const std::string& text) {
  int number = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  // from_chars stops at the first character that does not fit, so end must be the text's end:
  // "0042" gives 42, while "12a" stops at the a and is refused.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || number < 1 ||
      number > kMaxReports) {
    BadUsage("not a report number: " + text);
  }
  return number;
}

std::string OneOf(const std::string& option, const std::string& value,
                  const std::vector<std::string>& allowed) {
  if (std::find(allowed.begin(), allowed.end(), value) != allowed.end()) return value;
  std::string list;
  for (const std::string& a : allowed) list += (list.empty() ? "" : ", ") + a;
  BadUsage("--" + option + " is one of " + list + ", not " + value);
}

}  // namespace script
