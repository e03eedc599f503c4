// The form transfer and the data-entry checks: every field shows its column
// and reads it back (the conversions and their edge cases), and the checks of
// a save run in their order with their messages and focus.
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "records/fxwl.h"
#include "records/util.h"
#include "screens/editwin.h"
#include "screens/pr.h"

namespace {

// Puts a record on the report form, changes fields there, and then saves the form or runs the
// data-entry checks on it. ProblemRecord, ReportTexts, CurrentAction, WorkflowOptions and the two
// windows are globals shared with the program, so a test sets those it depends on before each
// call. RecordToForm fills the form from ProblemRecord; SavedFromForm stores the form with
// FormToRecord and reads the row back from the database. The checks are watched through scripted
// message boxes, which must be announced before ValidateReportForm or CheckDate runs.
class FormTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    UseAlphaAsAlice();
    ReadPriorities();
    // The report has to be stored as number 1, since SavedFromForm modifies it and then seeks that
    // number. An ASSERT is used because nothing after it makes sense without the row.
    ASSERT_EQ(SaveNewReport(Sample(), {"what", "", "", ""}), 1);  // the saves below update it
    ui::Show(frmProbRpt);
    ui::Show(frmEditWin);
  }

  // Texts are padded to their column widths so that the sample equals a stored row value for
  // value. Fields left out, such as RDate and Act_RHours, keep their defaults, and the tests rely
  // on that: the resolution date shows as empty.
  static PrRecord Sample() {
    PrRecord r;
    r.Number = 1;
    r.Title = text::PadRight("Keyboard stops", kTitleWidth);
    r.Priority = 3;
    r.Status = kAssigned;
    r.PType = text::PadRight("Software", kTypeWidth);
    r.Detect = text::PadRight("Code Review", kDetectWidth);
    r.Notify = 1;
    r.Originator = text::PadRight("Alice", kNameWidth);
    r.Investigator = text::PadRight("Bob", kNameWidth);
    r.Resolver = text::PadRight("Carol", kNameWidth);
    r.Verifier = text::PadRight("", kNameWidth);
    r.Closer = text::PadRight("", kNameWidth);
    r.ODate = 34394;  // 01-Mar-94
    // Four days after ODate, so 34394 + 4 gives 05-Mar-94 on the form.
    r.IDate = 34398;
    r.Est_IHours = 7;
    r.Act_IHours = 12;
    r.Est_RHours = 1234;
    return r;
  }

  // Saves the form as Save does after its checks, and gives the record read
  // back from the shared database.
  PrRecord SavedFromForm() {
    ForgetSaveProgress();  // a Modify of its own
    CurrentAction = Action::Modify;
    EXPECT_TRUE(FormToRecord());
    // Reads through a table opened for this purpose instead of looking at ProblemRecord, so the
    // tests compare what reached the database and not what is still in memory.
    auto table = store::Table::Open(ProjectDbPath, PrDataTable(), store::Access::ReadOnly);
    // Seek below is given a report number, so the index on numbers must be chosen first.
    table->SetIndex("IdxNumber");
    EXPECT_TRUE(table->Seek(std::int64_t{1}));
    return RecordOf(table->Read());
  }
};

TEST_F(FormTest, EachFieldShowsItsColumn) {
  ProblemRecord = Sample();
  RecordToForm();
  const ProbRptForm& f = frmProbRpt;
  EXPECT_EQ(f.txtProject.Text(), "ALPHA");
  EXPECT_EQ(f.txtNumber.Text(), "0001");
  EXPECT_EQ(f.txtTitle.Text(), Sample().Title);  // the stored 56 characters
  EXPECT_EQ(f.txtPriority.Text(), "3 Major");
  EXPECT_EQ(f.txtStatus.Text(), "Assigned");
  EXPECT_EQ(f.chkNotify.Value(), 1);
  EXPECT_EQ(f.chkAttachment.Value(), 0);
  EXPECT_EQ(f.txtOrigDate.Text(), "01-Mar-94");
  EXPECT_EQ(f.txtInvDate.Text(), "05-Mar-94");
  EXPECT_EQ(f.txtResDate.Text(), "");
  // Hours are right-aligned in four places: 7 gets three blanks, 12 gets two, and 1234 fills the
  // field. Index 0 is the estimate and index 3 the actual hours of investigation; index 1 is the
  // estimate for the resolution.
  EXPECT_EQ(f.txtHours[0].Text(), "   7");
  EXPECT_EQ(f.txtHours[3].Text(), "  12");
  EXPECT_EQ(f.txtHours[1].Text(), "1234");

  // The form still shows "3 Major" from the first call, so the empty text also proves that an
  // unknown priority clears the old caption.
  ProblemRecord.Priority = 9;  // no such entry in the list
  RecordToForm();
  EXPECT_EQ(f.txtPriority.Text(), "");
}

