// The save's pending record and its numbering, within one workstation: a
// lost row never makes a new report take another's number or texts, a text
// file no stored report owns is moved aside, a save whose texts or line could
// not be written leaves them pending (and shown) until Save again or the next
// refresh completes them, and the local copy follows the changes row by row.
#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/pending.h"
#include "screens/pr.h"

namespace {

class PendingTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    UseAlphaAsAlice();
  }

  static PrRecord NewReport(const std::string& title) { return SampleReport(title); }

  int Originate(const std::string& title) {
    return SaveNewReport(NewReport(title), {title + " described", "", "", ""});
  }

  std::string Dir() const { return Home() + "/ALPHA"; }

  // What a save is told when a folder stands in the log's place.
  std::string MissingLine(int number) const {
    return "Problem report " + NumberText(number) +
           " was saved, but its line is missing from the transaction log. Save again to add "
           "it. File " +
           Dir() + "/transact.log\r\n\r\nA folder was found in its place.";
  }

  static std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    fs::ReadEndedLines(Dir() + "/transact.log", lines);
    return lines;
  }

  static long PendingCount() {
    auto pending = store::Table::Open(ProjectDbPath, PendingTable(), store::Access::ReadOnly);
    return pending->RecordCount();
  }

  // Every row of a table of a database, as stored.
  static std::vector<std::vector<store::Value>> Rows(const std::string& db,
                                                     const store::TableDef& def) {
    std::vector<std::vector<store::Value>> rows;
    auto table = store::Table::Open(db, def, store::Access::ReadOnly);
    for (table->MoveFirst(); !table->AtEOF(); table->MoveNext()) {
      rows.push_back(table->Read().values);
    }
    return rows;
  }

  static void ExpectCopyEqualsShared() {
    for (const store::TableDef* def : {&PrDataTable(), &PendingTable(), &ChangesTable()}) {
      EXPECT_EQ(Rows(LocalCopyPath, *def), Rows(ProjectDbPath, *def)) << def->name;
    }
  }

  // Originates report 2 while a folder stands in the log's place: the save
  // is told that its line is missing and fails, with its row committed. The
  // log is put back afterwards.
  void SaveTwoWhileTheLogRefuses(const std::string& description) {
    const std::string log = Dir() + "/transact.log";
    std::filesystem::rename(log, log + ".kept");
    std::filesystem::create_directory(log);
    ForgetSaveProgress();
    CurrentAction = Action::Originate;
    ProblemRecord = NewReport("two");
    ReportTexts = {description, "", "", ""};
    script.ExpectBox(MissingLine(2), ui::Answer::Ok, "Error");
    RecordToForm();  // saved from the form, as Save does
    EXPECT_FALSE(FormToRecord());
    std::filesystem::remove(log);
    std::filesystem::rename(log + ".kept", log);
  }

  // The log holds two lines, the second report 2's origination.
  void ExpectTwoLogLines() const {
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("PR 0002 was originated"), std::string::npos);
  }

  // Removes a report's row from the shared database, as damage would.
  static void LoseRow(int number) {
    auto shared = store::Table::Open(ProjectDbPath, PrDataTable());
    shared->SetIndex("IdxNumber");
    ASSERT_TRUE(shared->Seek(std::int64_t{number}));
    shared->Write([&] { shared->Delete(); });
  }
};

TEST_F(PendingTest, ANewReportAfterALostRowTakesTheNextFreeNumberAndNoOthersTexts) {
  ASSERT_EQ(Originate("one"), 1);
  ASSERT_EQ(Originate("two"), 2);
  ASSERT_EQ(Originate("three"), 3);
  const std::string third = FileText(Dir() + "/0003.PR");
  LoseRow(2);
  EXPECT_EQ(Originate("four"), 4) << "3 is taken though only two rows are left";
  EXPECT_EQ(FileText(Dir() + "/0003.PR"), third);
  EXPECT_NE(FileText(Dir() + "/0004.PR").find("four described"), std::string::npos);
  const std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_NE(log.back().find("PR 0004 was originated"), std::string::npos);
  EXPECT_EQ(PendingCount(), 0);
}

TEST_F(PendingTest, ATextFileOfNoStoredReportIsMovedAsideNotOverwritten) {
  ASSERT_EQ(Originate("one"), 1);
  std::ofstream(Dir() + "/0002.PR", std::ios::binary) << "$DESCRIPTION:\r\nleft behind\r\n";
  ASSERT_EQ(Originate("two"), 2);
  EXPECT_EQ(FileText(Dir() + "/0002.PR.orphan"), "$DESCRIPTION:\r\nleft behind\r\n");
  EXPECT_NE(FileText(Dir() + "/0002.PR").find("two described"), std::string::npos);
}

// The log refuses the line: the row and its texts stand, the line is owed in
// the pending record, the report reads with its saved texts, and Save again
// appends the line once.
TEST_F(PendingTest, ALineTheLogRefusedIsOwedUntilSaveAgainAppendsItOnce) {
  ASSERT_EQ(Originate("one"), 1);
  SaveTwoWhileTheLogRefuses("two described");
  EXPECT_EQ(PendingCount(), 1);
  EXPECT_EQ(LogLines().size(), 1u);
  EXPECT_EQ(frmProbRpt.txtNumber.Text(), "0002") << "the stored number, not TBD";
  ExpectCopyEqualsShared();
  const PrRecord saved = ProblemRecord;
  ReportTexts = {};
  ReadReportTexts();
  EXPECT_EQ(ReportTexts.Description, "two described") << "the saved texts, from the record";

  ProblemRecord = saved;
  ReportTexts = {"two described again", "", "", ""};
  ASSERT_TRUE(WriteReport()) << "Save again";
  EXPECT_EQ(PendingCount(), 0);
  ExpectTwoLogLines();
  EXPECT_NE(FileText(Dir() + "/0002.PR").find("two described again"), std::string::npos);
  ExpectCopyEqualsShared();
}

