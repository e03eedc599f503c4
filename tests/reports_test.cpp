// The reports and the reports dialog: each of the seven reports printed from
// a small project and compared byte for byte with its saved printout (CR LF,
// form feeds, every column of the report printout), the run of all seven in
// their order, the wrapping of long texts and the page-break heading, the
// dialog's checks in their order, sums that do not wrap and cells that widen,
// failures that end a run with their cause, the problem list standing where
// it stood, and columns kept by wide characters. FIXWELL_UPDATE_SCREENS=1 saves the printouts
// instead.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "list_fixture.h"
#include "platform/printout.h"
#include "reports/printer.h"
#include "reports/reports.h"
#include "reports/rptsubs1.h"
#include "reports/rptsubs2.h"
#include "screens/pr.h"
#include "shell/mainmenu.h"
#include "shell/sel_proj.h"

namespace {

constexpr DayNumber kMar1 = 34394;  // 01-Mar-94

// The text in cells [from, from + count) of a printed line.
std::string AtCells(const std::string& line, int from, int count) {
  return text::CutToCells(line, from + count).substr(text::CutToCells(line, from).size());
}

class ReportsTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    fs::SetEnvForTest("FXWL_LPT1", std::string());
    ReadPriorities();
    ReadProblemTypes();
    ReadDetectMethods();
  }
  void TearDown() override {
    fs::SetEnvForTest("FXWL_LPT1", std::nullopt);
    ListTest::TearDown();
  }

  // Ten reports through every state, with the fields each has by then.
  void AddProject() {
    AddReports(10, [](PrRecord& r, int i) {
      const struct {
        PrStatus status;
        std::int16_t priority;
        const char* detect;
        std::int16_t est[3];
      } kinds[] = {
          {kNew, 1, "Beta Test", {2, 3, 4}},
          {kAssigned, 2, "Code Review", {5, 6, 7}},
          {kInvestigated, 3, "customer report", {1, 8, 2}},
          {kResolved, 3, "Module Test", {3, 3, 3}},
          {kFailed, 2, "System Test", {2, 3, 4}},
          {kVerified, 4, "Design Review", {1, 2, 3}},
          {kPostponed, 4, "Beta Test", {9, 9, 9}},
          {kClosed, 1, "Code Review", {1, 1, 1}},
          {kNew, 6, "Removed Method", {12345, 0, 0}},
          {kAssigned, 5, "Integration Test", {4, 4, 4}},
      };
      const auto& k = kinds[i - 1];
      r.Status = k.status;
      r.Priority = k.priority;
      r.Detect = k.detect;
      r.Est_IHours = k.est[0];
      r.Est_RHours = k.est[1];
      r.Est_VHours = k.est[2];
      r.Title = "Report " + NumberText(i) + " & its title";
      r.Notify = static_cast<std::int16_t>(i % 2);
      r.Attachment = static_cast<std::int16_t>(i % 3 == 0);
      if (k.status != kNew) {
        r.Investigator = "Bob";
        r.Resolver = "Carol";
        r.Verifier = "Dave";
      }
      if (k.status >= kInvestigated && k.status != kPostponed) {
        r.IDate = kMar1 + 1;
        r.Act_IHours = 2;
      }
      if (k.status >= kResolved && k.status != kPostponed) {
        r.RDate = kMar1 + 2;
        r.Act_RHours = 3;
      }
      if (k.status == kVerified || k.status == kClosed) {
        r.VDate = kMar1 + 3;
        r.Act_VHours = 1;
      }
      if (k.status == kClosed) {
        r.CDate = kMar1 + 4;
        r.Closer = "Alice";
      }
    });
    for (int n = 1; n <= 10; ++n) WriteTexts(n, {"Description of " + NumberText(n), "", "", ""});
    WriteTexts(1, {"The printer stops after one page.\r\nIt happens every time.", "", "", ""});
    WriteTexts(10, {LongText(12), "First finding.\r\n\r\nSecond finding.\r\n", "", "Checked."});
  }

  // Sentences of words that wrap over several lines.
  static std::string LongText(int sentences) {
    std::string s;
    for (int i = 0; i < sentences; ++i) {
      if (i > 0) s += " ";
      s += "The spooler loses sentence " + std::to_string(i + 1) +
           " when the queue holds more than one large job at a time.";
    }
    return s;
  }

  void WriteLog(const std::vector<std::string>& lines) const {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    std::ofstream(Home() + "/ALPHA/transact.log", std::ios::binary) << bytes;
  }

  void AddLog() const {
    WriteLog({"02-28-1994 09:00:00  PR 0001 was originated by Alice.",
              "03-01-1994 10:00:00  PR 0002 was originated by Alice.", "", "short",
              "03-03-1994 11:30:00  PR 0002 was assigned by Bob.",
              "03-05-1994 16:45:10  PR 0003 was investigated by Bob.",
              "03-06-1994 08:00:00  PR 0004 was resolved by Carol."});
  }

  // The dialog's fields as the user left them, every box clear.
  static void SetEntries(const char* start, const char* end, const char* first, const char* last) {
    ReportsForm& f = frmReports;
    for (ui::Control* box : Boxes()) box->SetValue(0);
    f.txtStartDate.SetText(start);
    f.txtEndDate.SetText(end);
    f.txtFirstPR.SetText(first);
    f.txtLastPR.SetText(last);
  }

  static std::vector<ui::Control*> Boxes() {
    ReportsForm& f = frmReports;
    return {&f.chkStatus, &f.chkWork,     &f.chkTranLog, &f.chkDetect,
            &f.chkRange,  &f.chkSelected, &f.chkList};
  }

  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // The print run with these boxes ticked, to a file; its bytes.
  std::string Printed(std::initializer_list<ui::Control*> ticked) {
    for (ui::Control* box : Boxes()) box->SetValue(0);
    for (ui::Control* box : ticked) box->SetValue(1);
    const std::string path = Home() + "/printout.txt";
    std::filesystem::remove(path);
    printout::SetDestination(path);
    PrintRun();
    return Bytes(path);
  }

  // The bytes of a print-out against tests/printouts/NAME.txt.
  static void ExpectPrintout(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path =
        std::filesystem::path(FIXWELL_SOURCE_DIR) / "tests" / "printouts" / (name + ".txt");
    if (const char* update = std::getenv("FIXWELL_UPDATE_SCREENS"); update && *update == '1') {
      std::filesystem::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << bytes;
      return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no saved printout " << path << "; the printout is:\n" << bytes;
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_EQ(saved.str(), bytes) << "printout " << name << " differs";
  }

  // The report numbers of the printouts in a print-out, in order.
  static std::vector<int> PrintedNumbers(const std::string& bytes) {
    std::vector<int> numbers;
    std::istringstream in(bytes);
    for (std::string line, before; std::getline(in, line); before = line) {
      if (before.starts_with("Project:   Title:")) numbers.push_back(std::stoi(line.substr(71)));
    }
    return numbers;
  }

  // What PrintWrappedText prints, and the lines it counts.
  std::string Wrapped(const std::string& text, int& lines) {
    const std::string path = Home() + "/wrapped.txt";
    std::filesystem::remove(path);
    printout::SetDestination(path);
    PrintWrappedText(text, lines);
    printout::EndDocument();
    return Bytes(path);
  }
};

