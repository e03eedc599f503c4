// UTIL: report states, dates and day numbers, hour counts, pick-list and
// field helpers, the word splitter of printed texts and the file copies.
#include "records/util.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

#include "platform/files.h"
#include "platform/forms.h"
#include "platform/tablestore.h"
#include "platform/text.h"

namespace {

constexpr std::array<const char*, 9> kStatusNames = {
    "", "New", "Assigned", "Investigated", "Resolved", "Failed", "Verified", "Postponed", "Closed"};

constexpr std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Day 0 is 30 December 1899, 25569 days before 1 January 1970.
constexpr long long kDayOfUnixEpoch = 25569;

// Days from 1 January 1970 to a proleptic Gregorian date (month 1-12), for
// any year: eras of 400 years repeat exactly.
long long DaysFromCivil(long long year, long long month, long long day) {
  year -= month <= 2 ? 1 : 0;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long yearOfEra = year - era * 400;
  const long long dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

struct Civil {
  int year, month, day;
};

// The inverse of DaysFromCivil.
Civil CivilFromDays(long long days) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long dayOfEra = days - era * 146097;
  const long long yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long shiftedMonth = (5 * dayOfYear + 2) / 153;  // March is 0
  const long long day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  const long long month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsRealDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

std::string DisplayText(int year, int month, int day) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d-%s-%02d", day, kMonthNames[month - 1],
                ((year % 100) + 100) % 100);
  return buffer;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads minDigits to maxDigits decimal digits at s[i] into value.
bool ReadNumber(std::string_view s, std::size_t& i, std::size_t minDigits, std::size_t maxDigits,
                int& value) {
  const std::size_t start = i;
  value = 0;
  while (i < s.size() && i - start < maxDigits && IsDigit(s[i]))
    value = value * 10 + (s[i++] - '0');
  return i - start >= minDigits;
}

bool ReadSeparator(std::string_view s, std::size_t& i) {
  if (i >= s.size() || (s[i] != '-' && s[i] != '/' && s[i] != ' ')) return false;
  ++i;
  return true;
}

// A month's three-letter name in any letter case, as 1-12.
bool ReadMonth(std::string_view s, std::size_t& i, int& month) {
  if (s.size() - i < 3) return false;
  for (std::size_t m = 0; m < kMonthNames.size(); ++m) {
    const std::string_view name = kMonthNames[m];
    if (text::UpperAscii(s[i]) == text::UpperAscii(name[0]) &&
        text::UpperAscii(s[i + 1]) == text::UpperAscii(name[1]) &&
        text::UpperAscii(s[i + 2]) == text::UpperAscii(name[2])) {
      month = static_cast<int>(m) + 1;
      i += 3;
      return true;
    }
  }
  return false;
}

// Runs copy until it succeeds. After each failure the user chooses: Retry
// copies again, Abort and Ignore end the program, since nothing can go on
// without the copy.
void CopyWithRetry(const std::string& source, const std::function<bool(std::string&)>& copy) {
  for (std::string cause; !copy(cause);) {
    if (ShowFileError("Can't access file ", source, cause, ui::Buttons::AbortRetryIgnore) !=
        ui::Answer::Retry) {
      ui::EndProgram(1);
    }
  }
}

ui::Answer AskInMessageBox(const std::string& message, ui::Buttons buttons,
                           const std::string& title) {
  return ui::MsgBox(message, buttons, title);
}

FileErrorHandler& ErrorHandler() {
  static FileErrorHandler handler = AskInMessageBox;
  return handler;
}

}  // namespace

std::string StatusName(int code) {
  return code >= kNew && code <= kClosed ? kStatusNames[static_cast<std::size_t>(code)] : "";
}

PrStatus StatusCode(std::string_view text) {
  if (text.empty()) return kNoStatus;
  for (PrStatus code = kNew; code <= kClosed; ++code) {
    if (text.front() == kStatusNames[static_cast<std::size_t>(code)][0]) return code;
  }
  return kNoStatus;
}