// Texts that could not reach their file are read from the pending record,
// so View and the printouts show what was saved with the row.
TEST_F(PendingTest, TextsThatCouldNotBeWrittenAreReadFromThePendingRecord) {
  ASSERT_EQ(Originate("one"), 1);
  std::filesystem::create_directory(Dir() + "/0002.PR.tmp");
  script.ExpectBox("The texts of problem report 0002 could not be saved to file " + Dir() +
                       "/0002.PR\r\n\r\nThe temporary file 0002.PR.tmp is in the way: a folder "
                       "was found there.",
                   ui::Answer::Ok, "Error");
  EXPECT_EQ(SaveNewReport(NewReport("two"), {"two described", "", "", ""}), 0);
  EXPECT_EQ(PendingCount(), 1);
  EXPECT_EQ(LogLines().size(), 1u) << "no line before the texts";
  ReportTexts = {};
  ReadReportTexts();
  EXPECT_EQ(ReportTexts.Description, "two described");
  std::filesystem::remove(Dir() + "/0002.PR.tmp");
  ASSERT_TRUE(WriteReport()) << "Save again";
  EXPECT_EQ(PendingCount(), 0);
  ExpectTwoLogLines();
  EXPECT_NE(FileText(Dir() + "/0002.PR").find("two described"), std::string::npos);
}

// A save cancelled after its log refused the line: the next refresh that
// finds the lock free completes the record, the line appended once.
TEST_F(PendingTest, ASaveLeftPendingIsCompletedByTheNextRefresh) {
  ShowListWindow();
  ASSERT_EQ(Originate("one"), 1);
  SaveTwoWhileTheLogRefuses("two described");
  ReleaseReportLock();  // the edit is cancelled
  ForgetSaveProgress();
  ProblemRecord.Number = 1;
  ASSERT_TRUE(RefreshLocalDatabase());
  EXPECT_EQ(PendingCount(), 0);
  ExpectTwoLogLines();
  EXPECT_NE(FileText(Dir() + "/0002.PR").find("two described"), std::string::npos);
  ExpectCopyEqualsShared();
}

// Saves here and writes by another connection keep the copy equal to the
// shared database; a writer that keeps no change rows makes it copy whole.
TEST_F(PendingTest, TheLocalCopyFollowsEveryChangeAndCopiesWholeAfterAnUnknownWriter) {
  ShowListWindow();
  for (const char* title : {"one", "two", "three"}) ASSERT_GT(Originate(title), 0);
  ExpectCopyEqualsShared();
  {  // a writer that keeps no change sequence
    auto other = store::Table::Open(ProjectDbPath, PrDataTable());
    other->SetIndex("IdxNumber");
    ASSERT_TRUE(other->Seek(std::int64_t{2}));
    PrRecord two = RecordOf(other->Read());
    two.Title = "changed by hand";
    other->Write([&] { other->Update(RowOf(two)); });
  }
  ProblemRecord.Number = 2;
  ASSERT_TRUE(RefreshLocalDatabase());
  EXPECT_EQ(text::TrimRight(ProblemRecord.Title), "changed by hand");
  ExpectCopyEqualsShared();
  ASSERT_EQ(Originate("four"), 4);
  ExpectCopyEqualsShared();
}

// A restore, or a copy renamed into place: the refresh opens the new file.
TEST_F(PendingTest, ADatabaseReplacedUnderTheWorkstationIsOpenedAnew) {
  ShowListWindow();
  ASSERT_EQ(Originate("one"), 1);
  const std::string backup = Home() + "/backup.MDB";
  store::CopyDatabase(ProjectDbPath, backup);
  ASSERT_EQ(Originate("two"), 2);
  std::filesystem::rename(backup, ProjectDbPath);  // the restore
  ProblemRecord.Number = 1;
  ASSERT_TRUE(RefreshLocalDatabase());
  EXPECT_EQ(ReportTable->RecordCount(), 1);
  EXPECT_EQ(Originate("two again"), 2) << "the save writes the restored file";
  EXPECT_EQ(Rows(ProjectDbPath, PrDataTable()).size(), 2u);
  ExpectCopyEqualsShared();
}

// The temporaries a killed save left go when a workstation opens the
// project; one a living save may still be writing (just made) stays.
TEST_F(PendingTest, LeftoverTemporariesAreRemovedAtTheNextStart) {
  ASSERT_EQ(Originate("one"), 1);
  const std::string old = Dir() + "/0001.PR.tmp", fresh = Dir() + "/DES.TEM.tmp";
  std::ofstream(old) << "half a save";
  std::ofstream(fresh) << "being written";
  std::filesystem::last_write_time(
      old, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
  ShowListWindow();
  EXPECT_FALSE(std::filesystem::exists(old));
  EXPECT_TRUE(std::filesystem::exists(fresh));
}

}  // namespace
