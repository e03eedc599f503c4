// Export and import. They stand with the report commands because an import
// is many originations: it needs the privilege and the writable project an
// origination needs, and checks each row against the project's lists of
// priorities, types and detection methods that the data form's pick lists
// hold; the rows are written by the save's own machinery
// (WriteNewReports), in one write of the shared database.
#include "workflow/exchange_cmd.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "records/exchange.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "records/util.h"
#include "screens/pr.h"
#include "workflow/editpr.h"

namespace {

using exchange::Field;
using exchange::Value;

// A CSV file set: the reports in F, their log lines beside it.
std::string LogFileOf(const std::string& path) {
  // The last dot counts as an extension only when it lies after the last slash and not directly
  // behind it. "out/a.csv" gives "out/a-log.csv", while "v1.2/reports" has its dot in the folder
  // name and gives "v1.2/reports-log.csv". Export and import both take the log's name from here,
  // which is how an import finds what an export wrote.
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) {
    return path.substr(0, dot) + "-log" + path.substr(dot);
  }
  return path + "-log.csv";
}

// The number of the report a log line names: "mm-dd-yyyy hh:mm:ss  PR 0042 was ...".
constexpr std::size_t kNumberAt = 24;
// The stamp fills offsets 0 to 18 and "  PR " offsets 19 to 23, so the digits start at 24. A
// result of 0 means the line names no report; a number above kMaxReports is treated the same way,
// and testing after each digit ends a long run of digits early.
int NumberOfLogLine(const std::string& line) {
  if (line.size() < kNumberAt + 1 || line.compare(19, 5, "  PR ") != 0) return 0;
  int number = 0;
  for (std::size_t i = kNumberAt; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    number = number * 10 + (line[i] - '0');
    if (number > kMaxReports) return 0;
  }
  return number;
}

// The transaction log's lines of every report, oldest first.
std::map<int, std::vector<std::string>> LogLinesByReport() {
  std::vector<std::string> lines;
  std::string cause;
  const std::string path = TransactionLogPath();
  // A project without a log file is no failure: the map stays empty and its reports export with
  // empty logs. A log that exists but can't be read is reported.
  if (!fs::ReadEndedLines(path, lines, &cause) && fs::KindOf(path) != fs::PathKind::Missing) {
    script::Fail("Can't open file " + path + ": " + cause);
  }
  std::map<int, std::vector<std::string>> byReport;
  for (std::string& line : lines) {
    // The number is taken before the line is moved from. Lines without a report number are
    // dropped, and the order within each report stays that of the file.
    if (const int number = NumberOfLogLine(line)) byReport[number].push_back(std::move(line));
  }
  return byReport;
}

void WriteOut(const std::optional<std::string>& path, const std::string& content) {
  if (!path) {
    std::cout << content;
    return;
  }
  std::string cause;
  if (!fs::WriteWholeFile(*path, content, &cause))
    script::Fail("Can't write " + *path + ": " + cause);
}

// Reading: the input's rows as fields by name, each with its line.
struct Row {
  // Where the row stands in its input, kept so that a fault found long after parsing can still
  // point at it.
  int line = 0;
  std::map<std::string, Value> fields;
};

struct Input {
  std::string name;  // the file, or "standard input"
  std::string text;
};

