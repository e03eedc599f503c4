// UTIL: the small routines the whole program shares. The names and letters of
// the report states; the two date formats and day numbers; hour counts; the
// helpers of every pick list and fixed-width field; the word splitter of
// printed texts; the one box in which file failures are shown; and the file
// copies.
//
// This module owns the status names and the date formats: every status text
// the program shows or writes in the status field comes from StatusName.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "records/constant.h"

#include "platform/forms.h"

// The name shown for a state ("New" ... "Closed"); empty for any other code.
std::string StatusName(int code);
// The state whose letter (the name's first character, a capital) starts the
// text, compared exactly; kNoStatus when none does or the text is empty.
PrStatus StatusCode(std::string_view text);

// Days since 30 December 1899 (1 January 1980 is 29221); a fraction is a time
// of day. 0 in a date column means no date.
using DayNumber = double;
inline constexpr DayNumber kEarliestDay = 29221;  // 01-Jan-1980

// The day number of a calendar date (proleptic Gregorian), whatever the year;
// no check that the date exists.
DayNumber DateSerial(int year, int month, int day);

// Today, from the binding's clock, as "dd-mmm-yy" and as "mm-dd-yyyy" (the
// form the transaction log writes).
std::string TodayText();
std::string TodayLogText();
// A moment's date as the transaction log writes it, "mm-dd-yyyy".
std::string LogDateText(const fs::Clock& moment);
// The moment of a day number's date (its fraction ignored) at a time of day
// in seconds since midnight.
fs::Clock MomentOf(DayNumber day, int secondOfDay);

// Reads a date typed or shown as "dd-mmm-yy" or "dd-mmm-yyyy". Returns false,
// leaving out untouched, when the text is no date; the caller tells the user.
// Two-digit years 80-99 are 1980-1999 and 00-79 are 2000-2079; a four-digit
// year before 1980 is read 100 years later (01-Jan-1970 is 1 January 2070),
// the date itself checked in the year typed.
bool ParseDate(std::string_view text, DayNumber& out);

// "dd-mmm-yy" for a day number, ignoring any time of day; empty for 0 and for
// values outside the years 1 to 9999.
std::string DateText(DayNumber day);

// A log date "mm-dd-yyyy" as "dd-mmm-yy": the month is the number in the
// first two characters, the day the number in the fourth and fifth, the year
// the number in the last four, and the date is built from them as DateSerial
// builds it (so "13-05-1994" is 05-Jan-95). Empty when that lands outside the
// years 1 to 9999.
std::string LogDateToDisplay(std::string_view text);

// The number a text starts with, read as users type numbers: leading blanks
// skipped, a sign, digits and a decimal point read as far as they go; 0 when
// there are none.
double NumberValue(std::string_view text);
// NumberValue rounded to a whole number, halves to the even neighbour.
long WholeNumberValue(std::string_view text);

// An hour count right-aligned in four characters; a longer number whole.
std::string HoursText(int hours);

// Pick lists (list boxes) and fixed-width entry fields (one-line text boxes).

// Leaves the list without items.
void ClearList(ui::Control& list);
// Replaces the target's items by the source's, in the source's order (a
// sorted target sorts them as it adds them).
void CopyList(const ui::Control& source, ui::Control& target);
// The first item equal to text by the collating comparison (case and trailing
// blanks ignored), or -1 when no item is equal.
int FindListItem(const ui::Control& list, std::string_view text);
// Makes the first item equal to text by the collating comparison current;
// none current when no item is equal.
void SelectListItem(ui::Control& list, std::string_view text);
// When a field with a pick list gets the focus: an empty field takes the first
// item, otherwise the list's current item follows the field. An empty list is
// left alone.
void SyncFieldWithList(ui::Control& field, ui::Control& list);
// The key-up handling of fields with pick lists: Down and Up step through the
// list with wrap-around (i + 1 and i + n - 1, modulo n, also from no current
// item); the key of a letter, digit or blank makes the next item starting with
// that character (in capitals) current, searching once round the list from
// the item after the current one. Other keys (function keys, the keypad, the
// arrows left and right) and empty lists change nothing.
void ListKeyNavigate(int keyCode, ui::Control& list);
// The items joined by ";" (not escaped); empty for an empty list. The list,
// its current item included, is unchanged.
std::string JoinList(const ui::Control& list);
// Replaces the list's items by the pieces of text between ";"s: "A;B;;C" gives
// A, B, an empty item and C; an empty text gives none and a final ";" no empty
// last item.
void SplitToList(std::string_view text, ui::Control& list);
// Cuts the field's text to its width in characters, keeping the caret where
// it was (or at the new end).
void FitToWidth(ui::Control& field);
// FitToWidth, after moving a caret that stands just past the last column back
// to column 0, so typing in a full fixed-width field starts over at its front.
void WrapCaretAndFit(ui::Control& field);

// Takes the next word off the front of a text for printing: blanks is the
// count of blanks removed before it; word is the characters up to the next
// blank or CR LF (which stay in the text), or a leading CR LF itself, or the
// rest of the text.
void NextWord(std::string& text, int& blanks, std::string& word);

// How a failure of a file or a table reaches the user, one rule for the whole
// program:
//   1. The bindings (platform/) show nothing: they throw store::Error or
//      return false with the cause.
//   2. The first routine of the program that meets the failure shows it once,
//      through ShowFileError, and returns whether it succeeded (true or false,
//      or ends the program where nothing can go on). Its callers show nothing
//      more.
//   3. The box says what failed, then the file's path as it is, then the cause
//      after a blank line.
// The exceptions, each for a reason of its own:
//   - Routines that run inside a larger step hand the failure up as a value
//     (SaveFailure of the save's steps, PrintFailure and printout::Error of a
//     printout) to the step that decides what happens next, which shows it:
//     the save keeps the user in the edit, and a print run ends at its first
//     failure with one box.
//   - A report locked by another workstation, a project open for reading
//     only and a report gone from the database are states of the shared data,
//     not failures of a file: their boxes name the report or project, not a
//     path.
//   - The tools hand in a handler (below), so a failure is one line on their
//     standard error and the tool stops.
// Returns the button chosen. The tools hand in a handler that prints the
// message as one line and answers Abort; an empty handler restores the box.
ui::Answer ShowFileError(std::string_view what, const std::string& path, std::string_view cause,
                         ui::Buttons buttons = ui::Buttons::Ok, std::string_view title = "Error");
using FileErrorHandler = std::function<ui::Answer(const std::string& message, ui::Buttons buttons,
                                                  const std::string& title)>;
void SetFileErrorHandler(FileErrorHandler handler);

// Copies a file byte for byte, replacing the target. On failure the user sees
// "Can't access file " + the source path and the cause, titled "Error", with
// Abort, Retry and Ignore: Retry copies again, the others end the program.
void CopyFile(const std::string& source, const std::string& target);
// The same for a database file, copied consistently even while other
// workstations write it; the local copy of a project database is made so.
void CopyDatabaseFile(const std::string& source, const std::string& target);