DayNumber DateSerial(int year, int month, int day) {
  // Months past December or before January carry into the year, and days
  // past the month's end into the next, as a calendar reckons them.
  const long long monthsFromYear0 = static_cast<long long>(year) * 12 + (month - 1);
  const long long y = monthsFromYear0 >= 0 ? monthsFromYear0 / 12 : (monthsFromYear0 - 11) / 12;
  const long long m = monthsFromYear0 - y * 12 + 1;
  return static_cast<DayNumber>(DaysFromCivil(y, m, 1) + (day - 1) + kDayOfUnixEpoch);
}

std::string TodayText() {
  const fs::Clock now = fs::Now();
  return DisplayText(now.year, now.month, now.day);
}

std::string TodayLogText() {
  return LogDateText(fs::Now());
}

std::string LogDateText(const fs::Clock& moment) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", moment.month, moment.day, moment.year);
  return buffer;
}

fs::Clock MomentOf(DayNumber day, int secondOfDay) {
  const Civil date = CivilFromDays(static_cast<long long>(std::floor(day)) - kDayOfUnixEpoch);
  return {date.year,       date.month, date.day, secondOfDay / 3600, secondOfDay / 60 % 60,
          secondOfDay % 60};
}

// Besides "dd-mmm-yy" and "dd-mmm-yyyy" this takes a one-digit day, "/" or a
// blank as separators and blanks around the date, since users type dates so;
// the month is always its three-letter name, in any letter case.
bool ParseDate(std::string_view text, DayNumber& out) {
  const std::string s = text::Trim(text);
  std::size_t i = 0;
  int day = 0, month = 0, year = 0;
  if (!ReadNumber(s, i, 1, 2, day) || !ReadSeparator(s, i) || !ReadMonth(s, i, month) ||
      !ReadSeparator(s, i)) {
    return false;
  }
  const std::size_t yearStart = i;
  if (!ReadNumber(s, i, 2, 4, year) || i != s.size()) return false;
  const std::size_t yearDigits = i - yearStart;
  if (yearDigits == 3) return false;
  // The century is chosen before the date is checked, so 29-Feb-00 is the
  // leap day of 2000; moving by a count of days instead would put January
  // and February of 2000 one day late, 1900 having had no 29 February.
  if (yearDigits == 2) year += year >= 80 ? 1900 : 2000;
  if (!IsRealDate(year, month, day)) return false;
  if (year < 1980) year += 100;
  out = DateSerial(year, month, day);
  return true;
}

std::string DateText(DayNumber day) {
  static const DayNumber kFirst = DateSerial(1, 1, 1);
  static const DayNumber kLast = DateSerial(9999, 12, 31);
  if (day == 0 || !std::isfinite(day)) return "";
  // Toward zero: before day 0 the fraction still counts forward from the
  // day's midnight.
  const DayNumber whole = std::trunc(day);
  if (whole < kFirst || whole > kLast) return "";
  const Civil date = CivilFromDays(static_cast<long long>(whole) - kDayOfUnixEpoch);
  return DisplayText(date.year, date.month, date.day);
}

std::string LogDateToDisplay(std::string_view text) {
  const auto part = [text](std::size_t from, std::size_t count) {
    return from < text.size() ? WholeNumberValue(text.substr(from, count)) : 0L;
  };
  const std::size_t yearFrom = text.size() > 4 ? text.size() - 4 : 0;
  const long month = part(0, 2), day = part(3, 2), year = part(yearFrom, 4);
  return DateText(
      DateSerial(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)));
}

double NumberValue(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  const bool negative = text[i] == '-';
  if (text[i] == '-' || text[i] == '+') ++i;
  double value = 0, scale = 0;
  for (; i < text.size(); ++i) {
    if (text[i] == '.' && scale == 0) {
      scale = 1;
    } else if (IsDigit(text[i])) {
      value = value * 10 + (text[i] - '0');
      scale *= 10;
    } else {
      break;
    }
  }
  if (scale > 1) value /= scale;
  return negative ? -value : value;
}

long WholeNumberValue(std::string_view text) {
  const double value = std::nearbyint(NumberValue(text));
  constexpr double kLimit = 2e9;  // far beyond any count the program keeps
  return static_cast<long>(std::clamp(value, -kLimit, kLimit));
}

std::string HoursText(int hours) {
  const std::string digits = std::to_string(hours);
  return digits.size() < 4 ? std::string(4 - digits.size(), ' ') + digits : digits;
}

void ClearList(ui::Control& list) {
  list.Clear();
}

