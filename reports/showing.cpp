#include "reports/showing.h"

#include <fstream>
#include <algorithm>
#include <functional>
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
  const std::string path = TransactionLogPath();
  // The report's lines are found in the log's bytes, not in the log split into
  // lines, with a searcher that skips ahead by the mark's length (a plain find
  // stops at every blank): a long log costs little more than reading it.
  const std::string mark = "  PR " + NumberText(r.number) + " ";
  const std::boyer_moore_horspool_searcher searcher(mark.begin(), mark.end());
  const auto print = [&](std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (r.format == "text") {
      std::cout << line << "\n";
      return;
    }
    const std::string whole(line);
    const LogEntry e = EntryOf(whole);
    std::cout << exchange::JsonObject(
                     {{"when", {exchange::Value::Kind::Text, e.when}},
                      {"number", {exchange::Value::Kind::Number, std::to_string(r.number)}},
                      {"action", {exchange::Value::Kind::Text, e.action}},
                      {"user", {exchange::Value::Kind::Text, e.user}},
                      {"line", {exchange::Value::Kind::Text, whole}}})
              << "\n";
  };
  const auto scan = [&](std::string_view block) {  // whole lines, the last ended
    for (auto at = std::search(block.begin(), block.end(), searcher); at != block.end();
         at = std::search(at + 1, block.end(), searcher)) {
      const std::size_t found = static_cast<std::size_t>(at - block.begin());
      const std::size_t start = block.rfind('\n', found);
      const std::size_t begin = start == std::string_view::npos ? 0 : start + 1;
      if (found - begin != 19) continue;  // the mark stands after the date and time
      print(block.substr(begin, block.find('\n', found) - begin));
    }
  };
  std::string cause;
  if (!fs::ForEachBlockOfLines(path, scan, &cause) && fs::KindOf(path) != fs::PathKind::Missing) {
    script::Fail("Can't open file " + path + ": " + cause);
  }
  return script::kDone;
}
