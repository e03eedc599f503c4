// The shared helpers: status codes, dates, hours, the word splitter, the
// pick-list and field helpers, and the file copies with their error box.
#include "records/util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/forms.h"
#include "platform/script.h"
#include "platform/tablestore.h"

namespace {

// ---- Status codes -------------------------------------------------------

TEST(StatusCodes, EveryStateHasItsNameAndIsReadBackFromIt) {
  const std::vector<std::pair<PrStatus, std::string>> states = {{kNew, "New"},
                                                                {kAssigned, "Assigned"},
                                                                {kInvestigated, "Investigated"},
                                                                {kResolved, "Resolved"},
                                                                {kFailed, "Failed"},
                                                                {kVerified, "Verified"},
                                                                {kPostponed, "Postponed"},
                                                                {kClosed, "Closed"}};
  for (const auto& [code, name] : states) {
    EXPECT_EQ(StatusName(code), name);
    EXPECT_EQ(StatusCode(name), code) << name;
  }
}

TEST(StatusCodes, OnlyTheCapitalInitialCountsAndUnknownCodesHaveNoName) {
  const std::vector<std::pair<std::string, PrStatus>> texts = {
      {"Assigned", kAssigned}, {"assigned", kNoStatus}, {"A", kAssigned}, {"Cxyz", kClosed},
      {"", kNoStatus},         {" New", kNoStatus},     {"X", kNoStatus}};
  for (const auto& [textIn, code] : texts) EXPECT_EQ(StatusCode(textIn), code) << textIn;
  for (int code : {0, 9, -1, 32767}) EXPECT_EQ(StatusName(code), "") << code;
}

// ---- Dates --------------------------------------------------------------

struct DateCase {
  const char* text;
  DayNumber day;
};

TEST(Dates, ParseDateReadsDisplayedAndTypedDates) {
  const DateCase cases[] = {
      {"05-Mar-94", 34398},     // 5 March 1994
      {"05-Mar-04", 38051},     // 5 March 2004
      {"31-Dec-79", 65745},     // 31 December 2079
      {"01-Jan-80", 29221},     // the earliest date
      {"15-Jan-00", 36540},     // 15 January 2000, though 1900 had no 29 February
      {"28-Feb-00", 36584},     // 28 February 2000
      {"29-Feb-00", 36585},     // a century divisible by 400 is a leap year
      {"29-Feb-2000", 36585},   // the same in four digits
      {"01-Mar-00", 36586},     // 1 March 2000
      {"29-Feb-96", 35124},     // leap year
      {"05-Mar-1994", 34398},   // four-digit year
      {"05-Mar-2004", 38051},   // 5 March 2004
      {"01-Jan-1970", 62094},   // a four-digit year before 1980 moves as well
      {"15-Jan-1900", 36540},   // by 100 years, not by a count of days
      {"05-MAR-94", 34398},     // month name in any case
      {"05-mar-94", 34398},     // small letters
      {"5-Mar-94", 34398},      // one-digit day
      {"05/Mar/94", 34398},     // other separators
      {"05 Mar 94", 34398},     // blanks as separators
      {"  05-Mar-94 ", 34398},  // blanks around the date
  };
  for (const auto& c : cases) {
    DayNumber day = -1;
    EXPECT_TRUE(ParseDate(c.text, day)) << c.text;
    EXPECT_EQ(day, c.day) << c.text;
  }
}

TEST(Dates, ParseDateRejectsWhatIsNoDateAndLeavesTheResultAlone) {
  const char* const texts[] = {
      "",           "   ",         "31-Feb-94",    "29-Feb-97",  "29-Feb-1900", "29-Feb-01",
      "00-Mar-94",  "32-Jan-94",   "31-Apr-94",    "05-Foo-94",  "05-March-94", "05-03-94",
      "05-Mar-994", "05-Mar-9",    "05-Mar-19944", "05-Mar-94x", "05Mar94",     "123-Mar-94",
      "05--Mar-94", "05-Mar-0000", "ab-Mar-94",    "-5-Mar-94",  "05-Mar",      "05-Ma-94",
      "05.Mar.94",  "05-Mär-94"};
  for (const char* textIn : texts) {
    DayNumber day = 12345;
    EXPECT_FALSE(ParseDate(textIn, day)) << textIn;
    EXPECT_EQ(day, 12345) << textIn;
  }
}

TEST(Dates, DateTextShowsTheDayAndIgnoresTheTimeOfDay) {
  const DateCase cases[] = {
      {"", 0},
      {"01-Jan-80", 29221},
      {"01-Jan-80", 29221.999},
      {"05-Mar-94", 34398},
      {"29-Feb-96", 35124},
      {"31-Dec-79", 65745},
      {"31-Dec-99", 1},
      {"30-Dec-99", 0.5},      // a time on day 0 is still a date
      {"29-Dec-99", -1.5},     // before day 0 the fraction counts forward from midnight
      {"01-Jan-01", -693593},  // 1 January of year 1
      {"31-Dec-99", 2958465},  // 31 December 9999
      {"", -693594},
      {"", 2958466},
      {"", std::numeric_limits<double>::quiet_NaN()},
      {"", std::numeric_limits<double>::infinity()},
      {"", 1e300},
  };
  for (const auto& c : cases) EXPECT_EQ(DateText(c.day), c.text) << c.day;
}

// Walks the calendar a day at a time with its own month lengths, so the day
// numbers and both date texts are checked against an independent count.
TEST(Dates, EveryDayFrom1980To2079RoundTripsThroughItsTexts) {
  const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int year = 1980, month = 1, dayOfMonth = 1;
  for (DayNumber day = 29221; year < 2080; ++day) {
    char shown[40], full[40], logged[40];
    std::snprintf(shown, sizeof shown, "%02d-%s-%02d", dayOfMonth, months[month - 1], year % 100);
    std::snprintf(full, sizeof full, "%02d-%s-%04d", dayOfMonth, months[month - 1], year);
    std::snprintf(logged, sizeof logged, "%02d-%02d-%04d", month, dayOfMonth, year);

    ASSERT_EQ(DateSerial(year, month, dayOfMonth), day) << full;
    ASSERT_EQ(DateText(day), shown);
    DayNumber parsed = 0;
    ASSERT_TRUE(ParseDate(full, parsed)) << full;
    ASSERT_EQ(parsed, day) << full;
    ASSERT_EQ(LogDateToDisplay(logged), shown) << logged;
    parsed = 0;
    ASSERT_TRUE(ParseDate(shown, parsed)) << shown;
    ASSERT_EQ(parsed, day) << shown;

    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int length[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (++dayOfMonth > length[month - 1]) {
      dayOfMonth = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
}

TEST(Dates, DateSerialCarriesMonthsAndDaysOver) {
  EXPECT_EQ(DateSerial(1993, 15, 5), 34398);  // month 15 of 1993 is March 1994
  EXPECT_EQ(DateSerial(1994, 2, 33), 34398);  // 33 February is 5 March
  EXPECT_EQ(DateSerial(1995, -9, 5), 34398);  // month -9 of 1995 is March 1994
  EXPECT_EQ(DateSerial(1980, 1, 0), 29220);
}

TEST(Dates, LogDatesAreShownAsDisplayDatesAndMalformedOnesAsNothing) {
  // The three numbers are read where they stand and the date is built from
  // them, carrying over as DateSerial does.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"03-05-1994", "05-Mar-94"},
      {"12-31-2079", "31-Dec-79"},
      {"02-29-1996", "29-Feb-96"},
      {"01-01-2000", "01-Jan-00"},
      {"13-05-1994", "05-Jan-95"},
      {"02-30-1994", "02-Mar-94"},
      {"00-05-1994", "05-Dec-93"},
      {"03-00-1994", "28-Feb-94"},
      {"03/05/1994", "05-Mar-94"},
      {"03-05-1994 ", "05-Mar-94"},  // the last four characters are "994 "
      {"3-5-1994", "27-Feb-94"},     // the day's characters are "-1"
      {"03-05-94", "05-Mar-05"},     // the year's four characters are "5-94": year 5
      {"", ""},                      // year 0 is outside the years shown
      {"03-05-0000", ""},
      {"ab-cd-efgh", ""}};
  for (const auto& [logged, shown] : cases) EXPECT_EQ(LogDateToDisplay(logged), shown) << logged;
}

class Today : public ::testing::Test {
 protected:
  void TearDown() override { fs::SetClockForTest(std::nullopt); }
};

TEST_F(Today, TodaysTextsFollowTheClock) {
  const struct {
    fs::Clock clock;
    const char* shown;
    const char* logged;
  } cases[] = {
      {{1994, 3, 5, 23, 59, 59}, "05-Mar-94", "03-05-1994"},
      {{2000, 2, 29, 0, 0, 0}, "29-Feb-00", "02-29-2000"},
      {{2031, 12, 1, 12, 0, 0}, "01-Dec-31", "12-01-2031"},
  };
  for (const auto& c : cases) {
    fs::SetClockForTest(c.clock);
    EXPECT_EQ(TodayText(), c.shown);
    EXPECT_EQ(TodayLogText(), c.logged);
  }
}

// ---- Hours and words ----------------------------------------------------

TEST(Hours, HoursAreRightAlignedInFourCharactersAndLongerNumbersShownWhole) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "   0"},    {7, "   7"},      {42, "  42"},       {1234, "1234"},  {-5, "  -5"},
      {-123, "-123"}, {32767, "32767"}, {-32768, "-32768"}, {10000, "10000"}};
  for (const auto& [hours, shown] : cases) EXPECT_EQ(HoursText(hours), shown) << hours;
}

