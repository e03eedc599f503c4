// A report as scripts read and write it: its fields under stable names, in
// one order, as JSON and as CSV. The names and their meaning are documented
// in docs/scripting.md; every output (show, list, export) uses this one list.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/fxwl.h"

namespace exchange {

// A field's value as written: text, a whole number, a date ("YYYY-MM-DD"),
// a flag, a list of texts (a report's log lines), or none (a date not set).
struct Value {
  enum class Kind { Text, Number, Date, Flag, List, None };
  Value() = default;
  Value(Kind k, std::string t, std::vector<std::string> list = {})
      : kind(k), text(std::move(t)), items(std::move(list)) {}
  Kind kind = Kind::None;
  std::string text;                // the text, the number's digits, the date
  std::vector<std::string> items;  // the list's texts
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
// Reads "YYYY-MM-DD" of a day that exists; false otherwise, day untouched.
bool ParseIsoDate(std::string_view text, double& day);

// Reading. A fault names where it is: the line (counted from 1) and, where
// one is at fault, the field.
struct Fault {
  int line = 0;
  std::string field;
  std::string what;
};

// One JSON object of a line: its members in order, each a string, a number,
// true or false, null, or an array of strings. false, with the fault's what,
// for anything else (a line that is not one object).
bool ParseJsonObject(std::string_view line, std::vector<Field>& fields, std::string& what);

// The records of a CSV text (RFC 4180): fields separated by commas, records
// by CR LF (a lone LF is taken too), a field in double quotes may hold commas,
// line breaks and doubled quotes. Each record with the line it starts on. A
// quote left open, or text after a closing quote, is a fault.
struct CsvLine {
  int line = 0;
  std::vector<std::string> fields;
};
bool ParseCsv(std::string_view text, std::vector<CsvLine>& records, Fault& fault);

}  // namespace exchange
