// The report record and its texts: numbering dense from 1 (also with two
// workstations originating at once), a retried save that never adds a second
// report, the row written whole, the text file's layout and its edge cases,
// and the transaction log line.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "fixture.h"
#include "list/pr_list.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/util.h"

namespace {

// Saves reports into a project database on disk and then reads the results back, mostly through
// fresh read-only opens of the table or from the text and log files, so a check does not rest on
// what the save left in memory. The save works from shared globals: CurrentAction tells the kind
// of save, ProblemRecord and ReportTexts hold what is saved, and ReportLock and ReportTable hold
// what is open, so tests set these before they call WriteReport or WriteReportTexts. An error box
// must be queued with script.ExpectBox before the call that raises it. The ReportTexts tests need
// no project, since they only format and parse strings.
class RecordsTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // Comes after the base SetUp: from here on the project is ALPHA under Home() and the user is
    // Alice, which the paths and log lines expected below rely on.
    UseAlphaAsAlice();
  }

  static PrRecord NewReport(const std::string& title) { return SampleReport(title); }

  // Originates a report as a whole command does and returns its number, 0 on
  // failure.
  int Originate(const std::string& title) { return SaveNewReport(NewReport(title)); }

  // Reads the numbers from the shared database, not from the local copy. The walk follows the
  // number index, so expected lists can be written in ascending order, and a gap or a duplicate
  // shows as a different list.
  std::vector<int> SharedNumbers() {
    std::vector<int> numbers;
    auto table = store::Table::Open(ProjectDbPath, PrDataTable(), store::Access::ReadOnly);
    table->SetIndex("IdxNumber");
    for (table->MoveFirst(); !table->AtEOF(); table->MoveNext()) {
      numbers.push_back(static_cast<int>(table->Read().Int(0)));
    }
    return numbers;
  }

  // Binary mode keeps CR LF as two characters, so line ends are compared too. A file that cannot
  // be opened gives an empty string, not an error.
  std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(RecordsTest, NumbersStartAtOneAndStayDense) {
  EXPECT_EQ(Originate("first"), 1);
  EXPECT_EQ(NumberText(ProblemRecord.Number), "0001");
  EXPECT_EQ(Originate("second"), 2);
  EXPECT_EQ(Originate("third"), 3);
  EXPECT_EQ(SharedNumbers(), (std::vector<int>{1, 2, 3}));
  // Four digits are a minimum width: 42 is filled up with zeros, while 10000 keeps all five
  // digits.
  EXPECT_EQ(NumberText(42), "0042");
  EXPECT_EQ(NumberText(10000), "10000");
}