TEST(Words, NextWordTakesBlanksThenAWordOrALineBreak) {
  const struct {
    const char* before;
    int blanks;
    const char* word;
    const char* after;
  } cases[] = {
      {"  two words", 2, "two", " words"},
      {"word", 0, "word", ""},
      {"", 0, "", ""},
      {"   ", 3, "", ""},
      {"\r\nrest", 0, "\r\n", "rest"},
      {"  \r\n  x", 2, "\r\n", "  x"},
      {"ab\r\ncd ef", 0, "ab", "\r\ncd ef"},
      {"ab cd\r\nef", 0, "ab", " cd\r\nef"},
      {"a\rb\nc d", 0, "a\rb\nc", " d"},  // a lone CR or LF is part of a word
      {"Grüße an alle", 0, "Grüße", " an alle"},
  };
  for (const auto& c : cases) {
    std::string textIn = c.before, word = "old";
    int blanks = -1;
    NextWord(textIn, blanks, word);
    EXPECT_EQ(blanks, c.blanks) << c.before;
    EXPECT_EQ(word, c.word) << c.before;
    EXPECT_EQ(textIn, c.after) << c.before;
  }
}

TEST(Words, NextWordTakesATextApartWithoutLosingAnything) {
  const std::string original = "  The first line,  with  blanks.\r\n\r\n  Second\r\nthird   ";
  std::string rest = original, rebuilt, word;
  int blanks = 0, calls = 0;
  while (!rest.empty() && ++calls < 100) {
    NextWord(rest, blanks, word);
    rebuilt += std::string(static_cast<std::size_t>(blanks), ' ') + word;
  }
  EXPECT_EQ(rebuilt, original);
}

