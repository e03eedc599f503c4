// The print output and the destination dialog: ports resolved from their
// variables (a file, a print command) or the default devices, CR LF lines,
// the destination made on the first line and closed at the end, failures
// with their cause that leave it closed; and frmPrint choosing each port or
// a file, with the file's own checks before anything prints, its name
// reached and replaced from the keyboard, and the status bar's word on where
// a job went.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fixture.h"
#include "platform/printout.h"
#include "reports/printer.h"
#include "reports/reports.h"
#include "reports/rptsubs1.h"
#include "shell/mainmenu.h"
#include "shell/statbar.h"

namespace {

class PrintTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    for (const char* port : {"FXWL_LPT1", "FXWL_LPT2", "FXWL_LPT3"}) {
      fs::SetEnvForTest(port, std::string());
    }
  }
  void TearDown() override {
    for (const char* port : {"FXWL_LPT1", "FXWL_LPT2", "FXWL_LPT3"}) {
      fs::SetEnvForTest(port, std::nullopt);
    }
    ProgramTest::TearDown();
  }

  std::string PathOf(const std::string& name) const { return Home() + "/" + name; }

  static std::optional<std::string> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  static void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }

  // The cause of the print output's failure in body, "" when it did not fail.
  static std::string FailureOf(const std::function<void()>& body) {
    try {
      body();
    } catch (const printout::Error& e) {
      return e.cause;
    }
    return "";
  }

  static bool Contains(const std::string& s, const std::string& part) {
    return s.find(part) != std::string::npos;
  }

  // A short job: two lines and a page end.
  static void PrintJob(const std::string& first) {
    printout::PrintLine(first);
    printout::Print("b");
    printout::PrintLine("c");
    printout::NewPage();
    printout::EndDocument();
  }
};

TEST_F(PrintTest, PortsAreTheirVariablesOrTheDefaultDevicesAndOtherNamesFiles) {
  fs::SetEnvForTest("FXWL_LPT2", "/srv/print/lpt2.txt");
  fs::SetEnvForTest("FXWL_LPT3", "|lp -d office");
  const struct {
    const char* name;
    const char* target;
  } cases[] = {
      {"LPT1", "/dev/lp0"},
      {"lpt1", "/dev/lp0"},
      {"LPT2", "/srv/print/lpt2.txt"},
      {"LPT3", "|lp -d office"},
      {"LPT4", "LPT4"},
      {"out/report.txt", "out/report.txt"},
      {"|lp", "|lp"},  // a typed name is a file name, never a command
  };
  for (const auto& c : cases) EXPECT_EQ(printout::Target(c.name), c.target) << c.name;
  printout::SetDestination("lpt3");
  EXPECT_EQ(printout::Destination(), "LPT3");
}

TEST_F(PrintTest, LinesEndWithCrLfAndTheFileIsMadeOnTheFirstLineAndClosedAtTheEnd) {
  const std::string path = PathOf("out.txt");
  printout::SetDestination(path);
  printout::EndDocument();  // nothing written: nothing made
  EXPECT_FALSE(std::filesystem::exists(path));
  printout::PrintLine("a");
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(printout::IsOpen());
  printout::Print("b");
  printout::PrintLine("c");
  printout::NewPage();
  printout::EndDocument();
  EXPECT_FALSE(printout::IsOpen());
  EXPECT_EQ(Bytes(path), "a\r\nbc\r\n\f\r\n");
}

TEST_F(PrintTest, AFileBehindAPortCollectsEveryJobAndACommandGetsTheDocument) {
  const std::string lpt1 = PathOf("lpt1.txt");
  fs::SetEnvForTest("FXWL_LPT1", lpt1);
  fs::SetEnvForTest("FXWL_LPT2", "|cat > '" + PathOf("piped.txt") + "'");
  printout::SetDestination("LPT1");
  PrintJob("one");
  PrintJob("two");
  EXPECT_EQ(Bytes(lpt1), "one\r\nbc\r\n\f\r\ntwo\r\nbc\r\n\f\r\n");
  // A document larger than a pipe holds.
  const std::string line(999, 'x');
  printout::SetDestination("LPT2");
  for (int i = 0; i < 200; ++i) printout::PrintLine(line);
  printout::EndDocument();
  EXPECT_EQ(Bytes(PathOf("piped.txt"))->size(), 200u * 1001u);
}