Input ReadInput(const std::optional<std::string>& path) {
  Input in;
  if (path) {
    in.name = *path;
    std::string cause;
    if (!fs::ReadWholeFile(*path, in.text, &cause))
      script::Fail("Can't open file " + *path + ": " + cause);
  } else {
    in.name = "standard input";
    // Takes everything left on the stream. The caller must have signed on by then, since the
    // password comes first on the same stream.
    in.text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  return in;
}

[[noreturn]] void BadFormat(const std::string& where, int line, const std::string& what) {
  script::BadUsage(where + ", line " + std::to_string(line) + ": " + what);
}

std::vector<Row> JsonRows(const Input& in) {
  std::vector<Row> rows;
  int line = 0;
  for (std::size_t start = 0; start < in.text.size();) {
    std::size_t end = in.text.find('\n', start);
    if (end == std::string::npos) end = in.text.size();
    const std::string_view text(in.text.data() + start, end - start);
    // When the last line has no line feed, end is the text's size and this step goes past it,
    // which ends the loop. A final line feed adds no extra row.
    start = end + 1;
    ++line;
    if (text::Trim(text).empty() || text == "\r") continue;
    std::vector<Field> fields;
    std::string what;
    if (!exchange::ParseJsonObject(text, fields, what)) BadFormat(in.name, line, what);
    Row row{line, {}};
    for (Field& f : fields) row.fields[f.name] = std::move(f.value);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<exchange::CsvLine> CsvRecords(const Input& in) {
  std::vector<exchange::CsvLine> records;
  exchange::Fault fault;
  if (!exchange::ParseCsv(in.text, records, fault)) BadFormat(in.name, fault.line, fault.what);
  return records;
}

// The CSV's rows by its header's names; the log's lines joined to the
// reports by their number.
std::vector<Row> CsvRows(const Input& in, const std::optional<Input>& log) {
  // The first record names the columns and each later one must have as many fields. The result is
  // the same shape JsonRows gives, so ReportOf needn't know which format was read.
  const std::vector<exchange::CsvLine> records = CsvRecords(in);
  std::vector<Row> rows;
  if (records.empty()) return rows;
  const std::vector<std::string>& header = records.front().fields;
  std::map<std::string, Row*> byNumber;
  rows.reserve(records.size() - 1);
  for (std::size_t i = 1; i < records.size(); ++i) {
    const exchange::CsvLine& r = records[i];
    if (r.fields.size() == 1 && r.fields[0].empty()) continue;  // an empty line
    if (r.fields.size() != header.size()) {
      BadFormat(in.name, r.line,
                std::to_string(r.fields.size()) + " fields, the header has " +
                    std::to_string(header.size()));
    }
    Row row{r.line, {}};
    for (std::size_t k = 0; k < header.size(); ++k) {
      // CSV has no types, so numbers, dates and flags arrive as Text too. RowReader's Whole
      // accepts Text besides Number for this reason.
      row.fields[header[k]] = {Value::Kind::Text, r.fields[k], {}};
    }
    rows.push_back(std::move(row));
  }
  // This is a second pass because byNumber points into rows: the vector must have its final size
  // before any address is taken. Numbers are compared as trimmed text, so "7" and "0007" are
  // different keys, and of two rows with the same number the later one receives the log lines.
  for (Row& row : rows) {
    const auto number = row.fields.find("number");
    if (number != row.fields.end()) byNumber[text::Trim(number->second.text)] = &row;
  }
  if (!log) return rows;
  const std::vector<exchange::CsvLine> lines = CsvRecords(*log);
  // Record 0 is the log's header and is passed over without looking at its names.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const exchange::CsvLine& l = lines[i];
    if (l.fields.size() == 1 && l.fields[0].empty()) continue;
    if (l.fields.size() != 2)
      BadFormat(log->name, l.line, "a log row has two fields, number and line");
    const auto it = byNumber.find(text::Trim(l.fields[0]));
    if (it == byNumber.end()) {
      script::Refuse(log->name + ", line " + std::to_string(l.line) + ": number: no report " +
                     l.fields[0] + " in " + in.name);
    }
    // The first line for a report creates the entry, or turns a "log" column of the row into a
    // list, which is the kind ReportOf requires. A report without lines normally gets no entry and
    // so a default origination.
    Value& v = it->second->fields["log"];
    v.kind = Value::Kind::List;
    v.items.push_back(l.fields[1]);
  }
  return rows;
}

// The checks of one row, as the data form checks a report: a fault names the
// row's line and the field.
class RowReader {
 public:
  RowReader(const std::string& input, const Row& row) : input_(input), row_(row) {}

  [[noreturn]] void Bad(const std::string& field, const std::string& what) const {
    script::Refuse(input_ + ", line " + std::to_string(row_.line) + ": " + field + ": " + what);
  }

  // Treats a field that is absent, of kind None or an empty text alike, as not given. The other
  // readers start here, so each decides its own default on nullptr.
  const Value* Get(const std::string& name) const {
    const auto it = row_.fields.find(name);
    if (it == row_.fields.end() || it->second.kind == Value::Kind::None) return nullptr;
    if (it->second.kind == Value::Kind::Text && it->second.text.empty()) return nullptr;
    return &it->second;
  }

  std::string Text(const std::string& name) const {
    const Value* v = Get(name);
    if (!v) return "";
    if (v->kind != Value::Kind::Text) Bad(name, "not a text");
    if (!text::IsValidUtf8(v->text)) Bad(name, "not UTF-8");
    return v->text;
  }

  // A one-line column, at most width characters.
  std::string Column(const std::string& name, int width) const {
    const std::string value = text::TrimRight(Text(name));
    // Trailing blanks are already gone, so they count neither as content nor towards the width.
    // The cast matters: where char is signed, the bytes of a non-ASCII UTF-8 character are
    // negative and would otherwise pass for control characters.
    for (const char c : value) {
      if (static_cast<unsigned char>(c) < 0x20)
        Bad(name, "holds a line break or a control character");
    }
    if (text::Length(value) > width) {
      Bad(name, "longer than " + std::to_string(width) + " characters");
    }
    return value;
  }

  // An absent field gives 0 without the range test, even when low is above 0. A caller that needs
  // another default has to ask Get first, as ReportOf does for the priority.
  long Whole(const std::string& name, long low, long high, const std::string& what) const {
    const Value* v = Get(name);
    if (!v) return 0;
    const std::string digits = text::Trim(v->text);
    if (v->kind != Value::Kind::Number && v->kind != Value::Kind::Text) Bad(name, what);
    std::size_t used = 0;
    long n = 0;
    try {
      n = std::stol(digits, &used);
    } catch (const std::exception&) {
      Bad(name, what);
    }
    // std::stol stops at the first character it can't use, so the whole text must have been
    // consumed: "3.5" yields n = 3 with used = 1 of 3 characters and is refused. Text that doesn't
    // start as a number, or overflows a long, throws and is refused above.
    if (used != digits.size() || n < low || n > high) Bad(name, what);
    return n;
  }

  bool Flag(const std::string& name) const {
    const Value* v = Get(name);
    if (!v) return false;
    const std::string word = text::Lower(text::Trim(v->text));
    if (word == "true" || word == "yes" || word == "1") return true;
    if (word == "false" || word == "no" || word == "0") return false;
    Bad(name, v->text + " is not true or false");
  }

  // "YYYY-MM-DD", or the data form's dd-mmm-yy; 0 when absent.
  DayNumber Date(const std::string& name) const {
    const Value* v = Get(name);
    if (!v) return 0;
    DayNumber day = 0;
    const std::string t = text::Trim(v->text);
    // The ISO form is tried first and the data form's second. Since 0 stands for no date, ReportOf
    // can replace it with today or leave the step undated.
    if (exchange::ParseIsoDate(t, day) || ParseDate(t, day)) return day;
    Bad(name, v->text + " is not a date (YYYY-MM-DD or dd-mmm-yy)");
  }

  // An entry of one of the project's lists, as the pick list holds it.
  std::string Entry(const std::string& name, const ui::Control& list, const char* missing) const {
    const std::string value = Column(name, 1000);
    if (value.empty()) {
      if (list.ListCount() == 0) Bad(name, missing);
      return list.List(0);  // the entry an empty field's pick list offers first
    }
    for (int i = 0; i < list.ListCount(); ++i) {
      // Returns the list's own spelling and not the row's, so the stored value is exactly an entry
      // of the list even if CollateEqual accepts a different writing of it.
      if (text::CollateEqual(list.List(i), value)) return list.List(i);
    }
    Bad(name, value + " is not an entry of the project's list");
  }

 private:
  const std::string& input_;
  const Row& row_;
};

// The names a row may hold: the exchange's fields and the log.
const std::set<std::string>& KnownNames() {
  // Built once, from the fields of a blank record, so a field added to exchange::FieldsOf is
  // accepted on import without a change here. "log" is added by hand because ExportCommand appends
  // it outside FieldsOf.
  static const std::set<std::string> names = [] {
    std::set<std::string> n{"log"};
    const ReportTextSet texts;
    for (const Field& f : exchange::FieldsOf(PrRecord{}, &texts)) n.insert(f.name);
    return n;
  }();
  return names;
}

// Line ends as the texts keep them: CR LF.
std::string StoredText(const std::string& given) {
  std::string out;
  out.reserve(given.size());
  for (std::size_t i = 0; i < given.size(); ++i) {
    // Adds a CR only where the line feed lacks one: "a\nb" becomes "a\r\nb", and "a\r\nb" stays as
    // it is. Texts that were exported with CR LF therefore don't gain a second CR.
    if (given[i] == '\n' && (i == 0 || given[i - 1] != '\r')) out += '\r';
    out += given[i];
  }
  return out;
}

// "mm-dd-yyyy hh:mm:ss  PR 0042 was assigned by NAME." as its step.
std::optional<LoggedStep> StepOf(const std::string& line) {
  int month, day, year, hour, minute, second, consumed = 0;
  // The report number is matched but not stored, and neither it nor %n counts towards the six
  // conversions. Six alone would also be reached by a line that breaks off after the time, so
  // consumed, still 0 unless "was " was matched, proves the rest of the form.
  if (std::sscanf(line.c_str(), "%2d-%2d-%4d %2d:%2d:%2d  PR %*d was %n", &month, &day, &year,
                  &hour, &minute, &second, &consumed) != 6 ||
      consumed == 0 || line.size() < 19 || !line.ends_with(".")) {
    return std::nullopt;
  }
  const std::string rest = line.substr(static_cast<std::size_t>(consumed));
  const std::size_t by = rest.find(" by ");
  if (by == std::string::npos) return std::nullopt;
  const std::string verb = rest.substr(0, by);
  // Compares with the words LogVerb gives for the actions. The loop relies on the codes running
  // from 1 to Action::Modify; an action numbered after Modify would not be recognised.
  for (int code = 1; code <= static_cast<int>(Action::Modify); ++code) {
    const Action action = static_cast<Action>(code);
    if (verb != LogVerb(action)) continue;
    LoggedStep step;
    step.action = action;
    // Drops the 4 characters of " by " and the final full stop. For "assigned by ANN." by is 8 and
    // the size 16, so 16 - 8 - 5 = 3 characters are taken from offset 12: "ANN".
    step.user = rest.substr(by + 4, rest.size() - by - 5);
    step.at = {year, month, day, hour, minute, second};
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
      return std::nullopt;
    }
    return step;
  }
  return std::nullopt;
}

// Turns one row into a report ready for WriteNewReports, stopping at the first fault. It writes
// nothing itself, and the row's own "number" is not carried over, because the project numbers the
// new reports.
NewReport ReportOf(const std::string& input, const Row& row, DayNumber today) {
  const RowReader r(input, row);
  // Unknown names are refused before any value is read, so a misspelt column stops the import
  // instead of silently losing its data.
  for (const auto& [name, value] : row.fields) {
    if (!KnownNames().contains(name)) r.Bad(name, "no such field (see docs/scripting.md)");
  }
  NewReport n;
  PrRecord& p = n.record;
  const ProbRptForm& form = frmProbRpt;
  const std::string title = r.Column("title", kTitleWidth);
  if (title.empty()) r.Bad("title", entry::kTitle);
  p.Title = text::PadRight(title, kTitleWidth);
  const std::string status = r.Column("status", kNameWidth);
  // A missing status means New. A given one is turned into a code and the code's name compared
  // back with it, so that a full state name is needed whatever StatusCode makes of other words.
  p.Status = status.empty() ? kNew : StatusCode(status);
  if (!status.empty() &&
      (p.Status == kNoStatus || !text::CollateEqual(StatusName(p.Status), status))) {
    r.Bad("status", status +
                        " is not a state (New, Assigned, Investigated, Resolved, Verified, "
                        "Failed, Postponed, Closed)");
  }
  // A priority is a position in the project's list, counted from 1. With four entries 1 to 4 pass
  // and 5 is refused; an absent one becomes 1. An empty list leaves no valid value, so it is
  // refused first.
  const int priorities = form.lstPriority.ListCount();
  if (priorities == 0) r.Bad("priority", entry::kPriority);
  p.Priority = static_cast<std::int16_t>(
      r.Get("priority")
          ? r.Whole("priority", 1, priorities,
                    "not a priority of the project (1 to " + std::to_string(priorities) + ")")
          : 1);
  p.PType = text::PadRight(r.Entry("type", form.lstProbType, entry::kProblemType), kTypeWidth);
  p.Detect = text::PadRight(r.Entry("detection", form.lstDetect, entry::kDetection), kDetectWidth);
  p.Notify = r.Flag("notify_customer") ? 1 : 0;
  p.Attachment = r.Flag("attachment") ? 1 : 0;
  std::string originator = r.Column("originator", kNameWidth);
  // The name is kept without padding, since it also serves below as the user of the default
  // origination; only the record's column is padded.
  if (originator.empty()) originator = text::TrimRight(CurrentUser);
  p.Originator = text::PadRight(originator, kNameWidth);
  p.Investigator = text::PadRight(r.Column("investigator", kNameWidth), kNameWidth);
  p.Resolver = text::PadRight(r.Column("resolver", kNameWidth), kNameWidth);
  p.Verifier = text::PadRight(r.Column("verifier", kNameWidth), kNameWidth);
  p.Closer = text::PadRight(r.Column("closer", kNameWidth), kNameWidth);
  p.ODate = r.Date("originated");
  if (p.ODate == 0) p.ODate = today;
  p.IDate = r.Date("investigated");
  p.RDate = r.Date("resolved");
  p.VDate = r.Date("verified");
  p.CDate = r.Date("closed");
  // The dates of origination and of the last change fall back to today. The four between them stay
  // 0 when absent, which leaves those steps undated.
  p.TranDate = r.Date("changed");
  if (p.TranDate == 0) p.TranDate = today;
  // In the order of the form's txtHours, whose refusal each one shares.
  const struct {
    const char* name;
    std::int16_t PrRecord::*member;
  } hours[] = {
      {"est_hours_investigation", &PrRecord::Est_IHours},
      {"est_hours_resolution", &PrRecord::Est_RHours},
      {"est_hours_verification", &PrRecord::Est_VHours},
      {"act_hours_investigation", &PrRecord::Act_IHours},
      {"act_hours_resolution", &PrRecord::Act_RHours},
      {"act_hours_verification", &PrRecord::Act_VHours},
  };
  // The index picks both the record's member and its refusal text, so the table's order must not
  // change on its own. The limits are those of the 16-bit member, which keeps the cast from
  // altering a value; absent hours become 0.
  for (std::size_t i = 0; i < std::size(hours); ++i) {
    p.*hours[i].member =
        static_cast<std::int16_t>(r.Whole(hours[i].name, INT16_MIN, INT16_MAX, HoursOutOfRange(i)));
  }
  n.texts.Description = StoredText(r.Text("description"));
  n.texts.Investigation = StoredText(r.Text("investigation"));
  n.texts.Resolution = StoredText(r.Text("resolution"));
  n.texts.Verification = StoredText(r.Text("verification"));
  // The report is logged as originated at its originated date: the time of
  // day and the user from its origination's line when it has one.
  LoggedStep origination;
  // This default stands when the log holds no origination: the report's originator at the
  // originated date.
  origination.user = originator;
  origination.at = MomentOf(p.ODate, 0);
  bool originated = false;
  if (const Value* log = r.Get("log")) {
    if (log->kind != Value::Kind::List) r.Bad("log", "not a list of log lines");
    for (const std::string& line : log->items) {
      const std::optional<LoggedStep> step = StepOf(line);
      if (!step) r.Bad("log", "not a transaction log line: " + text::Shown(line, 80));
      // Only the first origination found is merged. Its user and time of day are taken but its
      // date is not: with an originated date of 5 March and a line of 7 March 09:15:00, the step
      // is logged on 5 March at 09:15:00. It goes to the front wherever it stood; a later
      // origination is appended like other steps.
      if (step->action == Action::Originate && !originated) {
        originated = true;
        origination.user = step->user;  // as the line has it, trailing blanks too
        origination.at.hour = step->at.hour;
        origination.at.minute = step->at.minute;
        origination.at.second = step->at.second;
        n.log.insert(n.log.begin(), origination);
        continue;
      }
      n.log.push_back(*step);
    }
  }
  // Together with the insertion above, this makes every imported log start with an origination,
  // even when the row has no log.
  if (!originated) n.log.insert(n.log.begin(), origination);
  return n;
}

struct ExchangeOptions {
  std::string format;
  std::optional<std::string> file;
};

// Shared by both commands, which differ in the name of their file option. The format falls back to
// json, and the file stays empty when not given, which means the standard stream.
ExchangeOptions Parse(const std::vector<std::string>& args, const char* name, const char* file) {
  const script::Arguments a(args, {{"format", true}, {file, true}});
  if (!a.Operands().empty()) {
    script::BadUsage(std::string(name) + " takes no operand (see fixwell help " + name + ")");
  }
  return {script::OneOf("format", a.Value("format").value_or("json"), {"json", "csv"}),
          a.Value(file)};
}

}  // namespace

