// RPTSUBS1: the problem report printout. A report prints as a header block of
// 22 lines, each field in its fixed columns (the title from column 12, the
// number in 72 to 75, estimated hours in 44 to 47, actual hours in 52 to 55,
// dates in 60 to 68), then its four texts under their headings, and a form
// feed. Text fields print at their stored width, taken from the record's
// column binding; hours print as the report's row stores them, whole when
// wider than their columns. The headings of the later texts start a new page
// when the current one has fewer than seven lines left of its 60.
//
// Columns count cells, so that wide characters (two cells each) keep the
// fields after them in place: a text field is cut or padded to its width in
// cells, and the texts wrap by cells.
//
// Texts wrap word by word with two mends, both deliberate: a word too long
// for any line that begins a line is written there, where the plain rule
// first printed an empty line before it; and a wrapped word of one character
// keeps its one indent and ends its line, where the plain rule indented it
// twice and ran the last line of a text into the next heading.
#include "reports/rptsubs1.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <variant>

#include "platform/forms.h"
#include "platform/printout.h"
#include "platform/tablestore.h"
#include "platform/text.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "records/util.h"
#include "screens/pr.h"

namespace {

constexpr int kPageLines = 60;
constexpr int kLastHeadingLine = 53;  // a heading below this line starts a new page
constexpr int kWrapColumn = 76;
constexpr int kHeaderLines = 21;  // lines before the Description's first, as counted

using printout::PrintLine;

std::string Blanks(int count) {
  return std::string(static_cast<std::size_t>(count > 0 ? count : 0), ' ');
}

// The width of a text column of PR_Data.
constexpr int WidthOf(std::string PrRecord::*member) {
  for (const store::Field<PrRecord>& f : kPrColumns) {
    if (std::holds_alternative<std::string PrRecord::*>(f.member) &&
        std::get<std::string PrRecord::*>(f.member) == member) {
      return f.width;
    }
  }
  return 0;
}

// A text field of the report as stored, blank-padded (or cut) to its
// column's width in cells.
std::string Stored(std::string PrRecord::*member) {
  return text::PadToCells(ProblemRecord.*member, WidthOf(member));
}

// The position of a number column of PR_Data.
constexpr std::size_t IndexOf(std::int16_t PrRecord::*member) {
  for (std::size_t i = 0; i < kPrColumns.size(); ++i) {
    const auto& m = kPrColumns[i].member;
    if (std::holds_alternative<std::int16_t PrRecord::*>(m) &&
        std::get<std::int16_t PrRecord::*>(m) == member) {
      return i;
    }
  }
  return kPrColumns.size();
}

// The current row of the report table when it is the report printed: every
// caller has just read it into ProblemRecord. nullptr otherwise.
const store::Row* PrintedRow() {
  if (!ReportTable || ReportTable->AtBOF() || ReportTable->AtEOF()) return nullptr;
  const store::Row& row = ReportTable->Read();
  return row.Int(IndexOf(&PrRecord::Number)) == ProblemRecord.Number ? &row : nullptr;
}

// Hours as the row stores them: the record holds 16 bits, and another tool
// may have stored more.
std::string StoredHoursText(const store::Row* row, std::int16_t PrRecord::*member) {
  const std::int64_t hours = row ? row->Int(IndexOf(member)) : ProblemRecord.*member;
  return text::PadLeft(std::to_string(hours), 4);
}

// The priority list's entry of a priority, counted from 1; empty for a
// priority the list does not hold.
std::string PriorityEntry(int priority) {
  const ui::Control& list = frmProbRpt.lstPriority;
  return priority >= 1 && priority <= list.ListCount() ? list.List(priority - 1) : "";
}

std::string CheckMark(std::int16_t value) {
  return value != 0 ? "[X]" : "[ ]";
}

// A line of the hours table: the person, the estimated and actual hours and
// the completion date.
void PrintWorkLine(const char* label, std::string PrRecord::*person,
                   std::int16_t PrRecord::*estimated, std::int16_t PrRecord::*actual, double done,
                   const store::Row* row) {
  PrintLine(label + Stored(person) + "   " + StoredHoursText(row, estimated) + "    " +
            StoredHoursText(row, actual) + "    " + DateText(done));
}

void PrintHeader() {
  const PrRecord& r = ProblemRecord;
  PrintLine(Blanks(33) + "PROBLEM REPORT");
  PrintLine();
  PrintLine();
  PrintLine("Project:   Title:" + Blanks(53) + "Number:");
  PrintLine(CurrentProject + Blanks(11 - text::CellCount(CurrentProject)) +
            Stored(&PrRecord::Title) + "    " + NumberText(r.Number));
  PrintLine();
  PrintLine("Originator: " + Stored(&PrRecord::Originator) + "   " + DateText(r.ODate) + Blanks(8) +
            "Status: " + StatusName(r.Status));
  PrintLine();
  PrintLine("        Priority: " + PriorityEntry(r.Priority));
  PrintLine("    Problem Type: " + Stored(&PrRecord::PType) + Blanks(7) + CheckMark(r.Notify) +
            " Notify Customer");
  PrintLine("Detection Method: " + Stored(&PrRecord::Detect) + Blanks(7) + CheckMark(r.Attachment) +
            " Attachment");
  PrintLine();
  PrintLine(Blanks(43) + "Est.    Act.   Completion");
  PrintLine(Blanks(43) + "Hours   Hours     Date");
  const store::Row* row = PrintedRow();
  PrintWorkLine("Investigation: ", &PrRecord::Investigator, &PrRecord::Est_IHours,
                &PrRecord::Act_IHours, r.IDate, row);
  PrintWorkLine("   Resolution: ", &PrRecord::Resolver, &PrRecord::Est_RHours,
                &PrRecord::Act_RHours, r.RDate, row);
  PrintWorkLine(" Verification: ", &PrRecord::Verifier, &PrRecord::Est_VHours,
                &PrRecord::Act_VHours, r.VDate, row);
  PrintLine("    Closed by: " + Stored(&PrRecord::Closer) + Blanks(19) + DateText(r.CDate));
  PrintLine();
  PrintLine();
  PrintLine("PROBLEM DESCRIPTION");
  PrintLine();
}

void PrintTexts() {
  int lines = kHeaderLines;
  PrintWrappedText(ReportTexts.Description, lines);
  const std::array<std::pair<const char*, const std::string*>, 3> later{{
      {"PROBLEM INVESTIGATION", &ReportTexts.Investigation},
      {"PROBLEM RESOLUTION", &ReportTexts.Resolution},
      {"PROBLEM VERIFICATION", &ReportTexts.Verification},
  }};
  for (const auto& [heading, body] : later) {
    if (lines % kPageLines > kLastHeadingLine) {
      PrintLine("\f" + std::string(heading));
      lines = 2;
    } else {
      PrintLine();
      PrintLine();
      PrintLine(heading);
      lines += 4;
    }
    PrintLine();
    PrintWrappedText(*body, lines);
  }
  printout::NewPage();
}

// The cells of a word; most are plain ASCII, counted by their bytes.
int CellsOf(std::string_view word) {
  for (const char c : word) {
    if (static_cast<unsigned char>(c) >= 0x80) return text::CellCount(word);
  }
  return static_cast<int>(word.size());
}

// Text of one byte per character and no line break, whose bytes are its
// columns.
bool IsPlain(std::string_view s) {
  unsigned char any = 0;
  for (const char c : s) any |= static_cast<unsigned char>(c);
  return any < 0x80 && s.find('\r') == std::string_view::npos;
}

// The length of the longest start of a window that ends where a word ends
// (a blank follows it), 0 when no word ends inside it. The window is one
// byte longer than the room, so its last byte only tells what follows.
std::size_t LastWordEnd(std::string_view window) {
  for (std::size_t i = window.size() - 1; i > 0; --i) {
    if (window[i] == ' ' && window[i - 1] != ' ') return i;
  }
  return 0;
}

void ShowPrintError(const printout::Error& e) {
  ShowFileError("Can't print to ", ShownDestination(), e.cause, ui::Buttons::Ok, "");
}

}  // namespace

