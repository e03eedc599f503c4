/*
 * Turns a problem report into a list of named values, writes such a list as one JSON object or one
 * CSV record, and reads both formats back. Writing starts in FieldsOf, which fixes the names and
 * their order and gives each value a kind and its finished text; the JSON and CSV writers then add
 * only quotes, escapes and separators. Reading through ParseJsonObject and ParseCsv checks syntax
 * alone: names are not compared with a report's, and numbers stay text. A date read from JSON
 * comes back as Kind::Text, and ParseIsoDate turns it into a day number. No state is kept between
 * calls.
 */
#include "records/exchange.h"

#include <cstdio>

#include "platform/text.h"
#include "records/util.h"

namespace exchange {
namespace {

Value Text(const std::string& stored) {
  return {Value::Kind::Text, text::TrimRight(stored)};
}
Value Number(long n) {
  return {Value::Kind::Number, std::to_string(n)};
}
// A date that is not set becomes a value of Kind::None, which JSON writes as null and CSV as an
// empty field.
Value Date(double day) {
  const std::string iso = IsoDate(day);
  return iso.empty() ? Value{} : Value{Value::Kind::Date, iso};
}
Value Flag(int on) {
  return {Value::Kind::Flag, on != 0 ? "true" : "false"};
}

}  // namespace

std::string IsoDate(double day) {
  if (day == 0) return "";
  const fs::Clock at = MomentOf(day, 0);
  char out[16];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", at.year, at.month, at.day);
  return out;
}

// The shape is checked first, then the digits, then the calendar; day is assigned only once all
// three have passed.
bool ParseIsoDate(std::string_view text, double& day) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int parts[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
  for (int i = 0; i < 3; ++i) {
    for (std::size_t k = starts[i]; k < starts[i] + lengths[i]; ++k) {
      if (text[k] < '0' || text[k] > '9') return false;
      parts[i] = parts[i] * 10 + (text[k] - '0');
    }
  }
  // 2023-02-30 becomes the serial of 2 March, which IsoDate writes as 2023-03-02, so the
  // comparison below refuses it. A date whose serial is 0 is refused too, because IsoDate gives an
  // empty string for it.
  const double serial = DateSerial(parts[0], parts[1], parts[2]);
  // DateSerial carries a day past the month's end into the next: only a day
  // that exists comes back as written.
  if (parts[0] == 0 || IsoDate(serial) != text) return false;
  day = serial;
  return true;
}

std::vector<Field> FieldsOf(const PrRecord& r, const ReportTextSet* texts) {
  std::vector<Field> fields{
      {"number", Number(r.Number)},
      {"title", Text(r.Title)},
      {"status", Text(StatusName(r.Status))},
      {"priority", Number(r.Priority)},
      {"type", Text(r.PType)},
      {"detection", Text(r.Detect)},
      {"originator", Text(r.Originator)},
      {"originated", Date(r.ODate)},
      {"investigator", Text(r.Investigator)},
      {"investigated", Date(r.IDate)},
      {"resolver", Text(r.Resolver)},
      {"resolved", Date(r.RDate)},
      {"verifier", Text(r.Verifier)},
      {"verified", Date(r.VDate)},
      {"closer", Text(r.Closer)},
      {"closed", Date(r.CDate)},
      {"changed", Date(r.TranDate)},
      {"notify_customer", Flag(r.Notify)},
      {"attachment", Flag(r.Attachment)},
      {"est_hours_investigation", Number(r.Est_IHours)},
      {"act_hours_investigation", Number(r.Act_IHours)},
      {"est_hours_resolution", Number(r.Est_RHours)},
      {"act_hours_resolution", Number(r.Act_RHours)},
      {"est_hours_verification", Number(r.Est_VHours)},
      {"act_hours_verification", Number(r.Act_VHours)},
  };
  // Without texts the list ends at the hours. The texts go in exactly as held, not through Text(),
  // so blanks at their end are kept.
  if (texts) {
    fields.push_back({"description", {Value::Kind::Text, texts->Description}});
    fields.push_back({"investigation", {Value::Kind::Text, texts->Investigation}});
    fields.push_back({"resolution", {Value::Kind::Text, texts->Resolution}});
    fields.push_back({"verification", {Value::Kind::Text, texts->Verification}});
  }
  return fields;
}

// Runs of characters that need no escape are copied whole: a list of a
// whole project is mostly such runs.
std::string JsonString(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  // Start of the run not yet copied. For a"b the quote at index 1 copies the a and moves this to
  // 2; the append after the loop then copies the b.
  std::size_t plain = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Where char is signed, a UTF-8 byte above 0x7F would be negative and fail the test against
    // 0x20, so the comparison needs the unsigned value.
    const auto u = static_cast<unsigned char>(s[i]);
    if (u >= 0x20 && u != '"' && u != '\\') continue;  // UTF-8 as it is
    out.append(s, plain, i - plain);
    plain = i + 1;
    switch (u) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default: {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
        out += escaped;
      }
    }
  }
  out.append(s, plain, s.size() - plain);
  out += '"';
  return out;
}