// The command's own words are quoted, not shown on the terminal; a command
// that stops reading early is a failure, not the end of the program.
TEST_F(PrintTest, AFailingPrintCommandIsToldWithItsStatusAndWords) {
  fs::SetEnvForTest("FXWL_LPT1", "|cat >/dev/null; echo no such printer >&2; exit 3");
  fs::SetEnvForTest("FXWL_LPT2", "|head -c 10 >/dev/null");
  fs::SetEnvForTest("FXWL_LPT3", "|");
  printout::SetDestination("LPT1");
  std::string cause = FailureOf([] { PrintJob("a"); });
  EXPECT_TRUE(Contains(cause, "ended with status 3: no such printer")) << cause;
  EXPECT_FALSE(printout::IsOpen());

  printout::SetDestination("LPT2");
  cause = FailureOf([] {
    for (int i = 0; i < 20000; ++i) printout::PrintLine(std::string(100, 'y'));
    printout::EndDocument();
  });
  EXPECT_TRUE(Contains(cause, "stopped reading before the end of the document")) << cause;
  EXPECT_FALSE(printout::IsOpen());

  printout::SetDestination("LPT3");
  EXPECT_EQ(FailureOf([] { printout::PrintLine("a"); }), "no print command follows the \"|\"");
}

TEST_F(PrintTest, AFailureLeavesTheDestinationClosedAndTheNextLineStartsClean) {
  const std::string missing = PathOf("no/such/folder/lpt1.txt");
  fs::SetEnvForTest("FXWL_LPT1", missing);
  printout::SetDestination("LPT1");
  const std::string cause = FailureOf([] { printout::PrintLine("a"); });
  EXPECT_EQ(cause, missing + ": No such file or directory");
  EXPECT_FALSE(printout::IsOpen());
  fs::SetEnvForTest("FXWL_LPT1", PathOf("lpt1.txt"));
  PrintJob("a");
  EXPECT_EQ(Bytes(PathOf("lpt1.txt")), "a\r\nbc\r\n\f\r\n");
  // The default device names the variable that chooses another.
  if (!std::filesystem::exists("/dev/lp1")) {
    fs::SetEnvForTest("FXWL_LPT2", std::string());
    printout::SetDestination("LPT2");
    EXPECT_EQ(FailureOf([] { printout::PrintLine("a"); }),
              "/dev/lp1: No such file or directory. FXWL_LPT2 may name another device, a file "
              "or a print command (\"|lp\").");
  }
  printout::Reset();
  EXPECT_EQ(FailureOf([] { printout::PrintLine("a"); }), "No print destination has been chosen.");
}

// The dialog has deleted a file it may write over; one that appears
// afterwards is not written over.
TEST_F(PrintTest, AFileMadeAfterItWasChosenIsNotWrittenOver) {
  const std::string path = PathOf("late.txt");
  printout::SetDestination(path);
  Put(path, "someone else's");
  const std::string cause = FailureOf([] { printout::PrintLine("a"); });
  EXPECT_TRUE(Contains(cause, "was not written over")) << cause;
  EXPECT_EQ(Bytes(path), "someone else's");
}

TEST_F(PrintTest, EachPortIsChosenByItsOptionAndTheFileNameShowsOnlyForAFile) {
  ui::Load(frmPrint);
  for (const char* port : {"LPT1", "LPT2", "LPT3"}) {
    script.Then([] { EXPECT_FALSE(frmPrint.txtFilename.visible); })
        .Click("frmPrint", std::string("opt") + port)
        .Then([] { EXPECT_FALSE(frmPrint.lblFilename.visible); })
        .Click("frmPrint", "cmdOK");
    EXPECT_TRUE(ShowPrintDialog("Print Reports"));
    EXPECT_EQ(printout::Destination(), port);
  }
  script.Click("frmPrint", "optFile")
      .Then([] {
        EXPECT_TRUE(frmPrint.lblFilename.visible);
        EXPECT_TRUE(frmPrint.txtFilename.visible);
        ui::Refresh();
        ExpectScreen("print_file", ui::ScreenText());
      })
      .Click("frmPrint", "cmdCancel");
  EXPECT_FALSE(ShowPrintDialog("Print Problem Report"));
  EXPECT_FALSE(frmPrint.Visible());
  EXPECT_EQ(frmPrint.optFile.Value(), 1);  // kept for the next opening
}