// ---- Pick lists and fields ----------------------------------------------

class Lists : public ::testing::Test {
 protected:
  void TearDown() override { ui::ResetForTest(); }

  void Fill(ui::Control& list, const std::vector<std::string>& items) {
    list.Clear();
    for (const auto& item : items) list.AddItem(item);
  }
  static std::vector<std::string> Items(const ui::Control& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.ListCount(); ++i) items.push_back(list.List(i));
    return items;
  }

  ui::Form form{"frmTest",
                "Test",
                0,
                0,
                12,
                60,
                {{"lstItems", ui::Kind::ListBox, 0, 0, 6, 20, 0, ""},
                 {"lstSorted", ui::Kind::ListBox, 0, 20, 6, 20, 1, ""},
                 {"txtField", ui::Kind::TextBox, 7, 0, 1, 9, 2, ""}}};
  ui::Control& lst = form["lstItems"];
  ui::Control& lstSorted = form["lstSorted"];
  ui::Control& txt = form["txtField"];
};

TEST_F(Lists, SplitToListMakesOneItemPerPieceAndJoinListGivesTheTextBack) {
  const struct {
    const char* text;
    std::vector<std::string> items;
    const char* joined;
  } cases[] = {
      {"", {}, ""},
      {"A;B", {"A", "B"}, "A;B"},
      {"A;B;;C", {"A", "B", "", "C"}, "A;B;;C"},
      {"A;", {"A"}, "A"},
      {"A;;", {"A", ""}, "A;"},
      {";A", {"", "A"}, ";A"},
      {";", {""}, ""},
      {"one item", {"one item"}, "one item"},
      {"Grüße;Ä", {"Grüße", "Ä"}, "Grüße;Ä"},
  };
  for (const auto& c : cases) {
    Fill(lst, {"left", "over"});
    SplitToList(c.text, lst);
    EXPECT_EQ(Items(lst), c.items) << c.text;
    EXPECT_EQ(JoinList(lst), c.joined) << c.text;
  }
}

