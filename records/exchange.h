// A report as scripts read and write it: its fields under stable names, in
// one order, as JSON and as CSV. The names and their meaning are documented
// in docs/scripting.md; every output (show, list, export) uses this one list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/fxwl.h"

namespace exchange {

// A field's value as written: text, a whole number, a date ("YYYY-MM-DD"),
// a flag, or none (a date not set).
struct Value {
  enum class Kind { Text, Number, Date, Flag, None };
  Kind kind = Kind::None;
  std::string text;  // the text, the number's digits, the date
};

struct Field {
  std::string name;
  Value value;
};

// The report's fields in their order; its four texts after them when given.
std::vector<Field> FieldsOf(const PrRecord& record, const ReportTextSet* texts = nullptr);

// JSON: a string with its escapes, a field's value, one object on one line.
std::string JsonString(std::string_view text);
std::string JsonValue(const Value& value);
std::string JsonObject(const std::vector<Field>& fields);

// CSV (RFC 4180): a field quoted where it must be, a record with CR LF.
std::string CsvField(std::string_view text);
std::string CsvRecord(const std::vector<std::string>& fields);
std::string CsvHeader(const std::vector<Field>& fields);
std::string CsvRow(const std::vector<Field>& fields);

// A day number as "YYYY-MM-DD"; empty for 0 (no date).
std::string IsoDate(double day);

}  // namespace exchange
