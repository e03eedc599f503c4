// The list dialog for problem types and detection methods: the copy it
// edits, ADD in sorted place, the refusals (a duplicate in other letter case,
// an empty entry, the 31st detection method, an entry not listed), OK
// replacing the data form's list and its table, and Cancel changing nothing.
#include <string>
#include <vector>

#include "fixture.h"
#include "records/util.h"
#include "screens/pr.h"
#include "setup/type.h"

namespace {

class TypeTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    UseAlphaAsAlice();
    ReadProblemTypes();
    ReadDetectMethods();
  }

  static std::vector<std::string> Stored(const store::TableDef& def) {
    std::vector<std::string> rows;
    auto table = store::Table::Open(ProjectDbPath, def, store::Access::ReadOnly);
    for (table->MoveFirst(); !table->AtEOF(); table->MoveNext()) {
      rows.push_back(text::TrimRight(table->Read().Text(0)));
    }
    return rows;
  }

  void Enter(const std::string& item) {
    script.Then([item] { frmType.txtItem.SetText(item); });
  }
  void Add(const std::string& item) {
    Enter(item);
    script.Click("frmType", "cmdAdd");
  }
  void Delete(const std::string& item) {
    Enter(item);
    script.Click("frmType", "cmdDelete");
  }

  static std::vector<std::string> Types() { return {"Documentation", "Hardware", "Software"}; }
};

TEST_F(TypeTest, AddedTypesTakeTheirSortedPlaceAndOkSavesThem) {
  script.Then([this] {
    EXPECT_EQ(frmType.caption, "Problem Type Setup");
    EXPECT_EQ(frmType.lblItem.caption, "Problem Type");
    EXPECT_EQ(Items(frmType.lstItem), Types());
  });
  Add("  Firmware ");
  script.Then([this] {
    EXPECT_EQ(Items(frmType.lstItem),
              (std::vector<std::string>{"Documentation", "Firmware", "Hardware", "Software"}));
    EXPECT_EQ(frmType.lstItem.ListIndex(), 1);
    EXPECT_EQ(frmType.txtItem.Text(), "");
    EXPECT_TRUE(frmType.txtItem.HasFocus());
    ExpectScreen("type_problem", ui::ScreenText());
  });
  // A click on an entry copies it for DELETE.
  script.ClickItem("frmType", "lstItem", 2).Then([] {
    EXPECT_EQ(frmType.txtItem.Text(), "Hardware");
  });
  script.Click("frmType", "cmdDelete").Click("frmType", "cmdOK");
  ShowSetupProbTypes();
  const std::vector<std::string> saved = {"Documentation", "Firmware", "Software"};
  EXPECT_EQ(Items(frmProbRpt.lstProbType), saved);
  EXPECT_EQ(Stored(PRTypeTable()), saved);
  EXPECT_FALSE(frmType.Visible());
}

// Each refusal quotes the entry as typed and changes nothing; problem types
// are not limited, detection methods stop at 30.
TEST_F(TypeTest, RefusalsNameTheListAndChangeNothing) {
  Add("software");
  script.ExpectBox("Problem Type 'software' is already in the list");
  Add("   ");
  script.ExpectBox("Problem Type not specified");
  Delete("");
  script.ExpectBox("Problem Type not specified");
  Delete("Firmware");
  script.ExpectBox("Problem Type 'Firmware' is not in list");
  for (int i = 4; i <= 31; ++i) Add("Type " + std::to_string(100 + i));
  script.Then([] { EXPECT_EQ(frmType.lstItem.ListCount(), 31); }).Click("frmType", "cmdCancel");
  ShowSetupProbTypes();
  EXPECT_EQ(Items(frmProbRpt.lstProbType), Types());
  EXPECT_EQ(Stored(PRTypeTable()), Types());

  script.Then([] {
    EXPECT_EQ(frmType.caption, "Detection Method Setup");
    EXPECT_EQ(frmType.lblItem.caption, "Detection Method");
  });
  for (int i = 8; i <= 30; ++i) Add("Method " + std::to_string(100 + i));
  Add("Method 131");
  script.ExpectBox("List is full");
  Delete("Soak Test");
  script.ExpectBox("Detection Method 'Soak Test' is not in list");
  Add("beta test");
  script.ExpectBox("Detection Method 'beta test' is already in the list");
  script.Then([] { EXPECT_EQ(frmType.lstItem.ListCount(), 30); }).Click("frmType", "cmdOK");
  ShowSetupDetect();
  EXPECT_EQ(frmProbRpt.lstDetect.ListCount(), 30);
  EXPECT_EQ(Stored(DetectTable()).size(), 30u);
  EXPECT_EQ(Items(frmProbRpt.lstDetect), Stored(DetectTable()));
}

TEST_F(TypeTest, CancelAfterAddsAndDeletesLeavesListAndTableAsTheyWere) {
  const std::vector<std::string> methods = Stored(DetectTable());
  Add("Fuzzing");
  Delete("Beta Test");
  Delete("code review");
  script.Then([] { EXPECT_EQ(frmType.lstItem.ListCount(), 6); }).Key(ui::key::Esc);
  ShowSetupDetect();
  EXPECT_EQ(Items(frmProbRpt.lstDetect), methods);
  EXPECT_EQ(Stored(DetectTable()), methods);
  // The next opening starts again from the data form's list.
  script.Then([&methods] { EXPECT_EQ(Items(frmType.lstItem), methods); })
      .Click("frmType", "cmdCancel");
  ShowSetupDetect();
}

}  // namespace