TEST_F(Lists, JoinListLeavesTheCurrentItemAndSendsNoClicks) {
  Fill(lst, {"a", "b", "c"});
  lst.SetListIndex(1);
  int clicks = 0;
  lst.onClick = [&] { ++clicks; };
  EXPECT_EQ(JoinList(lst), "a;b;c");
  EXPECT_EQ(lst.ListIndex(), 1);
  EXPECT_EQ(clicks, 0);
}

TEST_F(Lists, ClearListEmptiesTheList) {
  Fill(lst, {"a", "b", "c"});
  lst.SetListIndex(2);
  ClearList(lst);
  EXPECT_EQ(lst.ListCount(), 0);
  EXPECT_EQ(lst.ListIndex(), -1);
  ClearList(lst);  // already empty
  EXPECT_EQ(lst.ListCount(), 0);
}

TEST_F(Lists, CopyListReplacesTheTargetsItemsAndASortedTargetSortsThem) {
  Fill(lst, {"pear", "Apple", "fig"});
  lstSorted.sorted = true;
  Fill(lstSorted, {"old"});
  CopyList(lst, lstSorted);
  EXPECT_EQ(Items(lstSorted), (std::vector<std::string>{"Apple", "fig", "pear"}));
  EXPECT_EQ(Items(lst), (std::vector<std::string>{"pear", "Apple", "fig"}));

  CopyList(lstSorted, lst);
  EXPECT_EQ(Items(lst), (std::vector<std::string>{"Apple", "fig", "pear"}));
  CopyList(lst, lst);  // onto itself: nothing lost
  EXPECT_EQ(Items(lst), (std::vector<std::string>{"Apple", "fig", "pear"}));
}

TEST_F(Lists, SelectListItemFindsTheFirstItemEqualBesideCaseAndTrailingBlanks) {
  Fill(lst, {"Low", "High", "Medium", "high", ""});
  const std::vector<std::pair<std::string, int>> cases = {
      {"HIGH  ", 1}, {"high", 1}, {"Low", 0}, {"medium ", 2}, {"Med", -1},
      {" High", -1}, {"", 4},     {"  ", 4},  {"Lower", -1}};
  for (const auto& [wanted, index] : cases) {
    lst.SetListIndex(3);
    SelectListItem(lst, wanted);
    EXPECT_EQ(lst.ListIndex(), index) << '"' << wanted << '"';
  }
}

TEST_F(Lists, SyncFieldWithListFillsAnEmptyFieldOrFollowsTheFieldsText) {
  Fill(lst, {"Low", "High", "Medium"});
  txt.SetText("");
  SyncFieldWithList(txt, lst);
  EXPECT_EQ(lst.ListIndex(), 0);
  EXPECT_EQ(txt.Text(), "Low");

  txt.SetText("medium");
  SyncFieldWithList(txt, lst);
  EXPECT_EQ(lst.ListIndex(), 2);
  EXPECT_EQ(txt.Text(), "medium");

  txt.SetText("none such");
  SyncFieldWithList(txt, lst);
  EXPECT_EQ(lst.ListIndex(), -1);
  EXPECT_EQ(txt.Text(), "none such");

  Fill(lst, {});
  txt.SetText("");
  SyncFieldWithList(txt, lst);
  EXPECT_EQ(lst.ListIndex(), -1);
  EXPECT_EQ(txt.Text(), "");
}