void CopyList(const ui::Control& source, ui::Control& target) {
  if (&source == &target) return;
  ClearList(target);
  for (int i = 0; i < source.ListCount(); ++i) target.AddItem(source.List(i));
}

int FindListItem(const ui::Control& list, std::string_view text) {
  for (int i = 0; i < list.ListCount(); ++i) {
    if (text::CollateEqual(list.List(i), text)) return i;
  }
  return -1;
}

void SelectListItem(ui::Control& list, std::string_view text) {
  list.SetListIndex(FindListItem(list, text));
}

void SyncFieldWithList(ui::Control& field, ui::Control& list) {
  if (list.ListCount() == 0) return;
  if (field.Text().empty()) {
    list.SetListIndex(0);
    field.SetText(list.List(0));
  } else {
    SelectListItem(list, field.Text());
  }
}

void ListKeyNavigate(int keyCode, ui::Control& list) {
  const int count = list.ListCount();
  if (count == 0) return;
  const int current = list.ListIndex();
  if (keyCode == ui::key::Down || keyCode == ui::key::Up) {
    const int step = keyCode == ui::key::Down ? 1 : count - 1;
    list.SetListIndex(((current + step) % count + count) % count);
    return;
  }
  // Key codes are the PC's: letters by their capital code. The codes of the
  // small letters are the function keys and the keypad, which pick nothing.
  const bool letter = keyCode >= 'A' && keyCode <= 'Z';
  const bool digit = keyCode >= '0' && keyCode <= '9';
  if (!letter && !digit && keyCode != ui::key::Space) return;
  const char wanted = static_cast<char>(keyCode);
  for (int step = 1; step <= count; ++step) {
    const int i = ((current < 0 ? -1 : current) + step) % count;
    const std::string& item = list.List(i);
    if (!item.empty() && text::UpperAscii(item.front()) == wanted) {
      list.SetListIndex(i);
      return;
    }
  }
}

std::string JoinList(const ui::Control& list) {
  std::string result;
  for (int i = 0; i < list.ListCount(); ++i) {
    if (i > 0) result += ';';
    result += list.List(i);
  }
  return result;
}

void SplitToList(std::string_view text, ui::Control& list) {
  ClearList(list);
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = std::min(text.find(';', from), text.size());
    list.AddItem(text.substr(from, end - from));
    from = end + 1;
  }
}

void FitToWidth(ui::Control& field) {
  const int width = std::max(field.width, 0);
  if (text::Length(field.Text()) <= width) return;
  const int caret = field.SelStart();
  field.SetText(text::Left(field.Text(), width));
  field.SetSelStart(std::min(caret, width));
}

void WrapCaretAndFit(ui::Control& field) {
  if (field.SelStart() == field.width) field.SetSelStart(0);
  FitToWidth(field);
}

void NextWord(std::string& text, int& blanks, std::string& word) {
  const std::size_t start = std::min(text.find_first_not_of(' '), text.size());
  blanks = static_cast<int>(start);
  text.erase(0, start);
  if (text.starts_with("\r\n")) {
    word = "\r\n";
    text.erase(0, 2);
    return;
  }
  const std::size_t end = std::min({text.find(' '), text.find("\r\n"), text.size()});
  word = text.substr(0, end);
  text.erase(0, end);
}

ui::Answer ShowFileError(std::string_view what, const std::string& path, std::string_view cause,
                         ui::Buttons buttons, std::string_view title) {
  std::string message = std::string(what) + text::Shown(path);
  if (!cause.empty()) message += "\r\n\r\n" + text::Shown(cause);
  return ErrorHandler()(message, buttons, std::string(title));
}

void SetFileErrorHandler(FileErrorHandler handler) {
  ErrorHandler() = handler ? std::move(handler) : AskInMessageBox;
}

void CopyFile(const std::string& source, const std::string& target) {
  CopyWithRetry(source, [&](std::string& cause) { return fs::CopyBytes(source, target, &cause); });
}

void CopyDatabaseFile(const std::string& source, const std::string& target) {
  CopyWithRetry(source, [&](std::string& cause) {
    try {
      store::CopyDatabase(source, target);
      return true;
    } catch (const store::Error& e) {
      cause = e.description;
      return false;
    }
  });
}