class ReportsOfAProject : public ReportsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    AddProject();
    AddLog();
    OpenProblemList();
    SetEntries("01-Mar-94", "05-Mar-94", "0001", "0010");
  }
};

TEST_F(ReportsOfAProject, EachReportPrintsAsSavedAndAllSevenInTheirOrder) {
  ReportsForm& f = frmReports;
  const struct {
    const char* name;
    ui::Control* box;
  } reports[] = {
      {"status_summary", &f.chkStatus},   {"work_remaining", &f.chkWork},
      {"transaction_log", &f.chkTranLog}, {"detection_statistics", &f.chkDetect},
      {"report_range", &f.chkRange},      {"selected_reports", &f.chkSelected},
      {"report_list", &f.chkList},
  };
  std::string each;
  for (const auto& report : reports) {
    const std::string bytes = Printed({report.box});
    ExpectPrintout(report.name, bytes);
    EXPECT_TRUE(bytes.ends_with("\f\r\n")) << report.name;
    each += bytes;
  }
  EXPECT_EQ(Printed({&f.chkList, &f.chkSelected, &f.chkRange, &f.chkDetect, &f.chkTranLog,
                     &f.chkWork, &f.chkStatus}),
            each);
  EXPECT_TRUE(script.BoxesSeen().empty());
}