TEST_F(RecordsTest, TwoWorkstationsOriginatingAtOnceGetDifferentNumbers) {
  constexpr int kWorkstations = 3;
  constexpr int kEach = 25;
  std::vector<pid_t> children;
  for (int w = 0; w < kWorkstations; ++w) {
    // Processes rather than threads, so that each workstation has its own copy of the program's
    // globals and opens the database for itself.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ui::Detach();
      bool ok = true;
      for (int i = 0; i < kEach && ok; ++i) {
        auto shared = store::Table::Open(ProjectDbPath, PrDataTable());
        PrRecord record = NewReport("from workstation " + std::to_string(w));
        try {
          // The insert runs inside Write, so finding the next number and adding the row belong to
          // one write. Were the number chosen before it, two processes could pick the same one.
          shared->Write([&] { InsertNewReport(*shared, record); });
        } catch (const store::Error&) {
          // A failed expectation in a child would not reach the parent's test result, so the
          // failure is carried out by the exit status instead.
          ok = false;
        }
      }
      // Leaves without running destructors or exit handlers: the child must neither tear down the
      // project its parent still uses nor go on to the tests that follow.
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  // All children have to end before the numbers are read, or rows still to be written would be
  // missing from the count.
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // 3 workstations with 25 reports each must give exactly 1 to 75: a lost insert makes the list
  // shorter, a number given twice appears twice.
  std::vector<int> expected;
  for (int n = 1; n <= kWorkstations * kEach; ++n) expected.push_back(n);
  EXPECT_EQ(SharedNumbers(), expected);
}

TEST_F(RecordsTest, ARetriedOriginateUpdatesTheRowItNumberedBefore) {
  ASSERT_EQ(Originate("first try"), 1);
  ProblemRecord.Title = "second try";  // the user fixed something and saves again
  // No ForgetSaveProgress stands between the two saves, so they count as one edit, and the second
  // must find row 1 instead of adding row 2.
  ASSERT_TRUE(WriteReport());
  EXPECT_EQ(SharedNumbers(), std::vector<int>{1});
  auto table = store::Table::Open(ProjectDbPath, PrDataTable(), store::Access::ReadOnly);
  table->MoveFirst();
  EXPECT_EQ(text::TrimRight(table->Read().Text(1)), "second try");
}

// Whether a save inserts or updates follows from the command and from what
// this edit has saved before, never from the number the record holds.
TEST_F(RecordsTest, ASaveInsertsOnlyForAnOriginateNotYetNumbered) {
  // numberInRecord is put into ProblemRecord before the save, and again before a retry, to show
  // that for an originate the save does not go by it.
  struct Case {
    const char* what;
    Action command;
    int numberInRecord;
    bool retry;   // Save again after a first save of the same edit
    int savedAs;  // the report the save wrote
    int rowsAfter;
  };
  // Each case starts with reports 1 to 5. An originate therefore ends as number 6 with 6 rows,
  // whatever number the record held, while Modify and Assign write the report they name and leave
  // 5 rows.
  const Case cases[] = {
      {"New from the list's start", Action::Originate, 0, false, 6, 6},
      {"New while 0005 is current adds 0006 and leaves 0005 unchanged", Action::Originate, 5, false,
       6, 6},
      {"New saved again updates the 0006 it numbered", Action::Originate, 5, true, 6, 6},
      {"Modify of 0003", Action::Modify, 3, false, 3, 5},
      {"Modify of 0003 saved again", Action::Modify, 3, true, 3, 5},
      {"Assign of 0002", Action::Assign, 2, false, 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The project is made anew for each case, so numbering starts at 1 again and no log line of an
    // earlier case is counted.
    std::filesystem::remove_all(Home() + "/ALPHA");
    MakeProjects({"ALPHA"});
    SetHome(Home());
    SetCurrentProject("ALPHA");
    CurrentUser = "Alice";
    for (int i = 1; i <= 5; ++i) ASSERT_EQ(Originate("report " + std::to_string(i)), i);
    ForgetSaveProgress();  // the edit under test begins
    CurrentAction = c.command;
    ProblemRecord = NewReport("saved by the case");
    ProblemRecord.Number = static_cast<std::int16_t>(c.numberInRecord);
    ReportTexts = {"what happened", "", "", ""};
    ASSERT_TRUE(WriteReport());
    if (c.retry) {
      // Undoes the number the first save put into the record. In the retried originate it goes
      // from 6 back to 5, and the save must still update 0006 from what it remembers; going by the
      // record would overwrite 0005.
      ProblemRecord.Number = static_cast<std::int16_t>(c.numberInRecord);
      ProblemRecord.Title = "saved again";
      ASSERT_TRUE(WriteReport());
    }
    EXPECT_EQ(ProblemRecord.Number, c.savedAs);
    EXPECT_EQ(SharedNumbers().size(), static_cast<std::size_t>(c.rowsAfter));
    auto table = store::Table::Open(ProjectDbPath, PrDataTable(), store::Access::ReadOnly);
    table->SetIndex("IdxNumber");
    // Looks at all rows, not just the saved one, so a save that hit the wrong report shows. With
    // savedAs 3, reports 1, 2, 4 and 5 must still have their first titles.
    for (int n = 1; n <= c.rowsAfter; ++n) {
      ASSERT_TRUE(table->Seek(std::int64_t{n}));
      const std::string title = text::TrimRight(RecordOf(table->Read()).Title);
      if (n == c.savedAs) {
        EXPECT_EQ(title, c.retry ? "saved again" : "saved by the case") << n;
      } else {
        EXPECT_EQ(title, "report " + std::to_string(n)) << n;
      }
    }
    // One log line for the save, however often it was saved.
    const std::string log = FileText(Home() + "/ALPHA/transact.log");
    const std::string verb = LogVerb(c.command);
    std::size_t lines = 0;
    // Number and verb are searched together, so the "originated" lines of the five prepared
    // reports do not count for a Modify of 0003. Stepping on by one character keeps find from
    // returning the same match forever.
    for (std::size_t at = 0;
         (at = log.find("PR " + NumberText(c.savedAs) + " was " + verb, at)) != std::string::npos;
         ++at) {
      ++lines;
    }
    EXPECT_EQ(lines, 1u) << log;
  }
}

TEST_F(RecordsTest, UpdateRewritesTheWholeRowPaddedToItsWidths) {
  ASSERT_EQ(Originate("short title"), 1);
  CurrentAction = Action::Modify;
  ProblemRecord.Priority = 1;
  ProblemRecord.TranDate = 34500;
  ASSERT_TRUE(WriteReport());
  auto table = store::Table::Open(ProjectDbPath, PrDataTable(), store::Access::ReadOnly);
  table->MoveFirst();
  const PrRecord back = RecordOf(table->Read());
  // Compared without trimming, because the padding itself is under test: the row is to hold the
  // title filled up to kTitleWidth.
  EXPECT_EQ(back.Title, text::PadRight("short title", kTitleWidth));
  EXPECT_EQ(back.Originator, text::PadRight("Alice", kNameWidth));
  EXPECT_EQ(back.Priority, 1);
  EXPECT_EQ(back.TranDate, 34500);
  EXPECT_EQ(back.IDate, 0);  // an empty completion date stays 0
  EXPECT_EQ(DateText(back.IDate), "");
}

TEST_F(RecordsTest, AFailedWriteSaysWhichFileAndWhyAndKeepsTheRecord) {
  ASSERT_EQ(Originate("kept"), 1);
  std::ofstream(ProjectDbPath, std::ios::trunc) << "damaged beyond repair, not a database";
  std::string description;
  try {
    // Takes the cause from the store itself, so the box below is compared with the real wording
    // and not with a copy of it that could go stale.
    store::Table::Open(ProjectDbPath, PrDataTable())->RecordCount();
  } catch (const store::Error& e) {
    description = e.description;
  }
  // Had the damaged file opened without an error, description would be empty and the box expected
  // below would prove nothing about the cause.
  ASSERT_FALSE(description.empty());
  CurrentAction = Action::Modify;
  ProblemRecord.Title = "changed";
  script.ExpectBox(
      "Problem report 0001 could not be saved to file " + ProjectDbPath + "\r\n\r\n" + description,
      ui::Answer::Ok, "Error");
  EXPECT_FALSE(WriteReport());
  EXPECT_EQ(ProblemRecord.Title, "changed");  // still there for the retry
  EXPECT_EQ(ProblemRecord.Number, 1);
}

// The local copy is this workstation's own business: when it cannot be made
// anew after a save, the box names the local file and the cause, the save
// stands and the old copy still serves the list.
// Every row of a report table, in insertion order, as stored.
std::vector<std::vector<store::Value>> AllRows(store::Table& table) {
  std::vector<std::vector<store::Value>> rows;
  table.SetIndex("");
  for (table.MoveFirst(); !table.AtEOF(); table.MoveNext()) rows.push_back(table.Read().values);
  return rows;
}

// Tells a file changed in place from one replaced by a new file: the path stays the same but the
// inode differs. Gives 0 when the path cannot be read.
std::uintmax_t InodeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uintmax_t>(st.st_ino) : 0;
}

// While nobody else writes, a save puts its row into the local copy too
// instead of copying the database: the copy stays equal to the shared one.
// After another workstation's write the save copies again.
TEST_F(RecordsTest, ASaveKeepsTheLocalCopyEqualToTheSharedDatabase) {
  ASSERT_EQ(Originate("first"), 1);
  const std::uintmax_t copy = InodeOf(LocalCopyPath);
  ASSERT_EQ(Originate("second"), 2);
  CurrentAction = Action::Modify;
  ProblemRecord.Title = "second, changed";
  ASSERT_TRUE(WriteReport());
  EXPECT_EQ(InodeOf(LocalCopyPath), copy) << "no copy was made";
  auto shared = store::Table::Open(ProjectDbPath, PrDataTable(), store::Access::ReadOnly);
  EXPECT_EQ(AllRows(*ReportTable), AllRows(*shared));
  shared.reset();

  {  // another workstation
    auto other = store::Table::Open(ProjectDbPath, PrDataTable());
    // Writes straight to the shared table without WriteReport, so this workstation's local copy
    // learns nothing of the third report.
    other->Write([&] {
      PrRecord third = NewReport("from elsewhere");
      InsertNewReport(*other, third);
    });
  }
  // The number is 4 although the local copy holds only two reports at this point, so it must come
  // from the shared database.
  ASSERT_EQ(Originate("fourth"), 4);
  EXPECT_NE(InodeOf(LocalCopyPath), copy) << "copied anew";
  shared = store::Table::Open(ProjectDbPath, PrDataTable(), store::Access::ReadOnly);
  EXPECT_EQ(AllRows(*ReportTable), AllRows(*shared));
}

TEST_F(RecordsTest, ALocalCopyThatCannotBeMadeAfterASaveIsToldAndTheSaveStands) {
  ASSERT_EQ(Originate("first"), 1);
  ASSERT_NE(ReportTable, nullptr);
  const std::string local = LocalCopyPath;
  {  // another workstation writes, so the next save copies the database
    auto other = store::Table::Open(ProjectDbPath, PrDataTable());
    other->SetIndex("IdxNumber");
    ASSERT_TRUE(other->Seek(std::int64_t{1}));
    PrRecord first = RecordOf(other->Read());
    first.Title = "changed elsewhere";
    // Changes a row but adds none, so the next originate still gets number 2.
    other->Write([&] { other->Update(RowOf(first)); });
  }
  std::filesystem::create_directory(local + ".new");  // where the new copy would be made
  script.ExpectBox(
      "The report was saved, but this workstation's copy of the project database could not be "
      "made anew in file " +
          local + "\r\n\r\nThe path names a folder, not a file.",
      ui::Answer::Ok, "Error");
  EXPECT_EQ(Originate("second"), 2) << "the save itself stands";
  EXPECT_EQ(SharedNumbers(), (std::vector<int>{1, 2}));
  ASSERT_NE(ReportTable, nullptr);
  // The shared database has two reports by now. The one row here shows that the failed copy
  // neither closed nor emptied the table the list reads from.
  EXPECT_EQ(ReportTable->RecordCount(), 1);  // the old copy, until the next refresh
  std::filesystem::remove(local + ".new");
  ASSERT_TRUE(BringLocalCopyUpToDate());
  EXPECT_EQ(ReportTable->RecordCount(), 2);
}

// A log that cannot take the line does not hold up the save: the report is
// saved and stays, the user is told the line is missing, and Save again adds
// it without a second row.
TEST_F(RecordsTest, ALogThatCannotBeWrittenIsToldAndSaveAgainAddsTheLine) {
  ASSERT_EQ(Originate("first"), 1);
  const std::string log = Home() + "/ALPHA/transact.log";
  std::filesystem::remove(log);
  // A folder under the log's name cannot be opened for appending, so the log line fails while the
  // database stays writable.
  std::filesystem::create_directory(log);  // refuses to be appended to
  std::string cause;
  // Fetches the cause by the same call failing on the same path, for the text of the box below.
  ASSERT_FALSE(fs::AppendLine(log, "probe", &cause));
  // Ends the edit that saved "first". Without this the next originate would count as a retry and
  // update report 1 instead of adding report 2.
  ForgetSaveProgress();
  CurrentAction = Action::Originate;
  ProblemRecord = NewReport("second");
  ReportTexts = {"what", "", "", ""};
  script.ExpectBox(
      "Problem report 0002 was saved, but its line is missing from the transaction "
      "log. Save again to add it. File " +
          log + "\r\n\r\n" + cause,
      ui::Answer::Ok, "Error");
  // False means that the save is not complete, not that nothing was written: the row is already
  // there, as the next check shows.
  EXPECT_FALSE(WriteReport());
  EXPECT_EQ(SharedNumbers(), (std::vector<int>{1, 2}));  // the save stands
  std::filesystem::remove(log);
  // The row is known to be saved, so this call has just the log line left to add.
  EXPECT_TRUE(WriteReport());
  EXPECT_EQ(SharedNumbers(), (std::vector<int>{1, 2}));
  // The log was removed after the first report, so its whole text must be the one line for report
  // 2.
  EXPECT_EQ(FileText(log), LogLine(2, Action::Originate, "Alice", fs::Now()) + "\r\n");
}

TEST_F(RecordsTest, AMissingRowIsReportedNotInserted) {
  ASSERT_EQ(Originate("only"), 1);
  CurrentAction = Action::Assign;
  // Only report 1 exists. An update that finds no row must fail, for inserting one would break the
  // dense numbering with a 7 after the 1.
  ProblemRecord.Number = 7;
  script.ExpectBox("Problem report 0007 could not be saved to file " + ProjectDbPath +
                       "\r\n\r\nThe report is not in the file.",
                   ui::Answer::Ok, "Error");
  EXPECT_FALSE(WriteReport());
  EXPECT_EQ(SharedNumbers(), std::vector<int>{1});
}

TEST(ReportTexts, FileLayoutIsFourMarkedSectionsWithCrLf) {
  const ReportTextSet texts{"line one\r\nline two", "", "fixed", ""};
  // Every text is followed by CR LF even when it is empty, which gives the blank line after
  // $INVESTIGATION: and $VERIFICATION:.
  EXPECT_EQ(FormatReportTexts(texts),
            "$DESCRIPTION:\r\nline one\r\nline two\r\n$INVESTIGATION:\r\n\r\n$RESOLUTION:\r\n"
            "fixed\r\n$VERIFICATION:\r\n\r\n");
}

TEST(ReportTexts, ReadingBackFollowsTheMarkersExactly) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    ReportTextSet expected;
  };
  // The line end that follows a text belongs to the layout, not to the text. In the first case
  // "a\r\n" is stored as the lines "a" and "", and joining these with CR LF gives "a\r\n" again,
  // so a last empty line survives.
  const std::vector<Case> cases = {
      {"round trip with an empty text and a last empty line",
       text::SplitLines(FormatReportTexts({"a\r\n", "", "b\r\nc", "d"})),
       {"a\r\n", "", "b\r\nc", "d"}},
      {"empty lines at the start of a text are lost",
       {"$DESCRIPTION:", "", "", "text", "$INVESTIGATION:"},
       {"text", "", "", ""}},
      {"lines before the first marker are ignored",
       {"junk", "$RESOLUTION:", "$DESCRIPTION:", "desc"},
       {"desc", "", "", ""}},
      {"a marker inside the investigation ends it there",
       {"$DESCRIPTION:", "d", "$INVESTIGATION:", "i1", "$RESOLUTION:", "r1", "r2"},
       {"d", "i1", "r1\r\nr2", ""}},
      {"markers in other case or with a blank are text",
       {"$DESCRIPTION:", "$investigation:", " $INVESTIGATION:", "$INVESTIGATION: "},
       {"$investigation:\r\n $INVESTIGATION:\r\n$INVESTIGATION: ", "", "", ""}},
      {"no marker ends the verification",
       {"$DESCRIPTION:", "$INVESTIGATION:", "$RESOLUTION:", "$VERIFICATION:", "v", "$DESCRIPTION:"},
       {"", "", "", "v\r\n$DESCRIPTION:"}},
      {"a file without the description marker gives four empty texts",
       {"$INVESTIGATION:", "i", "$RESOLUTION:", "r"},
       {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    const ReportTextSet got = ParseReportTexts(c.lines);
    EXPECT_EQ(got.Description, c.expected.Description) << c.name;
    EXPECT_EQ(got.Investigation, c.expected.Investigation) << c.name;
    EXPECT_EQ(got.Resolution, c.expected.Resolution) << c.name;
    EXPECT_EQ(got.Verification, c.expected.Verification) << c.name;
  }
}

// Every text line that reads as a marker, in every text and place, and lines
// a user typed that look like stored ones, read back as they were saved.
TEST(ReportTexts, TextLinesThatReadAsMarkersReadBackExactly) {
  // Pointers to members let the same loops put the text into each of the four sections in turn.
  std::string ReportTextSet::*const sections[] = {
      &ReportTextSet::Description, &ReportTextSet::Investigation, &ReportTextSet::Resolution,
      &ReportTextSet::Verification};
  // The last two already begin with more than one $. They have to be escaped as well, or a typed
  // "$$DESCRIPTION:" would come back as "$DESCRIPTION:".
  const std::vector<std::string> lines = {"$DESCRIPTION:",  "$INVESTIGATION:", "$RESOLUTION:",
                                          "$VERIFICATION:", "$$DESCRIPTION:",  "$$$RESOLUTION:"};
  for (std::string ReportTextSet::*section : sections) {
    for (const std::string& line : lines) {
      for (const std::string& body :
           {line, "before\r\n" + line + "\r\nafter", "before\r\n" + line, line + "\r\n" + line}) {
        // The other sections hold one letter each, so text that spills over a section's end, or a
        // section cut short, shows in a neighbour too.
        ReportTextSet texts{"d", "i", "r", "v"};
        texts.*section = body;
        const std::string file = FormatReportTexts(texts);
        const ReportTextSet got = ParseReportTexts(text::SplitLines(file));
        for (std::string ReportTextSet::*each : sections) {
          EXPECT_EQ(got.*each, texts.*each) << text::Shown(file);
        }
      }
    }
  }
}

TEST(ReportTexts, OnlyLinesThatReadAsMarkersAreStoredEscaped) {
  // One more $ goes before a line made up of one or more $ and a marker's word with its colon:
  // "$$DESCRIPTION:" is stored as "$$$DESCRIPTION:". A lone line feed starts a line as well, so
  // the marker after "x\n" is escaped while the line feed itself stays.
  EXPECT_EQ(FormatReportTexts({"$INVESTIGATION:\r\n$$DESCRIPTION:", "", "", "x\n$VERIFICATION:"}),
            "$DESCRIPTION:\r\n$$INVESTIGATION:\r\n$$$DESCRIPTION:\r\n$INVESTIGATION:\r\n\r\n"
            "$RESOLUTION:\r\n\r\n$VERIFICATION:\r\nx\n$$VERIFICATION:\r\n");
  // Near misses are stored as they are, so such files stay byte for byte.
  const std::string nearMisses =
      "$investigation:\r\n $INVESTIGATION:\r\n$INVESTIGATION: \r\n$INVESTIGATION:\r\r\n"
      "$$\r\n$\r\nRESOLUTION:\r\n$$RESOLUTION:x\r\n$RESOLUTION\r\nx$RESOLUTION:";
  EXPECT_EQ(FormatReportTexts({nearMisses, "", "", nearMisses}),
            "$DESCRIPTION:\r\n" + nearMisses + "\r\n$INVESTIGATION:\r\n\r\n$RESOLUTION:\r\n\r\n" +
                "$VERIFICATION:\r\n" + nearMisses + "\r\n");
}

TEST_F(RecordsTest, TextsAreWrittenWholeAndReadBack) {
  ProblemRecord.Number = 42;
  EXPECT_EQ(ReportTextPath(42), Home() + "/ALPHA/0042.PR");
  EXPECT_EQ(ReportTextPath(10000), Home() + "/ALPHA/10000.PR");
  ReportTexts = {"Größe\r\nzweite Zeile", "inv", "", "ver\r\n"};
  ASSERT_TRUE(WriteReportTexts());
  EXPECT_EQ(FileText(ReportTextPath(42)), FormatReportTexts(ReportTexts));
  // Emptied first, so that the texts checked below can only have come from the file.
  ReportTexts = {};
  ReadReportTexts();
  EXPECT_EQ(ReportTexts.Description, "Größe\r\nzweite Zeile");
  EXPECT_EQ(ReportTexts.Verification, "ver\r\n");
  // No file with the .tmp ending may stay beside the report's file after a successful write.
  EXPECT_FALSE(std::filesystem::exists(ReportTextPath(42) + ".tmp"));
}

TEST_F(RecordsTest, AMissingTextFileIsReportedAndGivesEmptyTexts) {
  ProblemRecord.Number = 9;
  // Old texts must be cleared when the file cannot be read, or those of the report shown before
  // would appear under report 9.
  ReportTexts = {"stale", "stale", "stale", "stale"};
  std::vector<std::string> lines;
  std::string cause;
  ASSERT_FALSE(fs::ReadLines(Home() + "/ALPHA/0009.PR", lines, &cause));
  script.ExpectBox("Can't open file " + Home() + "/ALPHA/0009.PR\r\n\r\n" + cause);
  ReadReportTexts();
  EXPECT_EQ(ReportTexts.Description, "");
  EXPECT_EQ(ReportTexts.Verification, "");
}

TEST_F(RecordsTest, TextsOfAReportLockedElsewhereAreNotWrittenAndStayInMemory) {
  ProblemRecord.Number = 5;
  ReportTexts = {"old", "", "", ""};
  ASSERT_TRUE(WriteReportTexts());
  // Another edit holds the report: a lock of its own on the same file.
  auto elsewhere = fs::EditLock::Take(ReportTextPath(5));
  ASSERT_NE(elsewhere, nullptr);
  std::string error;
  // A second lock on the same file is refused even within one process, which lets this test play
  // both workstations. The refusal also supplies the cause that the box must show.
  ASSERT_EQ(fs::EditLock::Take(ReportTextPath(5), &error), nullptr);
  ReportTexts = {"new", "", "", ""};
  script.ExpectBox("The texts of problem report 0005 could not be saved to file " +
                       ReportTextPath(5) + "\r\n\r\n" + error,
                   ui::Answer::Ok, "Error");
  EXPECT_FALSE(WriteReportTexts());
  EXPECT_EQ(ReportTexts.Description, "new");
  // The refused save must leave the file as it was, and the check before this one shows that the
  // new text is kept for another try.
  EXPECT_EQ(FileText(ReportTextPath(5)), FormatReportTexts({"old", "", "", ""}));
}

TEST_F(RecordsTest, TheHeldEditLockWritesTheTextsAndKeepsHoldingTheReport) {
  ProblemRecord.Number = 6;
  ReportLock = fs::EditLock::Take(ReportTextPath(6));
  ASSERT_NE(ReportLock, nullptr);
  ReportTexts = {"held", "", "", ""};
  // The write has to go through the lock in ReportLock. Taking a second one would be refused, as
  // in the test before this one.
  ASSERT_TRUE(WriteReportTexts());
  EXPECT_EQ(FileText(ReportTextPath(6)), FormatReportTexts(ReportTexts));
  // Saving in the middle of an edit must not let the report go: another lock is refused until
  // ReleaseReportLock is called.
  EXPECT_EQ(fs::EditLock::Take(ReportTextPath(6)), nullptr);
  ReleaseReportLock();
  EXPECT_NE(fs::EditLock::Take(ReportTextPath(6)), nullptr);
}

TEST_F(RecordsTest, LogLineHasTheDateTimeNumberVerbAndUser) {
  const fs::Clock at{1995, 3, 15, 14, 2, 33};
  // LogLine is given its time, but AppendLogLine takes no arguments and reads the clock, so the
  // clock is set to the same moment.
  fs::SetClockForTest(at);
  EXPECT_EQ(LogLine(7, Action::Assign, "SMITH", at),
            "03-15-1995 14:02:33  PR 0007 was assigned by SMITH.");
  // The user's name goes into the line as it is given, with its trailing blanks, and a five-digit
  // number is not cut.
  EXPECT_EQ(LogLine(12345, Action::Modify, "Alice   ", at),
            "03-15-1995 14:02:33  PR 12345 was modified by Alice   .");
  ProblemRecord.Number = 1;
  CurrentAction = Action::Originate;
  ASSERT_TRUE(AppendLogLine());
  EXPECT_EQ(FileText(Home() + "/ALPHA/transact.log"),
            "03-15-1995 14:02:33  PR 0001 was originated by Alice.\r\n");
}

TEST_F(RecordsTest, CurrentReportCheckRefusesWhenNoRowIsCurrent) {
  script.ExpectBox("Not a valid PR");
  // The new project has no reports, so no row can be current. The result is -1 here, against 0
  // when a report is current.
  EXPECT_EQ(CheckCurrentReport(), -1);
}

}  // namespace
