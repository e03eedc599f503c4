#include "list/listing.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "list/pr_list.h"
#include "list/select.h"
#include "platform/files.h"
#include "platform/tablestore.h"
#include "platform/text.h"
#include "records/constant.h"
#include "records/exchange.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "records/util.h"
#include "screens/pr.h"

namespace {

struct Request {
  std::vector<int> statuses;
  std::optional<std::string> assignedTo, originator, priority, type, contains;
  bool needsWork = false, inText = false;
  std::string sortKey = "Number";  // as the dialog's sort list names it
  std::optional<DayNumber> since;
  std::string format = "text";
};

int StatusOf(const std::string& name) {
  std::string names;
  for (int code = kNew; code <= kClosed; ++code) {
    if (text::CollateEqual(name, StatusName(code))) return code;
    names += (code == kNew ? "" : ", ") + StatusName(code);
  }
  script::BadUsage("--status " + name + " is no state: one of " + names);
}

// A person's name as the dialog's field holds it, at most its width.
std::string PersonOf(const std::string& option, const std::string& name) {
  if (text::Length(name) > kNameWidth) {
    script::BadUsage("--" + option + " " + name + " is longer than a name (" +
                     std::to_string(kNameWidth) + " characters)");
  }
  return name;
}

Request Parse(const std::vector<std::string>& args) {
  const script::Arguments a(args, {{"status", true},
                                   {"assigned-to", true},
                                   {"needs-work", false},
                                   {"originator", true},
                                   {"priority-at-least", true},
                                   {"type", true},
                                   {"contains", true},
                                   {"in-text", false},
                                   {"sort", true},
                                   {"since", true},
                                   {"format", true}});
  if (!a.Operands().empty()) {
    script::BadUsage("list takes no operand: " + a.Operands()[0] + " (see fixwell help list)");
  }
  Request r;
  for (const std::string& name : a.Values("status")) r.statuses.push_back(StatusOf(name));
  if (const auto u = a.Value("assigned-to")) r.assignedTo = PersonOf("assigned-to", *u);
  r.needsWork = a.Flag("needs-work");
  if (r.needsWork && !r.assignedTo) script::BadUsage("--needs-work goes with --assigned-to U");
  if (const auto u = a.Value("originator")) r.originator = PersonOf("originator", *u);
  if (const auto p = a.Value("priority-at-least")) {
    int n = 0;
    const auto [end, ec] = std::from_chars(p->data(), p->data() + p->size(), n);
    if (p->empty() || ec != std::errc() || end != p->data() + p->size() || n < 0) {
      script::BadUsage("--priority-at-least " + *p + " is no priority number");
    }
    r.priority = *p;
  }
  r.type = a.Value("type");
  if (r.type && text::Length(*r.type) > kTypeWidth) {
    script::BadUsage("--type " + *r.type + " is longer than a problem type (" +
                     std::to_string(kTypeWidth) + " characters)");
  }
  r.contains = a.Value("contains");
  r.inText = a.Flag("in-text");
  if (r.inText && !r.contains) script::BadUsage("--in-text goes with --contains S");
  const std::string sort = script::OneOf("sort", a.Value("sort").value_or("number"),
                                         {"number", "priority", "status", "date"});
  r.sortKey = static_cast<char>(sort[0] - 'a' + 'A') + sort.substr(1);
  if (const auto s = a.Value("since")) {
    DayNumber day = 0;
    if (!ParseDate(*s, day)) script::BadUsage("--since " + *s + " is no date (DD-MMM-YY)");
    r.since = day;
  }
  r.format = script::OneOf("format", a.Value("format").value_or("text"), {"text", "csv", "json"});
  return r;
}

// The priority as the dialog's pick list offers it ("2 Critical"), or the
// number alone when the project lists none of that number: the dialog reads
// a priority by its leading number either way.
std::string PriorityField(const std::string& number) {
  const ui::Control& list = frmProbRpt.lstPriority;
  for (int i = 0; i < list.ListCount(); ++i) {
    if (NumberValue(list.List(i)) == NumberValue(number)) return list.List(i);
  }
  return number;
}

// The type as the project's list names it; one it does not list is a
// misspelling, not a criterion no report can meet.
std::string TypeField(const std::string& type) {
  const ui::Control& list = frmProbRpt.lstProbType;
  const int i = FindListItem(list, type);
  if (i >= 0) return text::TrimRight(list.List(i));
  std::string types;
  for (int j = 0; j < list.ListCount(); ++j) {
    types += (j ? ", " : "") + text::TrimRight(list.List(j));
  }
  script::BadUsage("--type " + type + " is no problem type of project " + CurrentProject +
                   (types.empty() ? "" : ": one of " + types));
}

// The dialog filled as a user fills it, a box ticked after its field (so a
// person box keeps the name given), then its OK: the list is built anew.
void ApplyToDialog(const Request& r) {
  SelectForm& s = frmSelect;
  s.cmdAll.onClick();  // every box clear, as Select All leaves them
  for (const int code : r.statuses) s.chkStatus[static_cast<std::size_t>(code)].SetValue(1);
  if (r.assignedTo) {
    s.txtAssignedTo.SetText(*r.assignedTo);
    s.chkAssignedTo.SetValue(1);
    s.chkNeedWork.SetValue(r.needsWork ? 1 : 0);
  }
  if (r.originator) {
    s.txtOrigBy.SetText(*r.originator);
    s.chkOrigBy.SetValue(1);
  }
  if (r.priority) {
    s.txtPriority.SetText(PriorityField(*r.priority));
    s.chkPriority.SetValue(1);
  }
  if (r.type) {
    s.txtType.SetText(TypeField(*r.type));
    s.chkType.SetValue(1);
  }
  if (r.contains) {
    s.txtContains.SetText(*r.contains);
    s.chkContains.SetValue(1);
    s.chkInText.SetValue(r.inText ? 1 : 0);
  }
  s.txtSortKey.SetText(r.sortKey);
  s.cmdOk.onClick();
}

// The reports with a log line on the day given or later, read as the
// transaction log report reads its period: a line whose first ten
// characters are no date is of no day.
std::unordered_set<int> ChangedSince(DayNumber since) {
  std::vector<std::string> lines;
  std::string cause;
  const std::string path = TransactionLogPath();
  if (!fs::ReadEndedLines(path, lines, &cause) && fs::KindOf(path) != fs::PathKind::Missing) {
    script::Fail("Can't open file " + path + ": " + cause);
  }
  constexpr std::string_view kMark = "  PR ";
  std::unordered_set<int> numbers;
  for (const std::string& line : lines) {
    if (line.size() < 19 + kMark.size() + 1 || line.compare(19, kMark.size(), kMark) != 0) {
      continue;
    }
    DayNumber day = 0;
    if (!ParseDate(LogDateToDisplay(line.substr(0, 10)), day) || day < since) continue;
    int number = 0;
    const char* from = line.data() + 19 + kMark.size();
    if (std::from_chars(from, line.data() + line.size(), number).ec == std::errc()) {
      numbers.insert(number);
    }
  }
  return numbers;
}

// Standard output in large writes: a whole project is many lines.
class Output {
 public:
  ~Output() { Flush(); }
  void Add(std::string_view s) {
    buffer_ += s;
    if (buffer_.size() >= kChunk) Flush();
  }
  void Flush() {
    if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kChunk = 1 << 16;
  std::string buffer_;
};

}  // namespace

int ListCommand(const std::vector<std::string>& args, script::Context& context) {
  const Request r = Parse(args);
  context.signOn(context);
  ApplyToDialog(r);
  const std::optional<std::unordered_set<int>> changed =
      r.since ? std::optional(ChangedSince(*r.since)) : std::nullopt;
  std::fflush(stdout);
  Output out;
  if (r.format == "csv") out.Add(exchange::CsvHeader(exchange::FieldsOf(PrRecord{})));
  try {
    // The walk of the list's own print: each step leaves its report in
    // ProblemRecord, read whole.
    FirstSelected();
    for (ListPosition i = 0; i < SelectedCount && ReportTable && !ReportTable->AtEOF(); ++i) {
      if (!changed || changed->contains(ProblemRecord.Number)) {
        if (r.format == "text") {
          out.Add(FormatListLine());
          out.Add("\n");
        } else if (r.format == "csv") {
          out.Add(exchange::CsvRow(exchange::FieldsOf(ProblemRecord)));
        } else {
          out.Add(exchange::JsonObject(exchange::FieldsOf(ProblemRecord)));
          out.Add("\n");
        }
      }
      NextSelected();
    }
  } catch (const store::Error& e) {
    out.Flush();
    script::Fail("Can't read file " + e.path + ": " + e.description);
  }
  return script::kDone;
}