// The summaries count every report, whatever the selection, and the list
// still shows the report it showed; the selected printouts follow the list's
// order, the range the numbers.
TEST_F(ReportsOfAProject, ReportsFollowTheirOrderAndLeaveTheListWhereItStood) {
  frmSelect.txtSortKey.SetText("Priority");
  frmSelect.chkStatus[0].SetValue(1);
  for (PrStatus s : {kNew, kAssigned, kFailed}) frmSelect.chkStatus[s].SetValue(1);
  OpenProblemList();
  ListPosition target = 3;
  MoveToPosition(target);
  const int current = ProblemRecord.Number;
  const std::string all = Printed({&frmReports.chkStatus});
  ReportsForm& f = frmReports;
  EXPECT_NE(all.find("TOTAL               10"), std::string::npos) << all;
  EXPECT_EQ(PrintedNumbers(Printed({&f.chkSelected})), (std::vector<int>{1, 2, 5, 10, 9}));
  f.txtFirstPR.SetText("0004");
  f.txtLastPR.SetText("0007");
  EXPECT_EQ(PrintedNumbers(Printed({&f.chkRange})), (std::vector<int>{4, 5, 6, 7}));
  Printed({&f.chkStatus, &f.chkWork, &f.chkTranLog, &f.chkDetect, &f.chkRange, &f.chkSelected,
           &f.chkList});
  EXPECT_EQ(CurrentPosition, 3);
  EXPECT_EQ(ProblemRecord.Number, current);
  NextSelected();
  EXPECT_EQ(ProblemRecord.Number, 10);  // the priority order, the selection still applied
}

TEST_F(ReportsOfAProject, TheDialogOpensFilledAndNumbersAreShownAsFourDigits) {
  ResetReports();
  ui::SetMainWindow(frmMainMenu);
  ui::Show(frmMainMenu);
  EnterListMode();
  script
      .Then([] {
        EXPECT_EQ(frmReports.txtStartDate.Text(), "05-Mar-94");
        EXPECT_EQ(frmReports.txtEndDate.Text(), "05-Mar-94");
        EXPECT_EQ(frmReports.txtFirstPR.Text(), "0001");
        EXPECT_EQ(frmReports.txtLastPR.Text(), "0010");
        ui::Refresh();
        ExpectScreen("reports_dialog", ui::ScreenText());
      })
      .Click("frmReports", "cmdPrint")
      .ExpectBox("No report has been selected")
      .Then([] { EXPECT_FALSE(frmPrint.Visible()); })
      .Click("frmReports", "txtFirstPR")
      .Key(ui::key::Delete)
      .Key(ui::key::Delete)
      .Key(ui::key::Delete)
      .Key(ui::key::Delete)
      .Type("-5")
      .Key(ui::key::Tab)
      .Then([] { EXPECT_EQ(frmReports.txtFirstPR.Text(), "0005"); })
      // At the end of a full field the caret goes back to its start, and
      // what is typed there takes the place of the old digits.
      .Click("frmReports", "txtLastPR")
      .Type("1")
      .Key(ui::key::End)
      .Type("00003")
      .Key(ui::key::Tab)
      .Then([] { EXPECT_EQ(frmReports.txtLastPR.Text(), "0003"); })
      .Click("frmReports", "chkStatus")
      .Click("frmReports", "cmdPrint")
      .Then([] {
        EXPECT_EQ(frmPrint.caption, "Print Reports");
        EXPECT_TRUE(frmReports.Visible());
      })
      .Click("frmPrint", "cmdCancel")
      .Click("frmReports", "cmdClose");
  frmMainMenu.menuReport.onClick();
  EXPECT_FALSE(frmReports.Visible());
  EXPECT_EQ(frmReports.chkStatus.Value(), 1);  // kept for the next opening
}