TEST_F(Lists, ListKeyNavigateStepsWithArrowsAndJumpsByInitial) {
  Fill(lst, {"Alpha", "Beta", "bravo", "Charlie", "", "Romeo", "Sierra"});
  const struct {
    int start, key, expected;
  } cases[] = {
      {6, ui::key::Down, 0},  // the last item wraps to the first
      {0, ui::key::Down, 1},
      {0, ui::key::Up, 6},  // the first wraps to the last
      {2, ui::key::Up, 1},
      {-1, ui::key::Down, 0},  // from no item: (i + 1) mod n and (i + n - 1) mod n
      {-1, ui::key::Up, 5},
      {0, 'B', 1},
      {1, 'B', 2},  // from the item after the current one, any case
      {2, 'B', 1},  // wrapping round
      {3, 'C', 3},  // only the current item starts with it: it stays
      {0, 'Z', 0},  // nothing starts with it: nothing changes
      {-1, 'A', 0},
      {1, ui::key::Home, 1},  // keys that are no characters pick nothing
      {1, ui::key::Enter, 1},
      {1, ui::key::Tab, 1},
      {1, ui::key::F4, 1},  // the pick-list key has the code of a small "s"
      {1, ui::key::F3, 1},  // ... and F3 of a small "r": no "R" item is picked
      {1, 98, 1},           // keypad 2 has the code of a small "b"
      {1, ui::key::Left, 1},
  };
  for (const auto& c : cases) {
    lst.SetListIndex(c.start);
    ListKeyNavigate(c.key, lst);
    EXPECT_EQ(lst.ListIndex(), c.expected) << "from " << c.start << " key " << c.key;
  }

  Fill(lst, {"9 to 5", "Zulu"});
  lst.SetListIndex(1);
  ListKeyNavigate('9', lst);
  EXPECT_EQ(lst.ListIndex(), 0);
}

TEST_F(Lists, ListKeyNavigateOnAnEmptyListDoesNothing) {
  Fill(lst, {});
  for (int key : {ui::key::Down, ui::key::Up, static_cast<int>('A')}) {
    ListKeyNavigate(key, lst);
    EXPECT_EQ(lst.ListIndex(), -1);
  }
}

TEST_F(Lists, WrapCaretAndFitKeepsAFixedWidthFieldToItsWidth) {
  // txtField is nine characters wide, as a date field is.
  const struct {
    const char* text;
    int caret;
    const char* fitted;
    int caretAfter;
  } cases[] = {
      {"05-Mar-94", 9, "05-Mar-94", 0},  // just past the last column: back to the front
      {"05-Mar-94", 4, "05-Mar-94", 4},
      {"x05-Mar-94", 1, "x05-Mar-9", 1},   // typed in front of a full field
      {"05-Mar-94x", 10, "05-Mar-94", 9},  // a caret past the cut stands at the end
      {"05-Mar", 6, "05-Mar", 6},
      {"", 0, "", 0},
      {"ÄÖÜäöüßéèê", 3, "ÄÖÜäöüßéè", 3},  // characters, not bytes
      {"ÄÖÜäöüßéè", 9, "ÄÖÜäöüßéè", 0},
  };
  for (const auto& c : cases) {
    txt.SetText(c.text);
    txt.SetSelStart(c.caret);
    WrapCaretAndFit(txt);
    EXPECT_EQ(txt.Text(), c.fitted) << c.text;
    EXPECT_EQ(txt.SelStart(), c.caretAfter) << c.text;
  }
}

TEST_F(Lists, FitToWidthLeavesACaretAtTheEndOfAFullFieldThere) {
  txt.SetText("05-Mar-94");
  txt.SetSelStart(9);
  FitToWidth(txt);
  EXPECT_EQ(txt.Text(), "05-Mar-94");
  EXPECT_EQ(txt.SelStart(), 9);
}

// ---- File copies --------------------------------------------------------

