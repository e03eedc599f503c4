// The priorities dialog: the fields filled from the data form's list without
// their digits, OK writing "k name" for each filled field k, the refusal of a
// gap or an empty list, the question before names change their numbers,
// Cancel changing nothing, and a save that fails keeping the list in use.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixture.h"
#include "records/util.h"
#include "screens/pr.h"
#include "setup/priority.h"

namespace {

class PriorityTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    UseAlphaAsAlice();
    ReadPriorities();
  }

  static std::vector<std::string> Default() {
    return {"1 Blocking", "2 Critical", "3 Major", "4 Minor", "5 Trivial"};
  }

  // The Priority table as stored, trailing blanks removed.
  static std::vector<std::string> Stored() {
    std::vector<std::string> rows;
    auto table = store::Table::Open(ProjectDbPath, PriorityTable(), store::Access::ReadOnly);
    for (table->MoveFirst(); !table->AtEOF(); table->MoveNext()) {
      rows.push_back(text::TrimRight(table->Read().Text(0)));
    }
    return rows;
  }

  // Sets the six fields, as typed over whatever they held.
  void SetFields(const std::vector<std::string>& names) {
    script.Then([names] {
      for (std::size_t i = 0; i < 6; ++i) {
        frmPriority.txtPriority[i].SetText(i < names.size() ? names[i] : "");
      }
    });
  }

  void Press(const char* button) { script.Click("frmPriority", button); }
};

TEST_F(PriorityTest, OpeningShowsTheNamesWithoutTheirDigits) {
  script.Then([this] {
    std::vector<std::string> fields;
    for (ui::Control& field : frmPriority.txtPriority) fields.push_back(field.Text());
    EXPECT_EQ(fields,
              (std::vector<std::string>{"Blocking", "Critical", "Major", "Minor", "Trivial", ""}));
    ExpectScreen("priority", ui::ScreenText());
  });
  Press("cmdCancel");
  ShowSetupPriorities();
}

// A nine-character name makes the longest caption stored whole; typing goes
// on at the field's front rather than past its nine characters.
TEST_F(PriorityTest, OkWritesEachFilledFieldWithItsNumberAndCancelNothing) {
  SetFields({"Blocking", "Serious", "Major", "Minor", "Trivial", "Immediate"});
  Press("cmdCancel");
  ShowSetupPriorities();
  EXPECT_EQ(Items(frmProbRpt.lstPriority), Default());
  EXPECT_EQ(Stored(), Default());

  SetFields({" Blocking ", "Serious", "Major", "Minor", "Trivial", "Immediate"});
  Press("cmdOK");
  ShowSetupPriorities();
  const std::vector<std::string> saved = {"1 Blocking", "2 Serious", "3 Major",
                                          "4 Minor",    "5 Trivial", "6 Immediate"};
  EXPECT_EQ(Items(frmProbRpt.lstPriority), saved);
  EXPECT_EQ(Stored(), saved);
  EXPECT_EQ(text::Length(saved[5]), kPriorityWidth);
  EXPECT_FALSE(frmPriority.Visible());

  script.Then([] { frmPriority.txtPriority[5].SetText(""); })
      .Click("frmPriority", "txtPriority", 5)
      .Type("Showstopper")
      .Then([] { EXPECT_EQ(text::Length(frmPriority.txtPriority[5].Text()), 9); });
  Press("cmdCancel");
  ShowSetupPriorities();
}

// Field 3 left empty would store 1, 2, 4, 5, 6, and every report of
// priority 4 or more would show the caption of the next one; an empty list
// would leave reports without captions.
TEST_F(PriorityTest, AGapOrAnEmptyListIsRefusedAndTheDialogStays) {
  SetFields({"Blocking", "Critical", "", "Minor", "Trivial", "Later"});
  Press("cmdOK");
  script
      .ExpectBox(
          "Priority 3 has no name.\r\nPriorities are numbered from 1 without gaps: fill it, or "
          "move the names after it up.")
      .Then([] {
        EXPECT_TRUE(frmPriority.Visible());
        EXPECT_TRUE(frmPriority.txtPriority[2].HasFocus());
      });
  SetFields({});
  Press("cmdOK");
  script.ExpectBox("Priority 1 needs a name: a project has at least one priority.");
  Press("cmdCancel");
  ShowSetupPriorities();
  EXPECT_EQ(Items(frmProbRpt.lstPriority), Default());
  EXPECT_EQ(Stored(), Default());
}