TEST_F(ReportsOfAProject, TheChecksRefuseInTheirOrderAndPutTheFocusOnTheField) {
  ReportsForm& f = frmReports;
  const struct {
    const char *start, *end, *first, *last;
    std::vector<ui::Control*> ticked;
    const char* message;  // "" when the entries pass
    ui::Control* focus;
  } cases[] = {
      {"1-Mar-94", "05-Mar-94", "0001", "0010", {&f.chkTranLog}, "", nullptr},
      {"xx",
       "yy",
       "0001",
       "0010",
       {&f.chkTranLog},
       "Date must have format dd-mmm-yy",
       &f.txtStartDate},
      {"01-Mar-94",
       "31-Feb-94",
       "0001",
       "0010",
       {&f.chkTranLog},
       "Date must have format dd-mmm-yy",
       &f.txtEndDate},
      {"06-Mar-94",
       "05-Mar-94",
       "0000",
       "0010",
       {&f.chkTranLog, &f.chkRange},
       "Start date must be less than end date.",
       nullptr},
      {"05-Mar-94", "05-Mar-94", "0001", "0010", {&f.chkTranLog, &f.chkRange}, "", nullptr},
      {"xx", "xx", "0000", "0010", {&f.chkRange}, "PR number must be greater zero.", &f.txtFirstPR},
      {"xx",
       "xx",
       "0011",
       "0010",
       {&f.chkRange},
       "PR number must be less than the last PR's number.",
       &f.txtFirstPR},
      {"xx", "xx", "0001", "abcd", {&f.chkRange}, "PR number must be greater zero.", &f.txtLastPR},
      {"xx",
       "xx",
       "0010",
       "0011",
       {&f.chkRange},
       "PR number must be less than the last PR's number.",
       &f.txtLastPR},
      {"xx", "xx", "0008", "0003", {&f.chkRange}, "", nullptr},
  };
  for (const auto& c : cases) {
    SetEntries(c.start, c.end, c.first, c.last);
    for (ui::Control* box : c.ticked) box->SetValue(1);
    f.chkStatus.SetFocus();
    const bool passes = std::string(c.message).empty();
    if (!passes) {
      const bool dateMessage = std::string(c.message).starts_with("Date");
      script.ExpectBox(c.message, ui::Answer::Ok, dateMessage ? "Data Entry Error" : "");
    }
    EXPECT_EQ(CheckReportEntries(), passes) << c.start << " " << c.first << " " << c.last;
    EXPECT_EQ(f.ActiveControl(), c.focus ? c.focus : &f.chkStatus) << c.message;
  }
  // First 8 and last 3 pass, and the range prints nothing.
  EXPECT_EQ(Printed({&f.chkRange}), "");
}

TEST_F(ReportsOfAProject, TheViewModePrintPrintsTheCurrentReportAsOneJob) {
  const std::string path = Home() + "/lpt1.txt";
  fs::SetEnvForTest("FXWL_LPT1", path);
  ListPosition target = 10;
  MoveToPosition(target);
  script.Then([] { EXPECT_EQ(frmPrint.caption, "Print Problem Report"); })
      .Click("frmPrint", "cmdOK");
  frmMainMenu.menuPrintPR.onClick();
  const std::string bytes = Bytes(path);
  EXPECT_EQ(PrintedNumbers(bytes), std::vector<int>{10});
  EXPECT_TRUE(bytes.ends_with("\f\r\n"));
  EXPECT_FALSE(printout::IsOpen());
}

// A log that cannot be read ends the run after what came before it; the
// destination is closed, and the next run starts on a file of its own.
TEST_F(ReportsOfAProject, AFailureEndsTheRunWithItsCauseAndTheNextRunStartsClean) {
  ReportsForm& f = frmReports;
  const std::string log = Home() + "/ALPHA/transact.log";
  std::filesystem::remove(log);
  std::filesystem::create_directory(log);
  script.ExpectBox("Can't open file " + log + "\r\n\r\nA folder was found in its place.");
  const std::string cut = Printed({&f.chkStatus, &f.chkTranLog, &f.chkDetect});
  EXPECT_TRUE(cut.starts_with("STATUS SUMMARY REPORT\r\n")) << cut;
  EXPECT_TRUE(cut.ends_with("\f\r\nTRANSACTION LOG from 01-Mar-94 until 05-Mar-94\r\n")) << cut;
  EXPECT_FALSE(printout::IsOpen());
  EXPECT_FALSE(ui::Busy());
  EXPECT_TRUE(Printed({&f.chkStatus}).starts_with("STATUS SUMMARY REPORT\r\n"));

  // A print command that fails is told when the job ends.
  fs::SetEnvForTest("FXWL_LPT1", "|cat >/dev/null; echo offline >&2; exit 4");
  for (ui::Control* box : Boxes()) box->SetValue(0);
  f.chkWork.SetValue(1);
  printout::SetDestination("LPT1");
  script.ExpectBox(
      "Can't print to LPT1\r\n\r\nThe print command \"cat >/dev/null; echo offline "
      ">&2; exit 4\" ended with status 4: offline");
  PrintRun();
  EXPECT_FALSE(printout::IsOpen());
}

