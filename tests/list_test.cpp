// The problem list model on small projects: the lines and the current line
// at opening and at both ends, the sort keys, each selection criterion, the
// refresh after a save, the list line's columns and the local copy's name.
#include <filesystem>
#include <fstream>
#include <set>

#include "list_fixture.h"
#include "shell/statbar.h"

namespace {

// Takes a whole UTF-8 string, so a character of several bytes such as 語 can be repeated, which
// std::string's own count and char constructor cannot do.
std::string Repeat(const std::string& s, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

// The text in cells [from, from + count) of a line, no wide character cut.
std::string AtCells(const std::string& line, int from, int count) {
  // Cell positions are turned into bytes by cutting twice: the line is cut after from + count
  // cells, then as many bytes are dropped as the first from cells take. For cells 65 to 68 that
  // means the 69-cell cut less the bytes of the 65-cell cut, whatever mix of narrow and wide
  // characters comes before.
  return text::CutToCells(line, from + count).substr(text::CutToCells(line, from).size());
}

TEST_F(ListTest, TwentyOneReportsFillRowsZeroToTwentyWithEndOfListBelow) {
  AddReports(21);
  OpenProblemList();
  EXPECT_TRUE(frmProbList.Visible());
  EXPECT_EQ(frmProbList.top, 0);
  EXPECT_EQ(frmProbList.caption, "ALPHA: Problem List");
  EXPECT_EQ(SelectedCount, 21);
  for (int row = 0; row <= 20; ++row) EXPECT_EQ(Line(row).substr(0, 4), NumberText(row + 1));
  // The window has 22 lines, rows 0 to 21, so 21 reports leave exactly the bottom one for End Of
  // List.
  EXPECT_EQ(Line(21), kEndOfList);
  EXPECT_EQ(frmProbList.scrVertical.min, 0);
  // Positions run from 0, Start Of List, through the reports at 1 to 21, to SelectedCount + 1, End
  // Of List; hence 22 and not 21.
  EXPECT_EQ(frmProbList.scrVertical.max, 22);
  ExpectCurrent(1, 0);
  EXPECT_FALSE(script.IsBusy());
}

TEST_F(ListTest, LineDownFromTheLastRowScrollsTheLinesByOne) {
  AddReports(25);
  OpenProblemList();
  EXPECT_EQ(ListedNumbers().size(), 22u);
  EXPECT_EQ(Line(21).substr(0, 4), "0022");
  // From position 1 on row 0, 21 steps reach position 22 on row 21 with no scrolling. The next
  // step has no row left below, so the lines move up by one and the current row stays 21.
  for (int i = 0; i < 21; ++i) LineDown();
  ExpectCurrent(22, 21);
  LineDown();
  ExpectCurrent(23, 21);
  EXPECT_EQ(Line(0).substr(0, 4), "0002");
  EXPECT_EQ(Line(21).substr(0, 4), "0023");
  // Three more steps go from 23 to 26, which is 25 + 1, the End Of List line. It is a position of
  // its own, so reaching it sounds no bell.
  LineDown();
  LineDown();
  LineDown();
  ExpectCurrent(26, 21);
  EXPECT_EQ(Line(21), kEndOfList);
  EXPECT_EQ(Line(20).substr(0, 4), "0025");
  EXPECT_EQ(script.Bells(), 0);
}

TEST_F(ListTest, MovingPastEitherEndOnlySoundsTheBell) {
  AddReports(3);
  OpenProblemList();
  // Three steps lead from position 1 to 4, past report 3 onto End Of List.
  LineDown();
  LineDown();
  LineDown();
  ExpectCurrent(4, 3);
  EXPECT_EQ(Line(3), kEndOfList);
  // Already at the last position: the step is refused with a bell, and position, row and highlight
  // stay as they were.
  LineDown();
  EXPECT_EQ(script.Bells(), 1);
  ExpectCurrent(4, 3);

  // Four steps up lead from position 4 to 0. Start Of List then takes row 0 and pushes the reports
  // down by one, so End Of List moves from row 3 to row 4.
  for (int i = 0; i < 4; ++i) LineUp();
  ExpectCurrent(0, 0);
  EXPECT_EQ(Line(0), kStartOfList);
  EXPECT_EQ(Line(1).substr(0, 4), "0001");
  EXPECT_EQ(Line(4), kEndOfList);
  EXPECT_EQ(Line(5), "");
  LineUp();
  EXPECT_EQ(script.Bells(), 2);
  ExpectCurrent(0, 0);
  // Start Of List stays in view on row 0, so position 1 is now on row 1. At opening the same
  // position was on row 0: the row depends on what the page shows, not on the position alone.
  LineDown();
  ExpectCurrent(1, 1);
}

TEST_F(ListTest, EmptySelectionShowsOnlyEndOfListAsTheCurrentLine) {
  // An empty selection arises in two ways: first from a project with no reports, then from five
  // reports of which none passes. Both must look the same.
  for (const bool withReports : {false, true}) {
    if (withReports) {
      AddReports(5);
      frmSelect.chkStatus[0].SetValue(1);  // a status criterion with no status ticked
    }
    OpenProblemList();
    EXPECT_EQ(SelectedCount, 0);
    EXPECT_EQ(Line(0), kEndOfList);
    for (int row = 1; row < kListRows; ++row) EXPECT_EQ(Line(row), "") << row;
    // With nothing selected the last position is 0 + 1, so End Of List is position 1, the very
    // place where a list opens.
    EXPECT_EQ(frmProbList.scrVertical.max, 1);
    ExpectCurrent(1, 0);
    LineDown();
    // The bells add up over both passes, one refused step in each.
    EXPECT_EQ(script.Bells(), withReports ? 2 : 1);
  }
}

TEST_F(ListTest, SortKeysOrderByTheirColumnAndEqualKeysByEntry) {
  struct Fields {
    PrStatus status;
    std::int16_t priority;
    int day;
  };
  // Entry i - 1 belongs to report i, and the last field is a number of days after kDay. Reports 1
  // and 4 share priority 2, so the Priority order 3, 1, 4, 5, 2 also shows that equal keys stay in
  // order of entry.
  const Fields fields[] = {
      {kClosed, 2, 3}, {kNew, 5, 5}, {kResolved, 1, 1}, {kAssigned, 2, 4}, {kPostponed, 4, 2}};
  AddReports(5, [&](PrRecord& r, int i) {
    r.Status = fields[i - 1].status;
    r.Priority = fields[i - 1].priority;
    r.TranDate = kDay + fields[i - 1].day;
  });
  struct Case {
    const char* key;
    std::vector<int> order;
  };
  // "date  " must act like "Date", letter case and trailing blanks being ignored, and "Title",
  // which is no sort key, falls back to the order of the numbers.
  const Case cases[] = {
      {"Number", {1, 2, 3, 4, 5}}, {"Priority", {3, 1, 4, 5, 2}}, {"Status", {2, 4, 3, 5, 1}},
      {"Date", {3, 5, 1, 4, 2}},   {"date  ", {3, 5, 1, 4, 2}},   {"Title", {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    frmSelect.txtSortKey.SetText(c.key);
    OpenProblemList();
    EXPECT_EQ(ListedNumbers(), c.order) << c.key;
  }
}

// Eight reports with the people, dates, priorities, types and titles the
// criteria look at; report 8 mentions a crash only in its description.
class SelectionTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    struct Fields {
      PrStatus status;
      std::int16_t priority;
      const char* originator;
      const char* investigator;
      const char* resolver;
      const char* verifier;
      bool iDate, rDate, vDate;
      const char* type;
      const char* title;
    };
    // Static, so that the lambda given to AddReports can read the table without capturing it.
    static const Fields fields[] = {
        {kNew, 1, "Alice", "", "", "", false, false, false, "Hardware", "Crash on start"},
        {kAssigned, 3, "Bob", "Bob", "", "", false, false, false, "Software", "Slow SAVE"},
        {kInvestigated, 3, "Carol", "Bob", "Dave", "", true, false, false, "Software", "menu typo"},
        {kResolved, 5, "Alice", "Bob", "Carol", "Bob", true, true, false, "Documentation",
         "Help text"},
        {kClosed, 2, "Bob", "Bob", "Bob", "Bob", false, false, false, "Hardware",
         "CRASH when printing"},
        {kFailed, 4, "Carol", "Bob", "Bob", "", true, false, false, "Software",
         "Fails to open the Café menu"},
        {kVerified, 3, "Dave", "Carol", "Carol", "Bob", true, true, true, "Hardware",
         "Print & preview"},
        {kPostponed, 2, "Dave", "Bob", "", "", false, false, false, "Hardware", "Later"},
    };
    AddReports(8, [](PrRecord& r, int i) {
      const Fields& f = fields[i - 1];
      r.Status = f.status;
      r.Priority = f.priority;
      r.Originator = f.originator;
      r.Investigator = f.investigator;
      r.Resolver = f.resolver;
      r.Verifier = f.verifier;
      r.IDate = f.iDate ? kDay : 0;
      r.RDate = f.rDate ? kDay : 0;
      r.VDate = f.vDate ? kDay : 0;
      r.PType = f.type;
      r.Title = f.title;
    });
    // The texts are chosen so that a hit in them can be told from a hit in a title: report 8 is
    // titled "Later" and has the crash only in its first text, and the German words stand only in
    // report 4's third text.
    for (int n = 1; n <= 8; ++n) {
      WriteTexts(n, {n == 8 ? "The crash log is attached." : "Steps to repeat.", "",
                     n == 4 ? "Ölwechsel über Straße" : "", ""});
    }
  }
};

TEST_F(SelectionTest, EachTickedCriterionKeepsOnlyTheReportsThatPassIt) {
  struct Case {
    const char* what;
    std::function<void(SelectForm&)> set;
    std::set<int> selected;
  };
  // Without a field only the box is ticked and the form's text stays as the reset left it.
  auto tick = [](ui::Control& box, ui::Control* field = nullptr, const char* value = "") {
    box.SetValue(1);
    if (field) field->SetText(value);
  };
  const Case cases[] = {
      {"nothing ticked", [](SelectForm&) {}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"Assigned or Closed",
       [&](SelectForm& s) {
         // chkStatus[0] switches the criterion on; the boxes from 1 up stand for the statuses,
         // here 2 for Assigned and 8 for Closed.
         tick(s.chkStatus[0]);
         tick(s.chkStatus[2]);
         tick(s.chkStatus[8]);
       },
       {2, 5}},
      {"Failed or Verified, placed the other way round",
       [&](SelectForm& s) {
         tick(s.chkStatus[0]);
         tick(s.chkStatus[5]);
         tick(s.chkStatus[6]);
       },
       {6, 7}},
      {"status on, no status ticked", [&](SelectForm& s) { tick(s.chkStatus[0]); }, {}},
      {"assigned to bob, never Closed",
       [&](SelectForm& s) { tick(s.chkAssignedTo, &s.txtAssignedTo, "bob"); },
       {2, 3, 4, 6, 7, 8}},
      {"assigned to Bob and needing work",
       [&](SelectForm& s) {
         // A role needs work while its date is 0. Report 4 has its investigation and resolution
         // dated but not Bob's verification, so it stays; report 6 waits for his resolution.
         // Report 3 drops out because his investigation is dated and the resolver is Dave, and
         // report 7 because his verification is dated.
         tick(s.chkAssignedTo, &s.txtAssignedTo, "Bob");
         tick(s.chkNeedWork);
       },
       {2, 4, 6, 8}},
      {"need work alone is no criterion",
       [&](SelectForm& s) { tick(s.chkNeedWork); },
       {1, 2, 3, 4, 5, 6, 7, 8}},
      {"originated by carol with blanks",
       [&](SelectForm& s) { tick(s.chkOrigBy, &s.txtOrigBy, "carol  "); },
       {3, 6}},
      {"priority 3",
       [&](SelectForm& s) { tick(s.chkPriority, &s.txtPriority, "3"); },
       {1, 2, 3, 5, 7, 8}},
      {"priority 5 Low",
       [&](SelectForm& s) { tick(s.chkPriority, &s.txtPriority, "5 Low"); },
       {1, 2, 3, 4, 5, 6, 7, 8}},
      {"priority 2", [&](SelectForm& s) { tick(s.chkPriority, &s.txtPriority, "2"); }, {1, 5, 8}},
      {"priority without a number",
       [&](SelectForm& s) { tick(s.chkPriority, &s.txtPriority, "High"); },
       {}},
      {"type software", [&](SelectForm& s) { tick(s.chkType, &s.txtType, "software"); }, {2, 3, 6}},
      {"title contains CRASH",
       [&](SelectForm& s) { tick(s.chkContains, &s.txtContains, "CRASH"); },
       {1, 5}},
      {"title contains save",
       [&](SelectForm& s) { tick(s.chkContains, &s.txtContains, "save"); },
       {2}},
      {"title contains CAFÉ, every letter without regard to case",
       [&](SelectForm& s) { tick(s.chkContains, &s.txtContains, "CAFÉ"); },
       {6}},
      {"ölWECHSEL ÜBER in a resolution",
       [&](SelectForm& s) {
         tick(s.chkContains, &s.txtContains, "ölWECHSEL ÜBER");
         tick(s.chkInText);
       },
       {4}},
      {"empty search string",
       [&](SelectForm& s) { tick(s.chkContains); },
       {1, 2, 3, 4, 5, 6, 7, 8}},
      {"crash in title or text",
       [&](SelectForm& s) {
         // Reports 1 and 5 match by their titles; report 8 is added by its text alone.
         tick(s.chkContains, &s.txtContains, "Crash");
         tick(s.chkInText);
       },
       {1, 5, 8}},
      {"New or Assigned, originated by Bob",
       [&](SelectForm& s) {
         // Criteria narrow each other: the statuses leave reports 1 and 2, Bob originated 2 and 5,
         // and only report 2 passes both.
         tick(s.chkStatus[0]);
         tick(s.chkStatus[1]);
         tick(s.chkStatus[2]);
         tick(s.chkOrigBy, &s.txtOrigBy, "BOB");
       },
       {2}},
  };
  for (const Case& c : cases) {
    // Each case starts from a reset state so that no tick of the case before remains. The script,
    // home and project are set again before the form is filled in and the list opened; the reports
    // themselves lie on disk and need no adding again.
    ResetProgramState();
    ui::Attach(script);
    SetHome(Home());
    SetCurrentProject("ALPHA");
    c.set(frmSelect);
    OpenProblemList();
    ExpectSelected(c.selected, c.what);
  }
  // A criterion that makes no sense, such as a priority without a number, must be handled without
  // a message box.
  EXPECT_TRUE(script.BoxesSeen().empty());
}

TEST_F(ListTest, RefreshKeepsThePlaceOrShowsTheLastReportWhenTheListShrank) {
  AddReports(30);
  OpenProblemList();
  Show(5, 12);  // report 12 current on row 7
  ExpectCurrent(12, 7);
  // With nothing changed the refresh keeps both the position and the page: the top line is still
  // report 5.
  RefreshProblemList();
  ExpectCurrent(12, 7);
  EXPECT_EQ(Line(0).substr(0, 4), "0005");

  // The new criterion takes effect only at the next refresh. All thirty reports have priority 3,
  // so at this point none of them would pass the limit of 2.
  frmSelect.chkPriority.SetValue(1);
  frmSelect.txtPriority.SetText("2");
  AddReports(1, [](PrRecord& r, int) { r.Priority = 1; });  // in the shared file only
  {
    // The changes go in through a second handle on the local copy, which goes out of scope before
    // the list is refreshed.
    auto copy = store::Table::Open(LocalCopyPath, PrDataTable());
    copy->SetIndex("IdxNumber");
    for (int n : {3, 4, 6, 9, 10}) {
      ASSERT_TRUE(copy->Seek(std::int64_t{n}));
      PrRecord r = RecordOf(copy->Read());
      r.Priority = 2;
      copy->Update(RowOf(r));
    }
  }
  RefreshProblemList();
  EXPECT_EQ(SelectedCount, 5);  // the refresh reads the open local copy
  // Position 12 no longer exists among five reports, so the last one becomes current: report 10 at
  // position 5. Had the shared file been read, report 31 would have been the only match.
  EXPECT_EQ(ProblemRecord.Number, 10);
  EXPECT_EQ(CurrentPosition, 5);
  // The row itself is left open; what counts is that the one highlighted line is the current one
  // and shows report 10.
  EXPECT_EQ(HighlightedRows(), std::vector<int>{CurrentRow});
  EXPECT_EQ(Line(CurrentRow).substr(0, 4), "0010");
  EXPECT_FALSE(frmStatusBar.Visible());
}

TEST_F(ListTest, RefreshAfterOriginateMakesTheLastLineCurrentWhereverTheNewReportSorts) {
  AddReports(5);
  frmSelect.txtSortKey.SetText("Priority");
  OpenProblemList();
  // The refresh treats the time after an originate differently: it goes to the last line instead
  // of keeping the place.
  CurrentAction = Action::Originate;
  ProblemRecord = PrRecord{};
  ProblemRecord.Title = "Urgent";
  ProblemRecord.Priority = 1;
  ProblemRecord.Status = kNew;
  // The record carries no number of its own; storing it gives it the next one, 6.
  ASSERT_TRUE(WriteReport());
  RefreshProblemList();
  EXPECT_EQ(SelectedCount, 6);
  EXPECT_EQ(ListedNumbers(), (std::vector<int>{6, 1, 2, 3, 4, 5}));
  // Priority 1 sorts the new report to the top, yet the last line becomes current: position 6 on
  // row 5, which is report 5 and not the one just entered.
  ExpectCurrent(6, 5);
  EXPECT_EQ(ProblemRecord.Number, 5);
}

TEST_F(ListTest, ListLineColumnsStayFixedWhateverTheTitle) {
  struct Case {
    PrRecord record;
    std::string line;
  };
  auto record = [](int number, PrStatus status, int priority, std::string title, int attachment,
                   int notify, DayNumber day) {
    PrRecord r;
    r.Number = static_cast<std::int16_t>(number);
    r.Status = status;
    r.Priority = static_cast<std::int16_t>(priority);
    r.Title = std::move(title);
    r.Attachment = static_cast<std::int16_t>(attachment);
    r.Notify = static_cast<std::int16_t>(notify);
    r.TranDate = day;
    return r;
  };
  // 56 cells is the full width of the title. Number, status and priority with their blanks take 9
  // cells, the title brings that to 65, the flags to 69 and the date to 78.
  const std::string full(56, 'T');
  // The blanks after each title fill it up to 56 cells. "日本語の請求書" is seven wide characters or 14
  // cells, so 42 follow; "Café prix" with a combining accent takes 9 cells, so 47 follow. In the
  // last case x and 27 wide characters make 55 cells, and the 28th would need two where one is
  // left.
  const Case cases[] = {
      {record(42, kAssigned, 2, full, 1, 1, kDay + 4), "0042 A 2 " + full + " AN 05-Mar-94"},
      {record(7, kClosed, 5, "Short", 0, 1, kDay),
       "0007 C 5 Short" + std::string(51, ' ') + "  N 01-Mar-94"},
      {record(1, kNew, 1, "Café ½", 1, 0, kDay),
       "0001 N 1 Café ½" + std::string(50, ' ') + " A  01-Mar-94"},
      {record(3, kFailed, 4, "No date", 0, 0, 0),
       "0003 F 4 No date" + std::string(49, ' ') + "    " + std::string(9, ' ')},
      // Five digits take the title's last character, so the date stays whole.
      {record(10000, kAssigned, 2, full, 1, 1, kDay + 4),
       "10000 A 2 " + std::string(55, 'T') + " AN 05-Mar-94"},
      // Columns count cells: a wide character takes two, a combining mark none,
      // and a wide character cut in half at the title's end leaves a blank.
      {record(8, kNew, 1, "日本語の請求書", 0, 1, kDay),
       "0008 N 1 日本語の請求書" + std::string(42, ' ') + "  N 01-Mar-94"},
      {record(9, kNew, 1, "Cafe\u0301 prix", 1, 0, kDay),
       "0009 N 1 Cafe\u0301 prix" + std::string(47, ' ') + " A  01-Mar-94"},
      {record(11, kNew, 1, "x" + Repeat("語", 28), 0, 0, kDay),
       "0011 N 1 x" + Repeat("語", 27) + "     01-Mar-94"},
  };
  for (const Case& c : cases) {
    // FormatListLine takes no argument; it formats whatever report ProblemRecord holds.
    ProblemRecord = c.record;
    const std::string line = FormatListLine();
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(text::CellCount(line), 78) << line;
    // A missing flag leaves a blank in its place, so A and N keep their own columns whether one,
    // both or neither is set.
    const std::string flags =
        std::string(c.record.Attachment ? " A" : "  ") + (c.record.Notify ? "N " : "  ");
    EXPECT_EQ(AtCells(line, 65, 4), flags) << "flags start in column 66";
    // For a report without a date, day 0, the column must be nine blanks, so that the line keeps
    // its 78 cells.
    EXPECT_EQ(AtCells(line, 69, 9), text::PadRight(DateText(c.record.TranDate), 9))
        << "the date in columns 70 to 78";
  }
}

TEST_F(ListTest, LocalCopyIsNamedByTheTimeAvoidsTakenNamesAndIsReused) {
  AddReports(2);
  // Names come from the clock, which stands at 14:30:05 here. This first choice is taken by a file
  // in use and the next second's by a directory, so the search must go on to 143007.
  std::ofstream("db143005.tmp") << "another workstation's copy";
  // The mark has to live to the end of the test: without it the file would count as left by an
  // ended run and be removed.
  const auto held = fs::InUseMark::Take("db143005.tmp");  // by a run still going
  std::filesystem::create_directory("db143006.tmp");
  OpenProblemList();
  // "db", six digits, ".tmp" (std::regex trips a false warning under the sanitizers)
  ASSERT_EQ(LocalCopyPath.size(), 12u);
  EXPECT_EQ(LocalCopyPath.substr(0, 2), "db");
  EXPECT_EQ(LocalCopyPath.find_first_not_of("0123456789", 2), 8u) << LocalCopyPath;
  EXPECT_EQ(LocalCopyPath.substr(8), ".tmp");
  EXPECT_EQ(LocalCopyPath, "db143007.tmp");
  EXPECT_TRUE(store::IsDatabase(Home() + "/db143007.tmp"));
  // The other copy must be untouched, not merely still there, so its content is read back.
  std::ifstream other("db143005.tmp");
  std::string content;
  std::getline(other, content);
  EXPECT_EQ(content, "another workstation's copy");

  // With the clock moved, a newly chosen name would be db090000.tmp. Opening again in the same run
  // must keep the first name and only renew the content.
  fs::SetClockForTest(fs::Clock{1994, 3, 5, 9, 0, 0});
  AddReports(1);
  OpenProblemList();
  EXPECT_EQ(LocalCopyPath, "db143007.tmp");
  EXPECT_EQ(SelectedCount, 3);  // made anew from the shared file
  EXPECT_FALSE(std::filesystem::exists("db090000.tmp"));

  // Closing deletes this run's own file and clears the table pointer, but leaves the copy that is
  // held by another run.
  CloseLocalCopy();
  EXPECT_EQ(ReportTable, nullptr);
  EXPECT_FALSE(std::filesystem::exists("db143007.tmp"));
  EXPECT_TRUE(std::filesystem::exists("db143005.tmp"));
}

TEST_F(ListTest, SelectDialogStartsWithEveryReportInNumberOrder) {
  // No criterion is switched on, the status switch at index 0 included, so the first list is
  // unfiltered.
  for (const ui::Control& box : frmSelect.chkStatus) EXPECT_EQ(box.Value(), 0);
  for (ui::Control* field : {&frmSelect.txtAssignedTo, &frmSelect.txtOrigBy, &frmSelect.txtPriority,
                             &frmSelect.txtType, &frmSelect.txtContains}) {
    EXPECT_EQ(field->Text(), "") << field->name;
  }
  EXPECT_EQ(frmSelect.txtSortKey.Text(), "Number");
  EXPECT_EQ(Items(frmSelect.lstSortKey),
            (std::vector<std::string>{"Number", "Priority", "Status", "Date"}));
  EXPECT_FALSE(frmSelect.lstSortKey.visible);
  ui::Show(frmSelect);
  ExpectScreen("list_select", ui::ScreenText());
}

TEST_F(ListTest, LocalCopyNameWrapsPastMidnight) {
  // One second after 23:59:59 the name must start over at 000000, not count on to 235960 or
  // 240000.
  fs::SetClockForTest(fs::Clock{1994, 3, 5, 23, 59, 59});
  std::ofstream("db235959.tmp") << "taken";
  const auto held = fs::InUseMark::Take("db235959.tmp");
  OpenProblemList();
  EXPECT_EQ(LocalCopyPath, "db000000.tmp");
}

// Copies of runs that ended without Exit (killed, or the machine stopped) are
// removed by the next start in their folder; the copy of a run still going,
// and files of any other naming, stay.
TEST_F(ListTest, CopiesLeftByEndedRunsAreRemovedAtTheNextStart) {
  AddReports(1);
  // The database and its ".new" companion go together: db101010.tmp.new is removed along with
  // db101010.tmp.
  const char* left[] = {"db101010.tmp", "db101010.tmp.new", "db111111.tmp"};
  // Each of these misses one condition: the first is marked as in use, the second has five digits,
  // the third no digits, the fourth is a ".new" without its ".tmp", and the last has another
  // ending.
  const char* kept[] = {"db121212.tmp", "db12345.tmp", "dbnotes.tmp", "db131313.tmp.new",
                        "db141414.tmpx"};
  for (const char* name : left) std::ofstream(name) << "left by a killed run";
  for (const char* name : kept) std::ofstream(name) << "not ours to remove";
  // Held until the test ends, so that the file counts as the copy of a run still going while the
  // list opens.
  const auto living = fs::InUseMark::Take("db121212.tmp");
  // The clearing up happens as part of opening the list, before this run's own copy is checked
  // below.
  OpenProblemList();
  for (const char* name : left) EXPECT_FALSE(std::filesystem::exists(name)) << name;
  for (const char* name : kept) EXPECT_TRUE(std::filesystem::exists(name)) << name;
  // This run's copy is the user's own and marked as in use.
  EXPECT_EQ(std::filesystem::status(LocalCopyPath).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The removal is refused because this run holds the mark on its copy, which is also what keeps
  // another run's start from deleting it.
  EXPECT_FALSE(fs::RemoveIfUnused(LocalCopyPath));
}

// Seventy reports whose fields repeat, so that every sort key has runs of
// equal keys; the people's names differ by letter case, trailing blanks and
// one letter; some reports have no status at all; report texts mention a
// crash now and then.
class IndexedListTest : public ListTest {
 protected:
  static constexpr int kReports = 70;

  void SetUp() override {
    ListTest::SetUp();
    // "Bob" is also the start of "Bobby", so a comparison of beginnings only would be noticed, and
    // the empty name stands for a role given to nobody.
    static const char* const people[] = {"Bob", "bob  ", "BOB", "Bobby", "", "Carol"};
    static const char* const types[] = {"Software", "HARDWARE", "software ", "Docs"};
    static const char* const titles[] = {"Crash on start", "slow save",     "CRASH when printing",
                                         "Menu typo",      "crashes twice", "Caf\u00e9 menu"};
    // The fields repeat at different intervals, so that many combinations occur. Report 12, for
    // example, gets status 3, priority 3, Bob as originator and investigator, no resolver, BOB as
    // verifier, no investigation date and a resolution date.
    AddReports(kReports, [](PrRecord& r, int i) {
      r.Status = static_cast<PrStatus>(i % 9);
      r.Priority = static_cast<std::int16_t>(1 + i % 5);
      r.Originator = people[i % 6];
      r.Investigator = people[i / 2 % 6];
      r.Resolver = people[i / 3 % 6];
      r.Verifier = people[i / 5 % 6];
      r.IDate = i % 4 == 0 ? 0 : kDay;
      r.RDate = i % 3 == 0 ? kDay : 0;
      r.VDate = i % 7 == 0 ? kDay : 0;
      r.PType = types[i % 4];
      r.Title = titles[i % 6];
      // Only six different days for seventy reports, so sorting by Date has long runs of equal
      // keys.
      r.TranDate = kDay + i % 6;
    });
    for (int n = 1; n <= kReports; ++n) {
      WriteTexts(n, {n % 10 == 0 ? "A crash in the log." : "Steps to repeat.", "", "", ""});
    }
  }

  // The reports of the local copy in the order of a sort key (equal keys in
  // entry order), each read whole and tested by MatchesSelection.
  static std::vector<PrRecord> PlainWalk(const std::string& sortKey) {
    // A second, read-only handle with no index set, so the list's own table keeps its place and
    // the records come in order of entry.
    auto table = store::Table::Open(LocalCopyPath, PrDataTable(), store::Access::ReadOnly);
    std::vector<PrRecord> all;
    for (table->MoveFirst(); !table->AtEOF(); table->MoveNext()) {
      all.push_back(RecordOf(table->Read()));
    }
    const std::string key = text::Trim(sortKey);
    // A key that is none of these names, such as "Title", sorts by number, as the list itself
    // does.
    auto keyOf = [&](const PrRecord& r) -> double {
      if (text::CollateEqual(key, "Priority")) return r.Priority;
      if (text::CollateEqual(key, "Status")) return r.Status;
      if (text::CollateEqual(key, "Date")) return r.TranDate;
      return r.Number;
    };
    // The sort must be stable: it alone keeps reports with equal keys in order of entry.
    std::stable_sort(all.begin(), all.end(),
                     [&](const PrRecord& a, const PrRecord& b) { return keyOf(a) < keyOf(b); });
    // MatchesSelection tests the report in ProblemRecord, so each report is put there in turn. The
    // list's current report is saved first and put back afterwards, or the steps that follow would
    // start from a wrong record.
    const PrRecord current = ProblemRecord;
    std::vector<PrRecord> selected;
    for (const PrRecord& r : all) {
      ProblemRecord = r;
      if (MatchesSelection()) selected.push_back(r);
    }
    ProblemRecord = current;
    return selected;
  }

  // Steps through the whole list one way; the current report is read whole
  // at every step.
  static std::vector<PrRecord> Walk(bool forward) {
    std::vector<PrRecord> seen;
    ListPosition end = SelectedCount + 1;
    if (forward) {
      FirstSelected();
    } else {
      // The way back begins on End Of List, one past the last report, so that the first step up
      // lands on that report.
      MoveToPosition(end);
      PreviousSelected();
    }
    while (forward ? !ReportTable->AtEOF() : !ReportTable->AtBOF()) {
      seen.push_back(ProblemRecord);
      // Forward, the first report seen is at position 1; backward over five reports it is at 5 + 1
      // - 1 = 5, and the position falls by one with each step.
      EXPECT_EQ(CurrentPosition, forward ? static_cast<int>(seen.size())
                                         : SelectedCount + 1 - static_cast<int>(seen.size()));
      if (forward) {
        NextSelected();
      } else {
        PreviousSelected();
      }
    }
    // The walk ends one place beyond the reports, on End Of List or Start Of List. With an empty
    // selection that is 1 or 0, and no report has been seen.
    EXPECT_EQ(CurrentPosition, forward ? SelectedCount + 1 : 0);
    return seen;
  }

  static std::vector<int> Numbers(const std::vector<PrRecord>& records) {
    std::vector<int> numbers;
    for (const PrRecord& r : records) numbers.push_back(r.Number);
    return numbers;
  }

  // Calls the key handler of the list's text control, so End and Home are tested through the
  // handler and not by calling the list functions directly.
  static void Key(int code) { frmProbList.txt.onKeyUp(code, 0); }
};

TEST_F(IndexedListTest, CountsStepsAndEndsAgreeWithAPlainWalkForEveryCriterionAndSortKey) {
  using Set = std::function<void(SelectForm&)>;
  auto tick = [](ui::Control& box, ui::Control* field = nullptr, const char* value = "") {
    box.SetValue(1);
    if (field) field->SetText(value);
  };
  auto statuses = [&](std::vector<int> codes) {
    // The codes are captured by value because the parameter is gone once statuses returns; tick
    // lives to the end of the test and may be held by reference.
    return [&tick, codes](SelectForm& s) {
      tick(s.chkStatus[0]);
      for (int code : codes) tick(s.chkStatus[code]);
    };
  };
  struct Case {
    const char* what;
    Set set;
  };
  const Case cases[] = {
      {"nothing ticked", [](SelectForm&) {}},
      {"New or Closed", statuses({kNew, kClosed})},
      {"status on, none ticked", statuses({})},
      {"Assigned to Resolved", statuses({kAssigned, kInvestigated, kResolved})},
      {"assigned to bob", [&](SelectForm& s) { tick(s.chkAssignedTo, &s.txtAssignedTo, "bob"); }},
      {"assigned to BOB needing work",
       [&](SelectForm& s) {
         tick(s.chkAssignedTo, &s.txtAssignedTo, "BOB ");
         tick(s.chkNeedWork);
       }},
      {"assigned to nobody named", [&](SelectForm& s) { tick(s.chkAssignedTo); }},
      {"assigned to a name's start only",
       [&](SelectForm& s) { tick(s.chkAssignedTo, &s.txtAssignedTo, "bobb"); }},
      {"originated by carol", [&](SelectForm& s) { tick(s.chkOrigBy, &s.txtOrigBy, "carol  "); }},
      {"priority 3", [&](SelectForm& s) { tick(s.chkPriority, &s.txtPriority, "3"); }},
      {"priority 2.5", [&](SelectForm& s) { tick(s.chkPriority, &s.txtPriority, "2.5"); }},
      {"priority without a number",
       [&](SelectForm& s) { tick(s.chkPriority, &s.txtPriority, "High"); }},
      {"type software", [&](SelectForm& s) { tick(s.chkType, &s.txtType, "SOFTWARE"); }},
      {"title contains crash",
       [&](SelectForm& s) { tick(s.chkContains, &s.txtContains, "crash"); }},
      {"crash in title or text",
       [&](SelectForm& s) {
         tick(s.chkContains, &s.txtContains, "CRASH");
         tick(s.chkInText);
       }},
      {"CAF\u00c9 in every letter's case",
       [&](SelectForm& s) { tick(s.chkContains, &s.txtContains, "CAF\u00c9"); }},
      {"empty search string", [&](SelectForm& s) { tick(s.chkContains); }},
      {"open statuses, bob needing work, priority 4",
       [&](SelectForm& s) {
         statuses({kNew, kAssigned, kInvestigated})(s);
         tick(s.chkAssignedTo, &s.txtAssignedTo, "bob");
         tick(s.chkNeedWork);
         tick(s.chkPriority, &s.txtPriority, "4");
       }},
      {"software with a crash in the title",
       [&](SelectForm& s) {
         tick(s.chkType, &s.txtType, "software");
         tick(s.chkContains, &s.txtContains, "crash");
       }},
      {"by bob, not Closed, crash in the text",
       [&](SelectForm& s) {
         statuses({kNew, kAssigned, kInvestigated, kResolved, kFailed, kVerified, kPostponed})(s);
         tick(s.chkOrigBy, &s.txtOrigBy, "Bob");
         tick(s.chkContains, &s.txtContains, "crash");
         tick(s.chkInText);
       }},
  };
  for (const char* sortKey : {"Number", "Priority", "Status", "Date", "Title"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", sorted by " + sortKey);
      // Only the select form is reset here, not the whole program state, so criteria and sort key
      // start afresh while the project and user stay set.
      ResetSelect();
      c.set(frmSelect);
      frmSelect.txtSortKey.SetText(sortKey);
      OpenProblemList();
      // Must come after the opening, since the plain walk reads the local copy made there and the
      // criteria now on the form.
      const std::vector<PrRecord> expected = PlainWalk(sortKey);
      const std::vector<int> numbers = Numbers(expected);
      const int n = static_cast<int>(expected.size());
      // The test stops here on a difference, because the comparisons below use n as the length of
      // both lists.
      ASSERT_EQ(SelectedCount, n);

      const std::vector<PrRecord> forward = Walk(true);
      ASSERT_EQ(Numbers(forward), numbers);
      for (int i = 0; i < n; ++i) {
        // All stored fields are compared, not just the number, so a step that filled in only part
        // of the record would be noticed.
        EXPECT_EQ(RowOf(forward[static_cast<std::size_t>(i)]).values,
                  RowOf(expected[static_cast<std::size_t>(i)]).values)
            << "report " << numbers[static_cast<std::size_t>(i)] << " read whole";
      }
      EXPECT_EQ(Numbers(Walk(false)), std::vector<int>(numbers.rbegin(), numbers.rend()));

      // End shows the last reports above End Of List, Home the first ones.
      const auto last = numbers.end() - std::min(n, kListRows - 1);
      // The bottom row goes to End Of List, so at most 21 reports fit above it.
      Key(ui::key::End);
      EXPECT_EQ(ListedNumbers(), std::vector<int>(last, numbers.end()));
      // The last report is current: with 70 selected, position 70 on row 20; with 5, position 5 on
      // row 4. With none, End Of List itself is current, position 1 on row 0.
      ExpectCurrent(std::max(n, 1), n == 0 ? 0 : std::min(n, kListRows - 1) - 1);
      Key(ui::key::Home);
      // At the top no Start Of List line is shown, so all 22 rows can hold reports.
      EXPECT_EQ(ListedNumbers(),
                std::vector<int>(numbers.begin(), numbers.begin() + std::min(n, kListRows)));
      ExpectCurrent(1, 0);

      // Any position is reached from wherever the list stands.
      for (int p : {n / 2, n, 1, n / 3, n - 1}) {
        // With 70 reports the jumps go to 35, 70, 1, 23 and 69, both ways and over long and short
        // distances. A short list gives positions below 1, such as n / 2 = 0 for a single report,
        // and those are left out.
        if (p < 1 || p > n) continue;
        ListPosition target = p;
        MoveToPosition(target);
        EXPECT_EQ(CurrentPosition, p);
        // Positions count from 1 and the vector from 0, hence p - 1.
        EXPECT_EQ(ProblemRecord.Number, numbers[static_cast<std::size_t>(p - 1)]) << p;
      }
    }
  }
  EXPECT_TRUE(script.BoxesSeen().empty());
}

}  // namespace