int ExportCommand(const std::vector<std::string>& args, script::Context& context) {
  const ExchangeOptions o = Parse(args, "export", "output");
  // Checked before the sign-on, so the user isn't asked for a password for a call that can't
  // succeed. The log needs a name derived from the first file's.
  if (o.format == "csv" && !o.file) {
    script::BadUsage("export --format csv writes two files: name the first with --output F");
  }
  context.signOn(context);
  std::map<int, std::vector<std::string>> log = LogLinesByReport();
  std::string reports, lines;
  bool first = true;
  // Sets the order of the export. An import numbers reports in the order it reads them, so they
  // keep their sequence even though their numbers may change.
  ReportTable->SetIndex("IdxNumber");
  for (ReportTable->MoveFirst(); !ReportTable->AtEOF(); ReportTable->MoveNext()) {
    ReadCurrentReport();
    ReadReportTexts();
    std::vector<Field> fields = exchange::FieldsOf(ProblemRecord, &ReportTexts);
    // The lookup adds an empty list for a report without log lines, so in JSON "log" is present
    // for each report, if need be as an empty list.
    std::vector<std::string>& own = log[ProblemRecord.Number];
    if (o.format == "json") {
      fields.push_back({"log", {Value::Kind::List, "", own}});
      reports += exchange::JsonObject(fields) + "\n";
      continue;
    }
    if (first) reports += exchange::CsvHeader(fields);
    first = false;
    reports += exchange::CsvRow(fields);
    for (const std::string& line : own) {
      lines += exchange::CsvRecord({std::to_string(ProblemRecord.Number), line});
    }
  }
  // Output is gathered in memory until here, so a read that failed during the loop leaves no
  // partial export behind.
  if (context.fileFailed) return script::kFailure;  // a text file that could not be read was told
  // The header normally comes from the first report. A project without reports still gets one,
  // from a blank record, so the file remains a readable CSV.
  if (o.format == "csv" && first) {
    const ReportTextSet none;
    reports = exchange::CsvHeader(exchange::FieldsOf(PrRecord{}, &none));
  }
  WriteOut(o.file, reports);
  if (o.format == "csv")
    WriteOut(LogFileOf(*o.file), exchange::CsvRecord({"number", "line"}) + lines);
  return script::kDone;
}