// The first failure of the destination ends the whole run, also in the
// middle of the printouts of a range or of the selection: one box, the
// destination closed, the reports after it not tried, the list where it
// stood. /dev/full fails once a block is written, so texts longer than a
// block make it fail in the middle of a report.
TEST_F(ReportsOfAProject, TheFirstFailureOfTheDestinationEndsTheWholeRun) {
  ReportsForm& f = frmReports;
  for (int n = 1; n <= 4; ++n) WriteTexts(n, {std::string(70000, 'x'), "", "", ""});
  const std::string missing = Home() + "/gone/lpt1.txt";
  const struct {
    std::string target, cause;
    std::vector<ui::Control*> ticked;
  } cases[] = {
      {missing, missing + ": No such file or directory", {&f.chkRange, &f.chkList}},
      {missing, missing + ": No such file or directory", {&f.chkSelected, &f.chkList}},
      {"/dev/full", "No space left on device", {&f.chkRange, &f.chkList}},
      {"/dev/full", "No space left on device", {&f.chkSelected, &f.chkList}},
  };
  ListPosition target = 3;
  MoveToPosition(target);
  for (const auto& c : cases) {
    fs::SetEnvForTest("FXWL_LPT1", c.target);
    for (ui::Control* box : Boxes()) box->SetValue(0);
    for (ui::Control* box : c.ticked) box->SetValue(1);
    printout::SetDestination("LPT1");
    const std::size_t before = script.BoxesSeen().size();
    script.ExpectBox("Can't print to LPT1\r\n\r\n" + c.cause);
    PrintRun();
    EXPECT_EQ(script.BoxesSeen().size() - before, 1u) << c.target;
    EXPECT_FALSE(printout::IsOpen()) << c.target;
    EXPECT_FALSE(ui::Busy()) << c.target;
    EXPECT_EQ(CurrentPosition, 3) << c.target;
  }
}

// A project whose reports were never saved has no log yet; its log prints
// as an empty one, and the run goes on.
TEST_F(ReportsOfAProject, AMissingLogPrintsAsAnEmptyOne) {
  ReportsForm& f = frmReports;
  const std::string log = Home() + "/ALPHA/transact.log";
  const std::string detection = Printed({&f.chkDetect});
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"missing", [&] { std::filesystem::remove(log); }},
      {"empty", [&] { WriteLog({}); }},
      {"of other days",
       [&] { WriteLog({"02-28-1994 09:00:00  PR 0001 was originated by Alice."}); }},
  };
  for (const auto& c : cases) {
    c.make();
    EXPECT_EQ(Printed({&f.chkTranLog, &f.chkDetect}),
              "TRANSACTION LOG from 01-Mar-94 until 05-Mar-94\r\n\f\r\n" + detection)
        << c.what;
  }
  EXPECT_TRUE(script.BoxesSeen().empty());
}

// A change of project fills the number fields anew with the range of its
// reports; reopened on the same project they keep what the user gave, as do
// the dates on any.
TEST_F(ReportsTest, TheNumberFieldsFollowTheCurrentProject) {
  MakeProjects({"BETA"});
  SetHome(Home());
  CurrentUser = "Alice";
  SetCurrentProject("BETA");
  AddReports(3);
  SetCurrentProject("ALPHA");
  AddReports(10);
  const struct {
    const char *project, *first, *last;
  } openings[] = {
      {"ALPHA", "0001", "0010"},
      {"ALPHA", "0002", "0002"},  // as given at the last opening
      {"BETA", "0001", "0003"},
      {"ALPHA", "0001", "0010"},
  };
  for (const auto& o : openings) {
    SetCurrentProject(o.project);
    LoadProject();
    script
        .Then([&o] {
          EXPECT_EQ(frmReports.txtFirstPR.Text(), o.first) << o.project;
          EXPECT_EQ(frmReports.txtLastPR.Text(), o.last) << o.project;
          EXPECT_EQ(frmReports.txtStartDate.Text(), "01-Mar-94") << o.project;
          frmReports.txtFirstPR.SetText("0002");
          frmReports.txtLastPR.SetText("0002");
        })
        .Click("frmReports", "cmdClose");
    if (frmReports.txtStartDate.Text().empty()) frmReports.txtStartDate.SetText("01-Mar-94");
    ShowReportsDialog();
  }
}