// The number on screen, in the row of the title: four digits at least, and
// every digit of the highest numbers.
TEST_F(FormTest, TheNumberShowsAllItsDigits) {
  const struct {
    // The cases end at 32767, the highest value this 16-bit type holds.
    std::int16_t number;
    const char* shown;
  } cases[] = {{1, "0001"}, {9999, "9999"}, {29999, "29999"}, {30000, "30000"}, {32767, "32767"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    ProblemRecord = Sample();
    ProblemRecord.Number = c.number;
    RecordToForm();
    // ScreenLines is read only after a refresh, so that it holds the record just put on the form.
    ui::Refresh();
    std::string row;
    for (const std::string& line : ui::ScreenLines()) {
      // The title marks the row to look at. If no line has it, row stays empty and the check below
      // fails.
      if (line.find("Keyboard stops") != std::string::npos) row = line;
    }
    // The blanks on both sides make this a match of the whole number: a 29999 cut to 2999 or run
    // into its neighbour would not be found.
    EXPECT_NE(row.find(std::string(" ") + c.shown + " "), std::string::npos) << row;
  }
}

TEST_F(FormTest, ARecordShownAndSavedComesBackTheSameWithTodayAsItsLastChange) {
  ProblemRecord = Sample();
  RecordToForm();
  const PrRecord saved = SavedFromForm();
  // Only the date of the last change may differ from the sample; a column lost or altered between
  // record, form and database shows up in the comparison of all values.
  PrRecord expected = Sample();
  expected.TranDate = DateSerial(1994, 3, 5);  // the fixture's today, a whole day
  EXPECT_EQ(RowOf(saved).values, RowOf(expected).values);
}

TEST_F(FormTest, FieldsAreReadBackAsTyped) {
  struct Case {
    const char* what;
    const char* priority;
    const char* hours;
    const char* title;
    std::int16_t priorityStored, hoursStored;
  };
  // Hours are rounded to whole numbers with halves going to the even side: 2.5 gives 2, while 3.5
  // and 4.5 both give 4. A priority is read from its leading digit, so "Major" without one gives
  // 0.
  const Case cases[] = {
      {"a priority's caption gives its digit", "3 Major", "2.5", "x", 3, 2},
      {"an empty priority gives 0", "", "3.5", "x", 0, 4},
      {"halves go to the even neighbour", "1 Blocking", "4.5", "x", 1, 4},
      {"letters give 0", "Major", "abc", "x", 0, 0},
      {"blanks before the number", "5 Trivial", "   17", "x", 5, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the sample again, so nothing typed in the case before is left on the
    // form.
    ProblemRecord = Sample();
    RecordToForm();
    frmProbRpt.txtPriority.SetText(c.priority);
    // Index 4 holds the actual hours of the resolution, which are read back as Act_RHours.
    frmProbRpt.txtHours[4].SetText(c.hours);
    frmProbRpt.txtTitle.SetText(std::string(60, 'T'));  // cut to its column
    const PrRecord saved = SavedFromForm();
    EXPECT_EQ(saved.Priority, c.priorityStored);
    EXPECT_EQ(saved.Act_RHours, c.hoursStored);
    EXPECT_EQ(saved.Title, std::string(kTitleWidth, 'T'));
  }
}

// The checks of a save, each on a form where only it fails: its message, the
// field with the focus afterwards, and that it comes before the later ones.
TEST_F(FormTest, TheChecksRunInTheirOrderWithTheirMessagesAndFocus) {
  ProbRptForm& f = frmProbRpt;
  ui::Control& info = frmEditWin.txtInfo;
  struct Case {
    const char* what;
    Action action;
    // Two values are told apart by the cases for the verifier: with 6, where verified reports
    // close, an assignment needs one; with 4, where resolved reports close, it does not.
    std::int16_t whenToClose;
    // Called after the form has been refilled, so it only has to spoil the field under test. The
    // lambdas hold references to the form and the text field.
    std::function<void()> arrange;  // on a form that passes every check
    std::string message;            // "" when the form passes
    ui::Control* focus;             // nullptr: wherever it was
  };
  const std::string dateMessage = "Date must have format dd-mmm-yy";
  // The number that starts a case's name is the check's place in the order. Some pairs mark a
  // border: a title of blanks counts as missing, but a priority of one blank passes because only
  // its length is tested; "31-Feb-94" has the right shape but names no day.
  const Case cases[] = {
      {"1 title", Action::Modify, 8, [&] { f.txtTitle.SetText("   "); }, "Title not entered.",
       nullptr},
      {"2 originator", Action::Modify, 8, [&] { f.txtOriginator.SetText(""); },
       "Originator not entered.", nullptr},
      {"3 date of origin", Action::Modify, 8, [&] { f.txtOrigDate.SetText("31-Feb-94"); },
       dateMessage, &f.txtOrigDate},
      {"status empty", Action::Modify, 8, [&] { f.txtStatus.SetText(""); }, "Status not entered.",
       &f.txtStatus},
      {"status naming no state", Action::Modify, 8, [&] { f.txtStatus.SetText("Xyz"); },
       "Status not entered.", &f.txtStatus},
      {"4 priority, length 0 only", Action::Modify, 8, [&] { f.txtPriority.SetText(""); },
       "Priority not entered.", nullptr},
      {"4 a blank priority is not empty", Action::Modify, 8, [&] { f.txtPriority.SetText(" "); },
       "", nullptr},
      {"5 problem type", Action::Modify, 8, [&] { f.txtProbType.SetText(""); },
       "Problem Type not entered.", nullptr},
      {"6 detection method", Action::Modify, 8, [&] { f.txtDetect.SetText(""); },
       "Detection Method not entered.", nullptr},
      {"7 resolver when assigning", Action::Assign, 8, [&] { f.txtResolver.SetText(" "); },
       "Resolver not entered.", &f.txtResolver},
      {"7 no resolver needed otherwise", Action::Modify, 8, [&] { f.txtResolver.SetText(""); }, "",
       nullptr},
      {"8 verifier when assigning", Action::Assign, 8, [&] { f.txtVerifier.SetText(""); },
       "Verifier not entered.", &f.txtVerifier},
      {"8 verifier when verified reports close", Action::Assign, 6,
       [&] { f.txtVerifier.SetText(""); }, "Verifier not entered.", &f.txtVerifier},
      {"8 no verifier when resolved reports close", Action::Assign, 4,
       [&] { f.txtVerifier.SetText(""); }, "", nullptr},
      {"9 closer", Action::Modify, 8, [&] { f.txtCloser.SetText(""); }, "Closer not entered.",
       &f.txtCloser},
      {"10 an empty investigation date passes when modifying", Action::Modify, 8,
       [&] { f.txtInvDate.SetText(""); }, "", nullptr},
      {"10 but not when investigating", Action::Investigate, 8, [&] { f.txtInvDate.SetText(""); },
       dateMessage, &f.txtInvDate},
      {"11 an empty resolution date fails even when modifying", Action::Modify, 8,
       [&] { f.txtResDate.SetText(""); }, dateMessage, &f.txtResDate},
      {"12 an empty verification date passes when modifying", Action::Modify, 8,
       [&] { f.txtVerDate.SetText(""); }, "", nullptr},
      {"13 date of closing", Action::Modify, 8, [&] { f.txtCloseDate.SetText("soon"); },
       dateMessage, &f.txtCloseDate},
      {"14 description when originating", Action::Originate, 8,
       [&] { ReportTexts.Description = ""; }, "Problem Description not entered.", &info},
      {"15 investigation", Action::Investigate, 8, [&] { ReportTexts.Investigation = ""; },
       "Problem Investigation not entered.", &info},
      {"16 resolution", Action::Resolve, 8, [&] { ReportTexts.Resolution = ""; },
       "Problem Resolution not entered.", &info},
      {"17 verification when failing", Action::Fail, 8, [&] { ReportTexts.Verification = ""; },
       "Problem Verification not entered.", &info},
      {"hours too large to store", Action::Modify, 8, [&] { f.txtHours[3].SetText("40000"); },
       "The actual hours of investigation must be a whole number from -32768 to 32767.",
       &f.txtHours[3]},
      {"1 comes before 2 and 3", Action::Modify, 8,
       [&] {
         // Three fields are wrong at once and only one box is expected, so the checks must stop at
         // the first failure.
         f.txtTitle.SetText("");
         f.txtOriginator.SetText("");
         f.txtOrigDate.SetText("x");
       },
       "Title not entered.", nullptr},
      {"9 comes before 11", Action::Modify, 8,
       [&] {
         f.txtCloser.SetText("");
         f.txtResDate.SetText("");
       },
       "Closer not entered.", &f.txtCloser},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A form that passes every check: every field open and filled.
    ProblemRecord = Sample();
    RecordToForm();
    for (ui::Control* field : DataFormFields()) field->enabled = true;
    info.enabled = true;  // the command's own text is open in the text window
    // The sample has no resolution date, and an empty one fails even for Modify, so it must be
    // filled or it would fail the cases meant to pass.
    f.txtResDate.SetText("06-Mar-94");
    f.txtVerDate.SetText("07-Mar-94");
    f.txtCloseDate.SetText("08-Mar-94");
    // Verifier and closer are blank in the sample and need names for the same reason.
    f.txtVerifier.SetText("Dave");
    f.txtCloser.SetText("Erin");
    ReportTexts = {"what", "why", "how", "checked"};
    frmEditWin.caption = kDescriptionCaption;
    CurrentAction = c.action;
    WorkflowOptions.WhenToClose = c.whenToClose;
    // Gives the focus a known place, so that a check that should leave it alone can be tested:
    // nullptr in a case is taken as this field below.
    f.txtProject.SetFocus();
    c.arrange();
    // A box is announced only for the failing cases; a passing form is expected to show none.
    if (!c.message.empty()) script.ExpectBox(c.message, ui::Answer::Ok, "Data Entry Error");
    EXPECT_EQ(ValidateReportForm(), c.message.empty());
    // Confirms that the announced box really appeared, not just that the form was refused.
    EXPECT_TRUE(script.Done());
    ui::Control* focus = c.focus ? c.focus : &f.txtProject;
    EXPECT_TRUE(focus->HasFocus()) << "the focus should be on " << focus->name;
  }
}

// A missing text of the command is shown in the text window for the user to
// write.
TEST_F(FormTest, AMissingTextIsShownInTheTextWindow) {
  const struct {
    Action action;
    const char* caption;
  } cases[] = {{Action::Investigate, kInvestigationCaption},
               {Action::Resolve, kResolutionCaption},
               {Action::Verify, kVerificationCaption}};
  for (const auto& c : cases) {
    CurrentAction = c.action;
    // Only the description is there, so whichever of the three actions runs, its own text is
    // missing.
    ReportTexts = {"what", "", "", ""};
    // The window starts on the description with its text, so the new caption and the empty text
    // below both prove that it was switched.
    frmEditWin.caption = kDescriptionCaption;
    frmEditWin.txtInfo.SetText("what");
    script.ExpectBox(std::string(c.caption) + " not entered.", ui::Answer::Ok, "Data Entry Error");
    EXPECT_FALSE(ValidateReportForm());
    EXPECT_EQ(frmEditWin.caption, c.caption);
    EXPECT_EQ(frmEditWin.txtInfo.Text(), "");
  }
}

TEST_F(FormTest, CheckDateTellsTheFormatOnce) {
  EXPECT_TRUE(CheckDate("05-Mar-94"));
  // Slashes, a one-digit day, a lower-case month and a four-digit year are accepted too, although
  // the message names one format only.
  EXPECT_TRUE(CheckDate("5/mar/1994"));
  for (const char* text : {"", "31-Feb-94", "05-Mrz-94", "yesterday"}) {
    script.ExpectBox("Date must have format dd-mmm-yy", ui::Answer::Ok, "Data Entry Error");
    EXPECT_FALSE(CheckDate(text)) << text;
    // Checked inside the loop so that a missing box is blamed on the text that should have raised
    // it.
    EXPECT_TRUE(script.Done());
  }
}

}  // namespace
