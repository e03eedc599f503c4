#include "reports/showing.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string_view>

#include "platform/files.h"
#include "platform/printout.h"
#include "platform/text.h"
#include "records/exchange.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "records/util.h"
#include "reports/rptsubs1.h"

namespace {

struct Request {
  int number = 0;
  std::string format;
};

Request Parse(const std::vector<std::string>& args, const char* name) {
  const script::Arguments a(args, {{"format", true}});
  if (a.Operands().size() != 1) {
    script::BadUsage(std::string(name) + " takes one report number (see fixwell help " + name +
                     ")");
  }
  return {script::ReportNumberOf(a.Operands()[0]),
          script::OneOf("format", a.Value("format").value_or("text"), {"text", "json"})};
}

// Makes report N current, as the list's View does; refused when the project
// holds none of that number.
void FindReport(int number) {
  ReportTable->SetIndex("IdxNumber");
  if (!ReportTable->Seek(std::int64_t{number})) {
    script::Refuse("Problem report " + NumberText(number) + " is not in project " + CurrentProject +
                   ".");
  }
  ReadCurrentReport();
}

// The printout of the current report, on standard output.
void PrintToStandardOutput() {
  // A name of its own in the workstation's folder, beside the local copy.
  const std::string path =
      fs::Join(fs::CurrentDir(), "show-" + std::to_string(std::random_device{}()) + ".txt");
  printout::SetDestination(path);
  try {
    PrintReport();
    printout::EndDocument();
  } catch (const printout::Error& e) {
    fs::DeleteFile(path);
    script::Fail("Can't print to " + path + ": " + e.cause);
  }
  std::string bytes, cause;
  const bool read = fs::ReadWholeFile(path, bytes, &cause);
  fs::DeleteFile(path);
  if (!read) script::Fail("Can't read " + path + ": " + cause);
  std::cout << bytes;
}

// "12-25-2026 03:22:20  PR 0042 was originated by ALICE." as its parts.
struct LogEntry {
  std::string when, action, user;
};
LogEntry EntryOf(const std::string& line) {
  LogEntry e;
  if (line.size() >= 19) {
    e.when = line.substr(6, 4) + "-" + line.substr(0, 2) + "-" + line.substr(3, 2) + "T" +
             line.substr(11, 8);
  }
  const std::size_t was = line.find(" was ");
  const std::size_t by = line.find(" by ", was == std::string::npos ? 0 : was);
  if (was != std::string::npos && by != std::string::npos) {
    e.action = line.substr(was + 5, by - was - 5);
    std::string user = line.substr(by + 4);
    if (!user.empty() && user.back() == '.') user.pop_back();
    e.user = text::TrimRight(user);
  }
  return e;
}

}  // namespace

int ShowCommand(const std::vector<std::string>& args, script::Context& context) {
  const Request r = Parse(args, "show");
  context.signOn(context);
  FindReport(r.number);
  ReadReportTexts();
  if (r.format == "json") {
    std::cout << exchange::JsonObject(exchange::FieldsOf(ProblemRecord, &ReportTexts)) << "\n";
  } else {
    PrintToStandardOutput();
  }
  return script::kDone;
}

int HistoryCommand(const std::vector<std::string>& args, script::Context& context) {
  const Request r = Parse(args, "history");
  context.signOn(context);
  FindReport(r.number);
  std::string log, cause;
  const std::string path = TransactionLogPath();
  if (!fs::ReadWholeFile(path, log, &cause) && fs::KindOf(path) != fs::PathKind::Missing) {
    script::Fail("Can't open file " + path + ": " + cause);
  }
  // The report's lines found in the log's bytes, not the log split into lines:
  // a long log costs little more than reading it.
  const std::string mark = "  PR " + NumberText(r.number) + " ";
  for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
    const std::size_t start = log.rfind('\n', at);
    const std::size_t begin = start == std::string::npos ? 0 : start + 1;
    if (at - begin != 19) continue;  // the mark stands after the date and time
    const std::size_t end = log.find('\n', at);
    if (end == std::string::npos) break;  // a last line still being written
    std::string line = log.substr(begin, end - begin);
    if (line.ends_with('\r')) line.pop_back();
    if (r.format == "text") {
      std::cout << line << "\n";
      continue;
    }
    const LogEntry e = EntryOf(line);
    std::cout << exchange::JsonObject(
                     {{"when", {exchange::Value::Kind::Text, e.when}},
                      {"number", {exchange::Value::Kind::Number, std::to_string(r.number)}},
                      {"action", {exchange::Value::Kind::Text, e.action}},
                      {"user", {exchange::Value::Kind::Text, e.user}},
                      {"line", {exchange::Value::Kind::Text, line}}})
              << "\n";
  }
  return script::kDone;
}