TEST_F(ReportsTest, WrappedTextsIndentBreakAndCountTheirLines) {
  const std::string x73(73, 'x'), x74(74, 'x'), x75(75, 'x'), x100(100, 'x');
  const struct {
    std::string text, printed;
    int lines;
  } cases[] = {
      {"", "", 0},
      {"one line", "  one line\r\n", 1},
      {"two\r\nlines", "  two\r\n  lines\r\n", 2},
      {"ends with a break\r\n", "  ends with a break\r\n", 1},
      {"a\r\n\r\nb", "  a\r\n  \r\n  b\r\n", 3},
      {"  two  blanks", "    two  blanks\r\n", 1},
      {x73 + " a", "  " + x73 + " a\r\n", 1},  // 75 characters fit
      {x74 + " ab  c", "  " + x74 + "\r\n  ab  c\r\n", 2},
      // A line begun by a wrap holds 76 characters.
      {x75 + " " + x73 + " ab", "  " + x75 + "\r\n  " + x73 + " ab\r\n", 2},
      // A wrapped word of one character keeps one indent and ends its line.
      {x75 + " a b", "  " + x75 + "\r\n  a b\r\n", 2},
      {x75 + " a", "  " + x75 + "\r\n  a\r\n", 2},
      // A word too long for any line is written where it begins one.
      {x100 + " a", "  " + x100 + "\r\n  a\r\n", 2},
      {"ä" + std::string(74, 'x') + " b", "  ä" + std::string(74, 'x') + "\r\n  b\r\n", 2},
  };
  for (const auto& c : cases) {
    int lines = 21;
    EXPECT_EQ(Wrapped(c.text, lines), c.printed) << c.text;
    EXPECT_EQ(lines, 21 + c.lines) << c.text;
  }
}

// The printout's splitter takes a text apart exactly as NextWord does.
TEST(NextWordIn, TakesATextApartAsNextWordDoes) {
  for (const std::string text : {"", "  two words", "a\r\nb", "\r\n\r\n", "x  ", "  \r\n  y",
                                 "a\rb\n", "a\r", "ä  b\r\n", "   "}) {
    std::string rest = text;
    std::size_t at = 0;
    while (!rest.empty()) {
      int blanks = 0, blanksIn = 0;
      std::string word;
      std::string_view wordIn;
      NextWord(rest, blanks, word);
      NextWordIn(text, at, blanksIn, wordIn);
      EXPECT_EQ(blanksIn, blanks) << text;
      EXPECT_EQ(wordIn, word) << text;
      EXPECT_EQ(text.substr(at), rest) << text;
    }
    EXPECT_EQ(at, text.size()) << text;
  }
}

// The wrapping rule word by word, as the printout applies it to any text.
std::string WrappedWordByWord(const std::string& text, int& lines) {
  std::string rest = text, word, out, line;
  int column = 1, blanks = 0;
  bool lineOpen = false, wordOnLine = false;
  while (!rest.empty()) {
    if (!lineOpen) {
      line = "  ";
      lineOpen = true;
      wordOnLine = false;
    }
    NextWord(rest, blanks, word);
    if (word == "\r\n") {
      out += line + "\r\n";
      ++lines;
      column = 1;
      lineOpen = false;
      continue;
    }
    column += blanks + text::Length(word);
    if (column > 76 && wordOnLine) {
      out += line + "\r\n";
      ++lines;
      line = "  ";
      column = text::Length(word);
    } else {
      line += std::string(static_cast<std::size_t>(blanks), ' ');
    }
    line += word;
    wordOnLine = wordOnLine || !word.empty();
  }
  if (lineOpen) {
    out += line + "\r\n";
    ++lines;
  }
  return out;
}