TEST_F(PrintTest, AFileMustBeNamedAndWritableBeforeAnythingPrints) {
  const std::string inMissing = PathOf("missing/out.txt");
  script.Click("frmPrint", "optFile")
      .Click("frmPrint", "cmdOK")
      .ExpectBox("File name not entered")
      .Click("frmPrint", "txtFilename")
      .Type("   ")
      .Click("frmPrint", "cmdOK")
      .ExpectBox("File name not entered")
      .Click("frmPrint", "txtFilename")
      .Type(inMissing)
      .Click("frmPrint", "cmdOK")
      .ExpectBox("Can't print to " + inMissing + "\r\n\r\n" + PathOf("missing") +
                 ": No such file or directory")
      .Then([] { EXPECT_TRUE(frmPrint.Visible()); })
      .Click("frmPrint", "cmdCancel");
  EXPECT_FALSE(ShowPrintDialog("Print Reports"));
  EXPECT_FALSE(PrintChosen);
}

TEST_F(PrintTest, AnExistingFileIsWrittenOverOnlyAfterYes) {
  const std::string path = PathOf("old.txt");
  Put(path, "old printout");
  const std::string question = "File " + path + " already exists.\r\nDo you want to write over it?";
  script.Click("frmPrint", "optFile")
      .Click("frmPrint", "txtFilename")
      .Type(path)
      .Click("frmPrint", "cmdOK")
      .ExpectBox(question, ui::Answer::No)
      .Then([this, path] {
        EXPECT_TRUE(frmPrint.Visible());
        EXPECT_EQ(Bytes(path), "old printout");
      })
      .Click("frmPrint", "cmdOK")
      .ExpectBox(question, ui::Answer::Yes);
  EXPECT_TRUE(ShowPrintDialog("Print Reports"));
  EXPECT_FALSE(std::filesystem::exists(path));  // deleted; made anew on the first line
  EXPECT_EQ(printout::Destination(), path);
  PrintJob("new");
  EXPECT_EQ(Bytes(path), "new\r\nbc\r\n\f\r\n");
}

// A name typed in the file field is a file, also when it reads like a port:
// "lpt1" is the file of that name, and the port's output stays untouched.
TEST_F(PrintTest, AFileNamedLikeAPortIsAFile) {
  const std::string port = PathOf("port1.txt");
  fs::SetEnvForTest("FXWL_LPT1", port);
  Put(PathOf("lpt1"), "precious");
  script.Click("frmPrint", "optFile")
      .Click("frmPrint", "txtFilename")
      .Type("lpt1")
      .Click("frmPrint", "cmdOK")
      .ExpectBox("File lpt1 already exists.\r\nDo you want to write over it?", ui::Answer::Yes);
  EXPECT_TRUE(ShowPrintDialog("Print Reports"));
  PrintJob("new");
  EXPECT_EQ(Bytes(PathOf("lpt1")), "new\r\nbc\r\n\f\r\n");
  EXPECT_FALSE(std::filesystem::exists(port));
}

// The name remembered from the last time is replaced by what is typed, once
// the field is reached from the keyboard or by choosing a file.
TEST_F(PrintTest, ChoosingAFileGoesOnToItsNameAndTypingReplacesTheNameRemembered) {
  ui::Load(frmPrint);
  ui::Control& name = frmPrint.txtFilename;
  script.Click("frmPrint", "optFile")
      .Then([&name] { EXPECT_TRUE(name.HasFocus()); })
      .Type("first.txt")
      .Click("frmPrint", "cmdOK");
  EXPECT_TRUE(ShowPrintDialog("Print Reports"));
  EXPECT_EQ(printout::Destination(), "first.txt");
  script.Key('N', ui::shift::Alt)
      .Type("second.txt")
      .Then([&name] { EXPECT_EQ(name.Text(), "second.txt"); })
      .Key('1', ui::shift::Alt)
      .Then([&name] { EXPECT_FALSE(name.visible); })
      .Key('F', ui::shift::Alt)
      .Then([&name] {
        EXPECT_TRUE(name.HasFocus());
        EXPECT_EQ(name.SelLength(), 10);
      })
      .Type("third.txt")
      .Click("frmPrint", "cmdOK");
  EXPECT_TRUE(ShowPrintDialog("Print Reports"));
  EXPECT_EQ(printout::Destination(), "third.txt");
}

