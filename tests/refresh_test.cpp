// What a command does before the user edits: the local copy made anew with
// the report read again by its number, the edit lock that a second
// workstation is refused while the texts stay readable, the emptied form and
// the templates.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "screens/editwin.h"
#include "screens/pr.h"

namespace {

class RefreshTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    UseAlphaAsAlice();
    for (const char* title : {"first", "second"}) {
      PrRecord report;
      report.Title = title;
      ASSERT_NE(SaveNewReport(report, {std::string(title) + " texts", "", "", ""}), 0);
    }
    CurrentAction = Action::Viewing;
    ReportTable->SetIndex("IdxNumber");
    ASSERT_TRUE(ReportTable->Seek(std::int64_t{2}));
    ReadCurrentReport();
  }

  // Another workstation changes report 2's title in the shared database.
  void SavedElsewhere(const std::string& title) {
    auto shared = store::Table::Open(ProjectDbPath, PrDataTable());
    shared->SetIndex("IdxNumber");
    ASSERT_TRUE(shared->Seek(std::int64_t{2}));
    PrRecord r = RecordOf(shared->Read());
    r.Title = title;
    shared->Write([&] { shared->Update(RowOf(r)); });
  }
};

// The local copy's file: a new one each time the copy is made anew.
std::uintmax_t CopyFile() {
  struct stat st {};
  return ::stat(LocalCopyPath.c_str(), &st) == 0 ? static_cast<std::uintmax_t>(st.st_ino) : 0;
}

// Nobody has committed since the copy was made: the refresh makes none.
TEST_F(RefreshTest, AnUnchangedDatabaseIsNotCopiedAgain) {
  const std::uintmax_t copy = CopyFile();
  ASSERT_NE(copy, 0u);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(RefreshLocalDatabase());
    EXPECT_EQ(CopyFile(), copy);
    EXPECT_EQ(text::TrimRight(ProblemRecord.Title), "second");
  }
  SavedElsewhere("changed elsewhere");
  ASSERT_TRUE(RefreshLocalDatabase());
  EXPECT_NE(CopyFile(), copy);
  EXPECT_EQ(text::TrimRight(ProblemRecord.Title), "changed elsewhere");
}

// One write that adds many reports (an import) names each in the change
// sequence under its one counter: the copy takes them without a whole copy.
TEST_F(RefreshTest, AWriteOfManyReportsIsTakenIntoTheCopyByItsChanges) {
  const std::uintmax_t copy = CopyFile();
  std::vector<NewReport> added(3);
  for (std::size_t i = 0; i < added.size(); ++i) {
    added[i].record.Title = "imported " + std::to_string(i);
    added[i].record.Status = kNew;
    added[i].record.Originator = "Alice";
    added[i].texts.Description = "from another tracker";
    added[i].log.push_back({Action::Originate, "Alice", fs::Now()});
  }
  ASSERT_TRUE(WriteNewReports(added));
  EXPECT_EQ(CopyFile(), copy) << "copied whole";
  EXPECT_EQ(ReportTable->RecordCount(), 5);
  ASSERT_TRUE(RefreshLocalDatabase());
  EXPECT_EQ(CopyFile(), copy) << "a refresh after the import copied whole";
}

TEST_F(RefreshTest, AReportSavedElsewhereIsReadAgainAndShown) {
  SavedElsewhere("changed elsewhere");
  EXPECT_EQ(text::TrimRight(ProblemRecord.Title), "second");
  ASSERT_TRUE(RefreshLocalDatabase());
  EXPECT_EQ(text::TrimRight(ProblemRecord.Title), "changed elsewhere");
  EXPECT_EQ(text::TrimRight(frmProbRpt.txtTitle.Text()), "changed elsewhere");
  EXPECT_EQ(frmProbRpt.txtNumber.Text(), "0002");
}

TEST_F(RefreshTest, AReportNoLongerInTheDatabaseIsToldAndNotShown) {
  ProblemRecord.Number = 9;
  script.ExpectBox(
      "Problem report 0009 is no longer in the project database, which may have been restored "
      "or damaged.\r\nThe list is shown again.");
  EXPECT_FALSE(RefreshLocalDatabase());
}

// The lock is the report's text file held by one workstation: a second is
// refused, while reading the texts stays possible; it goes with its holder.
TEST_F(RefreshTest, ALockHeldElsewhereIsRefusedWhileTheTextsStayReadable) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    ui::Detach();
    const auto lock = fs::EditLock::Take(ReportTextPath(2));
    const char signal = lock ? 'y' : 'n';
    if (write(ready[1], &signal, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char signal = 0;
  ASSERT_EQ(read(ready[0], &signal, 1), 1);
  ASSERT_EQ(signal, 'y');
  script.ExpectBox("Problem report 0002 is being modified by another user.");
  EXPECT_FALSE(LockReport());
  EXPECT_FALSE(ReportLocked());
  ReadReportTexts();
  EXPECT_EQ(ReportTexts.Description, "second texts");
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_TRUE(LockReport());
  EXPECT_TRUE(ReportLocked());
  close(ready[0]);
  close(ready[1]);
}

TEST_F(RefreshTest, ClearReportFormEmptiesTheReportsFieldsAndTexts) {
  RecordToForm();
  frmProbRpt.txtStatus.SetText("Assigned");
  frmProbRpt.chkNotify.SetValue(1);
  frmProbRpt.txtHours[5].SetText("   7");
  frmEditWin.txtInfo.SetText("shown");
  ReportTexts = {"a", "b", "c", "d"};
  ClearReportForm();
  EXPECT_EQ(frmProbRpt.txtTitle.Text(), "");
  EXPECT_EQ(frmProbRpt.txtHours[5].Text(), "");
  EXPECT_EQ(frmProbRpt.chkNotify.Value(), 0);
  EXPECT_EQ(frmEditWin.txtInfo.Text(), "");
  EXPECT_EQ(FormatReportTexts(ReportTexts), FormatReportTexts({}));
  // Left to the caller.
  EXPECT_EQ(frmProbRpt.txtProject.Text(), "ALPHA");
  EXPECT_EQ(frmProbRpt.txtNumber.Text(), "0002");
  EXPECT_EQ(frmProbRpt.txtStatus.Text(), "Assigned");
}

TEST_F(RefreshTest, ATemplateIsItsLinesEachEndedByCrLf) {
  const struct {
    const char* bytes;
    const char* text;
  } cases[] = {
      {"Steps:\r\n1.\r\n", "Steps:\r\n1.\r\n"},
      {"no line end at the end", "no line end at the end\r\n"},
      {"lf\nonly\n", "lf\r\nonly\r\n"},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::ofstream(Home() + "/ALPHA/INV.TEM", std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_EQ(ReadTemplate("INV.TEM"), c.text) << c.bytes;
  }
  EXPECT_EQ(ReadTemplate("RES.TEM"), "");  // none: the text starts empty
}

}  // namespace