// The printout's shortcuts for plain text give what the rule gives word by
// word, on texts of every shape: lines that fit or not, runs of blanks,
// breaks, words longer than a line, letters of several bytes.
TEST_F(ReportsTest, WrappingTakesEveryTextAsTheWordByWordRule) {
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int i = 0; i < 400; ++i) {
    std::string text;
    const std::uint32_t pieces = next(60);
    for (std::uint32_t p = 0; p < pieces; ++p) {
      switch (next(10)) {
        case 0:
          text += "\r\n";
          break;
        case 1:
          text += std::string(next(5) + 1, ' ');
          break;
        case 2:
          text += std::string(next(90) + 1, 'w');
          break;
        case 3:
          text += "\xc3\xa4";  // one character of two bytes
          break;
        default:
          text += std::string(next(9) + 1, static_cast<char>('a' + next(26))) + " ";
      }
    }
    int expectedLines = 0, lines = 0;
    const std::string expected = WrappedWordByWord(text, expectedLines);
    EXPECT_EQ(Wrapped(text, lines), expected) << "text " << i << ": " << text;
    EXPECT_EQ(lines, expectedLines) << "text " << i;
  }
}

// A heading that would start below line 53 of its page starts the next one,
// on the form feed's line, and the count starts again there.
TEST_F(ReportsTest, AHeadingLowOnThePageStartsANewPage) {
  AddReports(1);
  OpenProblemList();
  const auto linesOf = [](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += (i > 0 ? "\r\n" : "") + std::string("line");
    return text;
  };
  const struct {
    int description, investigation;
    bool investigationPage, resolutionPage;
  } cases[] = {
      {20, 0, false, false},  // the counter at 41, then 45
      {32, 0, false, true},   // at 53, then 57
      {33, 0, true, false},   // at 54, then 2
      {33, 52, true, true},   // 2 + 52 = 54 again on the new page
      {92, 0, false, true},   // at 113, 53 on the second page, then 117
  };
  for (const auto& c : cases) {
    ReadCurrentReport();
    ReportTexts = {linesOf(c.description), linesOf(c.investigation), "", ""};
    const std::string path = Home() + "/page.txt";
    std::filesystem::remove(path);
    printout::SetDestination(path);
    PrintReport();
    printout::EndDocument();
    const std::string bytes = Bytes(path);
    EXPECT_EQ(bytes.find("\r\n\fPROBLEM INVESTIGATION\r\n") != std::string::npos,
              c.investigationPage)
        << c.description;
    EXPECT_EQ(bytes.find("\r\n\r\n\r\nPROBLEM INVESTIGATION\r\n") != std::string::npos,
              !c.investigationPage)
        << c.description;
    EXPECT_EQ(bytes.find("\r\n\fPROBLEM RESOLUTION\r\n") != std::string::npos, c.resolutionPage)
        << c.description << " " << c.investigation;
  }
}

TEST_F(ReportsTest, CellsShowZeroAsBlanksAndWideNumbersWhole) {
  EXPECT_EQ(CellText(0), "      ");
  EXPECT_EQ(CellText(7), "     7");
  EXPECT_EQ(CellText(12345), " 12345");
  EXPECT_EQ(CellText(1234567), "1234567");
  EXPECT_EQ(CellText(0, 4), "    ");
  EXPECT_EQ(CellText(10000, 4), "10000");
}

// Sums of hours beyond 16 bits and beyond a cell print whole; a priority
// beyond the list counts under its last priority.
TEST_F(ReportsTest, SumsDoNotWrapAndWidenTheirCells) {
  AddReports(40, [](PrRecord& r, int) {
    r.Priority = 6;
    r.Est_IHours = r.Est_RHours = r.Est_VHours = 32767;
  });
  OpenProblemList();
  SetEntries("05-Mar-94", "05-Mar-94", "0001", "0001");
  const std::string bytes = Printed({&frmReports.chkWork});
  EXPECT_NE(bytes.find("\r\n  Investigation   1310680  " + std::string(24, ' ') + "1310680\r\n"),
            std::string::npos)
      << bytes;
  EXPECT_NE(bytes.find("\r\nTotal Hours       3932040  "), std::string::npos) << bytes;
}

// Hours that another tool stored beyond the record's 16 bits print and sum
// as stored, widening their columns.
TEST_F(ReportsTest, HoursBeyond16BitsPrintAsStored) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3";
  AddReports(1, [](PrRecord& r, int) { r.Priority = 1; });
  const std::string update =
      "sqlite3 '" + ProjectDbPath +
      "' 'UPDATE PR_Data SET Est_IHours = 40000, Act_IHours = 65536, Est_RHours = 32768, "
      "Act_RHours = -1, Est_VHours = 100000'";
  ASSERT_EQ(std::system(update.c_str()), 0);
  WriteTexts(1, {"", "", "", ""});
  OpenProblemList();
  SetEntries("05-Mar-94", "05-Mar-94", "0001", "0001");
  const std::string printout = Printed({&frmReports.chkRange, &frmReports.chkWork});
  for (const char* line : {
           "Investigation:                             40000    65536    ",
           "   Resolution:                             32768      -1    ",
           " Verification:                             100000       0    ",
           "  Investigation    40000   40000",
           "  Verification    100000  100000",
           "Total Hours       172768  172768",
       }) {
    EXPECT_NE(printout.find("\r\n" + std::string(line)), std::string::npos) << line << "\n"
                                                                            << printout;
  }
}