// Number and Flag text goes out without quotes, so it must already be a valid JSON token. A Date
// falls to the default and is quoted like a text.
std::string JsonValue(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Number:
    case Value::Kind::Flag:
      return v.text;
    case Value::Kind::None:
      return "null";
    case Value::Kind::List: {
      std::string out = "[";
      for (std::size_t i = 0; i < v.items.size(); ++i)
        out += (i ? "," : "") + JsonString(v.items[i]);
      return out + "]";
    }
    default:
      return JsonString(v.text);
  }
}

std::string JsonObject(const std::vector<Field>& fields) {
  std::string out = "{";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    out += JsonString(fields[i].name);
    out += ':';
    out += JsonValue(fields[i].value);
  }
  out += '}';
  return out;
}

// A field holding a comma, quote, CR or LF is wrapped in quotes and its own quotes doubled: say
// "hi" becomes "say ""hi""". Any other field, an empty one included, goes out unchanged.
std::string CsvField(std::string_view s) {
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(s);
  std::string out = "\"";
  for (const char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string CsvRecord(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) out += (i ? "," : "") + CsvField(fields[i]);
  return out + "\r\n";
}

// The columns match CsvRow's only when both get lists of the same make-up, FieldsOf being called
// with texts for both or for neither.
std::string CsvHeader(const std::vector<Field>& fields) {
  std::vector<std::string> names;
  for (const Field& f : fields) names.push_back(f.name);
  return CsvRecord(names);
}

std::string CsvRow(const std::vector<Field>& fields) {
  std::vector<std::string> values;
  for (const Field& f : fields) values.push_back(f.value.text);
  return CsvRecord(values);
}

namespace {

// A reader of one JSON text; the grammar's subset the exchange writes and
// any other writer of flat objects uses.
class JsonReader {
 public:
  explicit JsonReader(std::string_view s) : s_(s) {}

  // Members are appended as they are read, so a repeated name appears twice and a failure leaves
  // the earlier members in fields. A comma before the closing brace is refused, because a name
  // must follow it.
  bool Object(std::vector<Field>& fields, std::string& what) {
    Blanks();
    if (!Take('{')) return Fault(what, "the line is not a JSON object");
    Blanks();
    if (Take('}')) return End(what);
    for (;;) {
      Field f;
      Blanks();
      if (!String(f.name)) return Fault(what, "a member's name is not a JSON string");
      Blanks();
      if (!Take(':')) return Fault(what, "\":\" missing after \"" + f.name + "\"");
      Blanks();
      if (!Member(f.value))
        return Fault(what, "the value of \"" + f.name +
                               "\" is not a text, number, true, false, null or a list of texts");
      fields.push_back(std::move(f));
      Blanks();
      if (Take('}')) return End(what);
      // The field has been moved into the list by now, so the message takes its name from
      // fields.back().
      if (!Take(','))
        return Fault(what, "\",\" or \"}\" missing after \"" + fields.back().name + "\"");
    }
  }

 private:
  bool Fault(std::string& what, const std::string& text) {
    what = text;
    return false;
  }
  bool End(std::string& what) {
    Blanks();
    return at_ == s_.size() || Fault(what, "the line holds more than one JSON object");
  }
  void Blanks() {
    while (at_ < s_.size() &&
           (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\r' || s_[at_] == '\n'))
      ++at_;
  }
  bool Take(char c) {
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Word(std::string_view w) {
    // substr shortens itself at the end of the text, so a cut-off word simply compares unequal.
    // What follows the word is not looked at here: truex fails later, at the missing comma or
    // brace.
    if (s_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }
  bool Hex4(unsigned& code) {
    if (at_ + 4 > s_.size()) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = s_[at_++];
      code <<= 4;
      if (c >= '0' && c <= '9')
        code |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        code |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        code |= static_cast<unsigned>(c - 'A' + 10);
      else
        return false;
    }
    return true;
  }
  // Appends the decoded characters to out and stops just past the closing quote. A raw control
  // character, an unknown escape or a missing closing quote gives false, with out holding what was
  // read so far.
  bool String(std::string& out) {
    if (!Take('"')) return false;
    while (at_ < s_.size()) {
      const char c = s_[at_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= s_.size()) return false;
      const char e = s_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned code = 0;
          if (!Hex4(code)) return false;
          // A character beyond the first plane comes as two halves.
          if (code >= 0xD800 && code < 0xDC00) {
            unsigned low = 0;
            if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low >= 0xE000) return false;
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code < 0xE000) {
            // A second half with no first half before it is not a character and cannot be encoded.
            return false;
          }
          out += text::Encode(static_cast<char32_t>(code));
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }
  // Collects the run of characters a number may hold and keeps it as written, so 1e3 stays "1e3".
  // An empty run or a lone minus is refused.
  bool Number(std::string& out) {
    const std::size_t start = at_;
    Take('-');
    while (at_ < s_.size() &&
           ((s_[at_] >= '0' && s_[at_] <= '9') || s_[at_] == '.' || s_[at_] == 'e' ||
            s_[at_] == 'E' || s_[at_] == '+' || s_[at_] == '-')) {
      ++at_;
    }
    out = std::string(s_.substr(start, at_ - start));
    return at_ > start && out != "-";
  }
  // The first character picks the kind. List items must be strings, so a list inside a list fails,
  // as does a comma before the closing bracket.
  bool Member(Value& v) {
    if (at_ >= s_.size()) return false;
    const char c = s_[at_];
    if (c == '"') {
      v.kind = Value::Kind::Text;
      return String(v.text);
    }
    if (c == '[') {
      ++at_;
      v.kind = Value::Kind::List;
      Blanks();
      if (Take(']')) return true;
      for (;;) {
        Blanks();
        std::string item;
        if (!String(item)) return false;
        v.items.push_back(std::move(item));
        Blanks();
        if (Take(']')) return true;
        if (!Take(',')) return false;
      }
    }
    for (const char* flag : {"true", "false"}) {
      if (Word(flag)) {
        v.kind = Value::Kind::Flag;
        v.text = flag;
        return true;
      }
    }
    if (Word("null")) {
      v.kind = Value::Kind::None;
      return true;
    }
    // Whatever matched nothing above must be a number; a nested object fails here because its
    // brace is not a number's character.
    v.kind = Value::Kind::Number;
    return Number(v.text);
  }

  // A view, not a copy: the text must outlive the reader.
  std::string_view s_;
  // Index of the next unread byte. It never passes s_.size(), beyond which substr would throw.
  std::size_t at_ = 0;
};

}  // namespace

bool ParseJsonObject(std::string_view line, std::vector<Field>& fields, std::string& what) {
  fields.clear();
  return JsonReader(line).Object(fields, what);
}

// Appends to records without clearing it, and a fault leaves the records completed before it.
// Empty text gives no record, a blank line gives one with a single empty field, and a line break
// at the very end adds none.
bool ParseCsv(std::string_view text, std::vector<CsvLine>& records, Fault& fault) {
  int line = 1;
  std::size_t at = 0;
  while (at < text.size()) {
    CsvLine record{line, {}};
    for (;;) {
      std::string field;
      if (at < text.size() && text[at] == '"') {
        // The line count moves on with each line break inside the quotes, so the opening line is
        // kept for the fault.
        const int opened = line;
        ++at;
        for (;;) {
          if (at >= text.size()) {
            fault = {opened, "", "a quoted field is not closed"};
            return false;
          }
          const char c = text[at++];
          if (c == '"') {
            // The first quote is already consumed: a second one right after it stands for one
            // quote in the field, while anything else means the field has ended.
            if (at < text.size() && text[at] == '"') {
              field += '"';
              ++at;
              continue;
            }
            break;
          }
          if (c == '\n') ++line;
          field += c;
        }
        if (at < text.size() && text[at] != ',' && text[at] != '\r' && text[at] != '\n') {
          fault = {line, "", "text after a closing quote"};
          return false;
        }
      } else {
        // After a comma that ends the text, at equals text.size(); the search finds nothing and an
        // empty last field is added, so "a," gives two fields.
        const std::size_t end = text.find_first_of(",\r\n", at);
        field = std::string(text.substr(at, end == std::string_view::npos ? end : end - at));
        if (field.find('"') != std::string::npos) {
          fault = {line, "", "a quote inside a field that is not quoted"};
          return false;
        }
        at = end == std::string_view::npos ? text.size() : end;
      }
      record.fields.push_back(std::move(field));
      if (at < text.size() && text[at] == ',') {
        ++at;
        continue;
      }
      break;
    }
    // CR and LF are each optional, so CR LF counts as one line end and a lone LF or CR also ends
    // the record.
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
    ++line;
    records.push_back(std::move(record));
  }
  return true;
}

}  // namespace exchange
