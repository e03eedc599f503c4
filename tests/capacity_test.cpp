// A project at its largest: 32767 reports. The list walks to its End Of List
// line past the last of them, and a further report is refused with a message
// instead of a number that does not fit.
#include <cstdlib>

#include "list_fixture.h"

namespace {

class CapacityTest : public ListTest {};

TEST_F(CapacityTest, AFullProjectListsToItsEndAndRefusesAnotherReport) {
  const std::string gen = std::string(FIXWELL_BIN_DIR) + "/fixwell-gen --home " + Home() +
                          " --project ALPHA --reports 32767 --text-bytes 8 >/dev/null";
  ASSERT_EQ(std::system(gen.c_str()), 0);
  OpenProblemList();
  ASSERT_EQ(SelectedCount, kMaxReports);
  ListPosition top = kMaxReports - 20, target = kMaxReports;
  ShowListPage(top, target);
  LineDown();
  EXPECT_EQ(CurrentPosition, kMaxReports + 1);
  EXPECT_EQ(Line(CurrentRow), "End Of List");
  EXPECT_EQ(frmProbList.scrVertical.Value(), kMaxReports + 1);

  CurrentAction = Action::Originate;
  ProblemRecord = PrRecord{};
  ProblemRecord.Title = "one too many";
  script.ExpectBox("The new problem report could not be saved to file " + ProjectDbPath +
                       "\r\n\r\nThe project already holds 32767 problem reports, the most it can "
                       "hold.",
                   ui::Answer::Ok, "Error");
  EXPECT_FALSE(WriteReport());
  EXPECT_EQ(
      store::Table::Open(ProjectDbPath, PrDataTable(), store::Access::ReadOnly)->RecordCount(),
      kMaxReports);
}

}  // namespace