// Numbers of five digits are given whole, so the last reports of a large
// project can be printed.
TEST_F(ReportsTest, AProjectBeyond9999ReportsPrintsToItsLastNumber) {
  {
    auto table = store::Table::Open(ProjectDbPath, PrDataTable());
    table->Write([&] {
      PrRecord r;
      r.Status = kNew;
      r.Priority = 1;
      for (int n = 1; n <= 10001; ++n) {
        r.Number = static_cast<std::int16_t>(n);
        table->Insert(RowOf(r));
      }
    });
  }
  WriteTexts(10000, {"ten thousand", "", "", ""});
  WriteTexts(10001, {"one more", "", "", ""});
  OpenProblemList();
  script.Click("frmReports", "cmdClose");
  ShowReportsDialog();
  EXPECT_EQ(frmReports.txtLastPR.Text(), "10001");
  frmReports.txtFirstPR.SetText("10000");
  frmReports.chkRange.SetValue(1);
  EXPECT_TRUE(CheckReportEntries());
  EXPECT_EQ(PrintedNumbers(Printed({&frmReports.chkRange})), (std::vector<int>{10000, 10001}));
}

// Columns of a printout count cells: a wide character takes two, a combining
// mark none. The list lines keep their date in columns 70 to 78, and a report's
// title line its number in 72 to 75, the hours their columns after a name.
TEST_F(ReportsTest, WideAndDecomposedTextsKeepThePrintoutsColumns) {
  const char* const titles[] = {"日本語の請求書", "Cafe\u0301 prix", "Plain"};
  const char* const investigators[] = {"山田太郎", "Jose\u0301", "Bob"};
  AddReports(3, [&](PrRecord& r, int i) {
    r.Title = titles[i - 1];
    r.Investigator = investigators[i - 1];
    r.Est_IHours = 12;
    r.TranDate = kMar1;
  });
  for (int n = 1; n <= 3; ++n) WriteTexts(n, {"", "", "", ""});
  OpenProblemList();
  SetEntries("01-Mar-94", "05-Mar-94", "0001", "0003");
  const auto lines = [](const std::string& bytes) {
    std::vector<std::string> split;
    for (std::size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos;
         at = end + 2) {
      split.push_back(bytes.substr(at, end - at));
    }
    return split;
  };
  const std::vector<std::string> list = lines(Printed({&frmReports.chkList}));
  ASSERT_EQ(list.size(), 6u);  // the heading, a blank line, three reports, the form feed
  for (int n = 1; n <= 3; ++n) {
    const std::string& line = list[static_cast<std::size_t>(n + 1)];
    SCOPED_TRACE(line);
    EXPECT_EQ(text::CellCount(line), 78);
    EXPECT_EQ(AtCells(line, 9, text::CellCount(titles[n - 1])), titles[n - 1]);
    EXPECT_EQ(AtCells(line, 69, 9), "01-Mar-94");
  }
  int report = 0, investigation = 0;
  for (const std::string& line : lines(Printed({&frmReports.chkRange}))) {
    SCOPED_TRACE(line);
    if (line.starts_with("ALPHA ")) {
      ++report;
      EXPECT_EQ(AtCells(line, 11, 57), text::PadToCells(titles[report - 1], 57));
      EXPECT_EQ(AtCells(line, 67, 8), "    " + NumberText(report));
      EXPECT_EQ(text::CellCount(line), 75);
    } else if (line.starts_with("Investigation: ")) {
      ++investigation;
      EXPECT_EQ(AtCells(line, 15, 25), text::PadToCells(investigators[investigation - 1], 25));
      EXPECT_EQ(AtCells(line, 43, 4), "  12");  // columns 44 to 47
    }
  }
  EXPECT_EQ(report, 3);
  EXPECT_EQ(investigation, 3);
}

}  // namespace