// Walking a view keeps a long text's cost in proportion to its length (each
// NextWord moves the rest of its text forward).
void NextWordIn(std::string_view text, std::size_t& pos, int& blanks, std::string_view& word) {
  const std::size_t start = std::min(text.find_first_not_of(' ', pos), text.size());
  blanks = static_cast<int>(start - pos);
  std::string_view rest = text.substr(start);
  if (rest.starts_with(text::kCrLf)) {
    word = rest.substr(0, 2);
    pos = start + 2;
    return;
  }
  std::size_t end = 0;
  for (; end < rest.size() && rest[end] != ' '; ++end) {
    if (rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n') break;
  }
  word = rest.substr(0, end);
  pos = start + end;
}

std::string ShownDestination() {
  const std::string& name = printout::Destination();
  return name.empty() ? "NULL FILE" : name;
}

void PrintReport() {
  PrintHeader();
  PrintTexts();
}

// Words are counted in cells. The column counts from 1 at the start of
// a line (the indent not counted) and restarts at the length of a wrapped
// word, so a line begun by a wrap may hold one character more. Whether a
// line is open, and whether it holds a word, is kept apart from the column:
// a wrapped word of one character neither gets a second indent nor leaves
// its line unended, and a word too long for any line is written whole where
// it starts a line instead of after an empty one.
//
// Word by word is the rule; two shortcuts give its result for plain text in
// one step each, so a long text costs little more than copying it: the rest
// of a line that fits is taken whole (its blanks before the line break
// dropped, as the break's own blanks), and of a line too long for the room
// left the words up to the last one that fits are taken at once.
void PrintWrappedText(std::string_view text, int& lines) {
  std::size_t at = 0;
  const auto lineEnd = [text](std::size_t from) {
    return std::min(text.find(text::kCrLf, from), text.size());
  };
  std::size_t lineBreak = lineEnd(0);  // where the text's line ends: its CR LF, or the end
  std::string_view word;
  std::string line;  // the line under way, printed whole when it ends
  int column = 1, blanks = 0;
  bool lineOpen = false, wordOnLine = false;
  const auto endLine = [&] {
    PrintLine(line);
    line.clear();
    ++lines;
  };
  while (at < text.size()) {
    if (!lineOpen) {
      line = "  ";
      lineOpen = true;
      wordOnLine = false;
    }
    if (lineBreak < at) lineBreak = lineEnd(at);
    const std::size_t room =
        column < kWrapColumn ? static_cast<std::size_t>(kWrapColumn - column) : 0;
    const std::string_view rest = text.substr(at, lineBreak - at);
    const bool broken = lineBreak < text.size();
    const std::string_view kept = broken ? rest.substr(0, rest.find_last_not_of(' ') + 1) : rest;
    if (kept.size() <= room && IsPlain(rest)) {
      line += kept;
      if (!broken) {
        at = text.size();
        break;
      }
      endLine();
      column = 1;
      lineOpen = false;
      at = lineBreak + text::kCrLf.size();
      continue;
    }
    if (room > 0 && rest.size() > room && IsPlain(rest.substr(0, room + 1))) {
      const std::size_t fits = LastWordEnd(rest.substr(0, room + 1));
      if (fits > 0) {
        line += rest.substr(0, fits);
        column += static_cast<int>(fits);
        wordOnLine = true;
        at += fits;
      }
    }
    NextWordIn(text, at, blanks, word);
    if (word == text::kCrLf) {
      endLine();
      column = 1;
      lineOpen = false;
      continue;
    }
    const int length = CellsOf(word);
    column += blanks + length;
    if (column > kWrapColumn && wordOnLine) {
      endLine();
      line = "  ";
      column = length;
    } else {
      line.append(static_cast<std::size_t>(blanks), ' ');
    }
    line += word;
    wordOnLine = wordOnLine || !word.empty();
  }
  if (lineOpen) endLine();
}

bool PrintProblemReport() {
  ui::SetBusy(true);
  ShowStatus("Printing...");
  bool printed = false;
  try {
    PrintReport();
    printout::EndDocument();
    printed = true;
  } catch (const printout::Error& e) {
    ShowPrintError(e);
  }
  ShowStatus("");
  ui::SetBusy(false);
  return printed;
}