class Copies : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir = std::filesystem::temp_directory_path() /
          ("fixwell-util-" + std::to_string(random()) + "-" + std::to_string(random()));
    std::filesystem::create_directory(dir);
    ui::Attach(script);
  }
  void TearDown() override {
    ui::Detach();
    ui::ResetForTest();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  std::string Path(const std::string& name) const { return (dir / name).string(); }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The status the program ended with, or nullopt when it went on.
  static std::optional<int> EndStatus(const std::function<void()>& body) {
    try {
      body();
    } catch (const ui::ProgramEnd& end) {
      return end.status;
    }
    return std::nullopt;
  }

  std::filesystem::path dir;
  ui::ScriptDriver script;
};

TEST_F(Copies, CopyFileCopiesEveryByteAndCutsALongerTarget) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i % 256);  // NULs, CR, LF...
  Write(Path("source.mdb"), bytes);
  Write(Path("target.tmp"), std::string(5000, 'x'));
  CopyFile(Path("source.mdb"), Path("target.tmp"));
  EXPECT_EQ(Read(Path("target.tmp")), bytes);

  Write(Path("empty"), "");
  CopyFile(Path("empty"), Path("target.tmp"));
  EXPECT_EQ(Read(Path("target.tmp")), "");
  EXPECT_TRUE(script.BoxesSeen().empty());
}

// The copy box names the file and, after a blank line, the cause the binding
// gave.
std::string CopyBox(const std::string& source, const std::string& target) {
  std::string cause;
  EXPECT_FALSE(fs::CopyBytes(source, target, &cause));
  EXPECT_NE(cause, "");
  return "Can't access file " + source + "\r\n\r\n" + cause;
}

TEST_F(Copies, AbortOrIgnoreInTheCopyErrorBoxEndsTheProgram) {
  const std::string box = CopyBox("/no/such", Path("target.tmp"));
  for (ui::Answer answer : {ui::Answer::Abort, ui::Answer::Ignore}) {
    script.ExpectBox(box, answer, "Error");
    EXPECT_EQ(EndStatus([&] { CopyFile("/no/such", Path("target.tmp")); }), 1);
    EXPECT_TRUE(script.Done());
  }
  EXPECT_THROW(
      {
        script.ExpectBox(box, ui::Answer::Abort, "Error");
        CopyFile("/no/such", Path("target.tmp"));
      },
      ui::ProgramEnd);
}

TEST_F(Copies, RetryInTheCopyErrorBoxCopiesAgainUntilItWorks) {
  // The path is shown as it is: file names are case-sensitive.
  const std::string source = Path("Grüße.mdb");
  const std::string expected = CopyBox(source, Path("target.tmp"));

  script.ExpectBox(expected, ui::Answer::Retry, "Error")
      .Then([&] { Write(source, "late"); })
      .ExpectBox(expected, ui::Answer::Retry, "Error");
  EXPECT_EQ(EndStatus([&] { CopyFile(source, Path("target.tmp")); }), std::nullopt);
  EXPECT_EQ(Read(Path("target.tmp")), "late");
  EXPECT_TRUE(script.Done());
}

const store::TableDef kNotes{"Notes", {{"Line", store::Type::Text, 20}}, {}};

TEST_F(Copies, CopyDatabaseFileCopiesTheRowsAndShowsTheSameBoxOnFailure) {
  const std::string source = Path("proj.mdb");
  {
    auto table = store::Table::Open(source, kNotes);
    table->Write([&] {
      table->Insert({{std::string("first")}});
      table->Insert({{std::string("second")}});
    });
  }
  CopyDatabaseFile(source, Path("db120000.tmp"));
  {
    auto copy = store::Table::Open(Path("db120000.tmp"), kNotes, store::Access::ReadOnly);
    EXPECT_EQ(copy->RecordCount(), 2);
  }

  std::string cause;
  try {
    store::CopyDatabase(source, Path("no/such/dir/db.tmp"));
  } catch (const store::Error& e) {
    cause = e.description;
  }
  ASSERT_NE(cause, "");
  script.ExpectBox("Can't access file " + source + "\r\n\r\n" + cause, ui::Answer::Abort, "Error");
  EXPECT_EQ(EndStatus([&] { CopyDatabaseFile(source, Path("no/such/dir/db.tmp")); }), 1);
  EXPECT_TRUE(script.Done());
}

}  // namespace