// From the keyboard: Enter prints where the option chosen says, also from a
// file's name just typed; Esc prints nothing.
TEST_F(PrintTest, EnterPrintsWhereTheOptionChosenSaysAndEscPrintsNothing) {
  ui::Load(frmPrint);
  script.Key('2', ui::shift::Alt).Key(ui::key::Enter);
  EXPECT_TRUE(ShowPrintDialog("Print Problem Report"));
  EXPECT_EQ(printout::Destination(), "LPT2");
  script.Key('F', ui::shift::Alt).Type("typed.txt").Key(ui::key::Enter);
  EXPECT_TRUE(ShowPrintDialog("Print Reports"));
  EXPECT_EQ(printout::Destination(), "typed.txt");
  script.Key('3', ui::shift::Alt).Key(ui::key::Esc);
  EXPECT_FALSE(ShowPrintDialog("Print Reports"));
  EXPECT_FALSE(PrintChosen);
}

// The status bar tells where a job went that went out whole, by the name the
// dialog shows, until the next key; a job that failed tells its box only.
TEST_F(PrintTest, APrintThatWentOutSaysWhereInTheStatusBarUntilTheNextKey) {
  UseAlphaAsAlice();
  ASSERT_EQ(SaveNewReport(SampleReport("one")), 1);
  ShowListWindow();
  const auto status = [] {
    return frmStatusBar.Visible() ? frmStatusBar.lblStatus.caption : std::string();
  };
  const auto seen = [] { return text::TrimRight(ui::ScreenLines()[23]); };
  script.Click("frmReports", "chkStatus")
      .Click("frmReports", "cmdPrint")
      .Click("frmPrint", "optFile")
      .Type("out.txt")
      .Click("frmPrint", "cmdOK")
      .Then([&] { EXPECT_EQ(seen(), "Printed to out.txt"); })
      .Click("frmReports", "cmdClose");
  ShowReportsDialog();
  EXPECT_EQ(status(), "Printed to out.txt");  // a click is no key
  EXPECT_TRUE(Bytes(PathOf("out.txt")).has_value());

  fs::SetEnvForTest("FXWL_LPT1", PathOf("lpt1.txt"));
  frmMainMenu.menuView.onClick();
  script.Click("frmPrint", "optLPT1").Click("frmPrint", "cmdOK");
  frmMainMenu.menuPrintPR.onClick();
  EXPECT_EQ(status(), "Printed to LPT1");
  EXPECT_EQ(seen(), "Printed to LPT1");
  script.Key(ui::key::Down).Then([&] { EXPECT_EQ(status(), ""); }).Then([] { ui::EndProgram(0); });
  EXPECT_THROW(ui::Run(), ui::ProgramEnd);

  fs::SetEnvForTest("FXWL_LPT1", PathOf("missing/lpt1.txt"));
  script.Click("frmPrint", "cmdOK")
      .ExpectBox("Can't print to LPT1\r\n\r\n" + PathOf("missing/lpt1.txt") +
                 ": No such file or directory");
  frmMainMenu.menuPrintPR.onClick();
  EXPECT_EQ(status(), "");
}

// A printout leaves a failure of its destination to its caller; the view
// mode's Print tells it once and leaves the destination closed.
TEST_F(PrintTest, APrintoutLeavesAFailureToTheCommandThatTellsItOnce) {
  UseAlphaAsAlice();
  ProblemRecord.Number = 1;
  EXPECT_EQ(FailureOf([] { PrintReport(); }), "No print destination has been chosen.");
  EXPECT_TRUE(script.BoxesSeen().empty());
  script.ExpectBox("Can't print to NULL FILE\r\n\r\nNo print destination has been chosen.");
  PrintProblemReport();
  fs::SetEnvForTest("FXWL_LPT1", "|cat >/dev/null; exit 2");
  printout::SetDestination("LPT1");
  script.ExpectBox(
      "Can't print to LPT1\r\n\r\nThe print command \"cat >/dev/null; exit 2\" "
      "ended with status 2");
  PrintProblemReport();
  EXPECT_FALSE(printout::IsOpen());
  EXPECT_EQ(script.BoxesSeen().size(), 2u);
}

}  // namespace