// A report stores the digit of the caption chosen and shows the list's entry
// of that number, so only a list numbered from 1 without gaps shows every
// report the caption it was given; the Part's gap (field 3 empty) would show
// a report of "4 Minor" as "5 Trivial".
TEST_F(PriorityTest, EveryCaptionTheDialogSavesIsShownAgainForTheReportsGivenIt) {
  SetFields({"Blocking", "Critical", "", "Minor", "Trivial"});
  Press("cmdOK");
  script.ExpectBox(
      "Priority 3 has no name.\r\nPriorities are numbered from 1 without gaps: fill it, or "
      "move the names after it up.");
  SetFields({"Blocking", "Critical", "Minor", "Trivial"});
  Press("cmdOK");
  script.ExpectBox(
      "Stored reports keep their priority numbers, so they will show\r\n"
      "  priority 3: 3 Minor instead of 3 Major\r\n"
      "  priority 4: 4 Trivial instead of 4 Minor\r\n"
      "  priority 5: no caption instead of 5 Trivial\r\n"
      "Save the priorities?",
      ui::Answer::Ok);
  ShowSetupPriorities();
  ASSERT_TRUE(script.Done());
  ASSERT_EQ(Items(frmProbRpt.lstPriority),
            (std::vector<std::string>{"1 Blocking", "2 Critical", "3 Minor", "4 Trivial"}));
  for (const std::string& caption : Items(frmProbRpt.lstPriority)) {
    ProblemRecord.Priority = static_cast<std::int16_t>(caption.front() - '0');
    RecordToForm();
    EXPECT_EQ(frmProbRpt.txtPriority.Text(), caption);
  }
}

// Stored reports keep their numbers: when names move to other numbers, or a
// number loses its name, OK tells what reports will show and asks; a rename
// in place is saved without a word.
TEST_F(PriorityTest, NamesMovingToOtherNumbersAreToldBeforeTheSave) {
  const std::string told =
      "Stored reports keep their priority numbers, so they will show\r\n"
      "  priority 3: 3 Minor instead of 3 Major\r\n"
      "  priority 4: 4 Trivial instead of 4 Minor\r\n"
      "  priority 5: no caption instead of 5 Trivial\r\n"
      "Save the priorities?";
  SetFields({"Blocking", "Critical", "Minor", "Trivial"});
  Press("cmdOK");
  script.ExpectBox(told, ui::Answer::Cancel).Then([] { EXPECT_TRUE(frmPriority.Visible()); });
  Press("cmdOK");
  script.ExpectBox(told, ui::Answer::Ok);
  ShowSetupPriorities();
  const std::vector<std::string> moved = {"1 Blocking", "2 Critical", "3 Minor", "4 Trivial"};
  EXPECT_EQ(Stored(), moved);

  SetFields({"Blocking", "Critical", "Normal", "Trivial"});
  Press("cmdOK");
  ShowSetupPriorities();
  EXPECT_EQ(Stored(),
            (std::vector<std::string>{"1 Blocking", "2 Critical", "3 Normal", "4 Trivial"}));
}

TEST_F(PriorityTest, ASaveThatFailsIsToldAndTheListInUseStays) {
  std::vector<std::string> told;
  SetFileErrorHandler([&told](const std::string& message, ui::Buttons, const std::string&) {
    told.push_back(message);
    return ui::Answer::Ok;
  });
  std::string saved;
  SetFields({"Blocking", "Serious", "Major", "Minor", "Trivial"});
  script.Then([&] {
    std::ifstream in(ProjectDbPath, std::ios::binary);
    saved.assign(std::istreambuf_iterator<char>(in), {});
    std::ofstream(ProjectDbPath, std::ios::binary | std::ios::trunc) << "damaged";
  });
  Press("cmdOK");
  script.Then([&] {
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("An error occurred while writing file " + ProjectDbPath, 0), 0u);
    EXPECT_TRUE(frmPriority.Visible());
    EXPECT_EQ(Items(frmProbRpt.lstPriority), Default());
    EXPECT_EQ(frmPriority.txtPriority[1].Text(), "Serious");
    std::ofstream(ProjectDbPath, std::ios::binary | std::ios::trunc) << saved;
  });
  // Once the cause is gone, OK again saves the edits.
  Press("cmdOK");
  ShowSetupPriorities();
  EXPECT_EQ(Stored()[1], "2 Serious");
}

}  // namespace