int ImportCommand(const std::vector<std::string>& args, script::Context& context) {
  const ExchangeOptions o = Parse(args, "import", "input");
  // A file is read and its form checked before the sign-on: a file that is
  // not the format is bad usage, found before any password is read. Standard
  // input gives the password first, then the reports.
  const auto read = [&] {
    const Input in = ReadInput(o.file);
    std::optional<Input> logInput;
    // A log beside the file is optional, as another tracker's CSV has none. CSV from standard
    // input has no file name to derive one from, so its reports come without a separate log.
    if (o.format == "csv" && o.file && fs::KindOf(LogFileOf(*o.file)) != fs::PathKind::Missing) {
      logInput = ReadInput(LogFileOf(*o.file));
    }
    return std::pair{in.name, o.format == "json" ? JsonRows(in) : CsvRows(in, logInput)};
  };
  std::pair<std::string, std::vector<Row>> input;
  if (o.file) input = read();
  context.signOn(context);
  if (!o.file) input = read();
  const auto& [name, rows] = input;
  // Tested after the sign-on, and before any row is checked against the project's lists.
  if (!WritesAllowed() || !HasPrivilegeFor(Action::Originate)) return script::kRefused;
  DayNumber today = 0;
  ParseDate(TodayText(), today);
  std::vector<NewReport> reports;
  reports.reserve(rows.size());
  // Every row is converted before anything is written, so a fault in the last row leaves the
  // project unchanged.
  for (const Row& row : rows) reports.push_back(ReportOf(name, row, today));
  if (!WriteNewReports(reports)) return context.fileFailed ? script::kFailure : script::kRefused;
  // The numbers shown are those the records hold after WriteNewReports. An input without rows
  // prints nothing and still ends as done; front and back would be undefined on an empty vector.
  if (!reports.empty()) {
    std::cout << "imported " << reports.size() << (reports.size() == 1 ? " report, " : " reports, ")
              << NumberText(reports.front().record.Number) << " to "
              << NumberText(reports.back().record.Number) << "\n";
  }
  return script::kDone;
}
