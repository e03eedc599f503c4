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
  if (texts) {
    fields.push_back({"description", {Value::Kind::Text, texts->Description}});
    fields.push_back({"investigation", {Value::Kind::Text, texts->Investigation}});
    fields.push_back({"resolution", {Value::Kind::Text, texts->Resolution}});
    fields.push_back({"verification", {Value::Kind::Text, texts->Verification}});
  }
  return fields;
}

std::string JsonString(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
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
      default:
        if (u < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
          out += escaped;
        } else {
          out += c;  // UTF-8 as it is
        }
    }
  }
  return out + "\"";
}

std::string JsonValue(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Number:
    case Value::Kind::Flag:
      return v.text;
    case Value::Kind::None:
      return "null";
    default:
      return JsonString(v.text);
  }
}

std::string JsonObject(const std::vector<Field>& fields) {
  std::string out = "{";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    out += (i ? "," : "") + JsonString(fields[i].name) + ":" + JsonValue(fields[i].value);
  }
  return out + "}";
}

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

}  // namespace exchange
