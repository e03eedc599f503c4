// The report commands from the command line refuse exactly what the screens
// refuse, with the screens' messages: every command from every state, with and
// without its privilege, run once through the EditPR menu's start and once as
// a subcommand, the expectation taken from the screens' run, not restated.
#include <functional>
#include <string>
#include <vector>

#include "list_fixture.h"
#include "platform/batch.h"
#include "records/fxwl2.h"
#include "records/scripting.h"
#include "shell/mainmenu.h"
#include "shell/scripted.h"
#include "workflow/editpr.h"

namespace {

// Runs a report command on report 1 twice, from the same stored status, and compares what the user
// is told. One helper starts it through the menu and cancels, the other runs it with arguments.
// Each attaches its own batch driver, which collects the messages, and goes back to the list if a
// form is still open, so the next run starts there. The status travels through the project table,
// so it has to be stored before every run.
class ScriptedTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    AddReports(1, [](PrRecord& r, int) { r.Investigator = r.Resolver = r.Verifier = "Alice"; });
    OpenProblemList();
  }
  void TearDown() override {
    // The tests attach drivers that are local to a function and gone by now, so the fixture's own
    // driver goes back before the base class tears down.
    ui::Attach(script);
    CommandTest::TearDown();
  }

  static void StoreStatus(PrStatus status) {
    auto shared = store::Table::Open(ProjectDbPath, PrDataTable());
    shared->SetIndex("IdxNumber");
    // A failed assertion here leaves only this helper; the calling test runs on.
    ASSERT_TRUE(shared->Seek(std::int64_t{1}));
    PrRecord r = RecordOf(shared->Read());
    r.Status = status;
    shared->Write([&] { shared->Update(RowOf(r)); });
  }

  struct Outcome {
    bool started = false;
    int status = script::kDone;
    std::vector<std::string> told;
  };

  static std::vector<std::string> Told(const ui::BatchDriver& batch) {
    std::vector<std::string> told;
    for (const auto& t : batch.Messages()) told.push_back(t.text);
    return told;
  }

  // The EditPR menu's start of the command, then Cancel.
  static Outcome OnTheScreens(Action action) {
    ui::BatchDriver batch;
    ui::Attach(batch);
    StartCommand(action);
    Outcome o;
    // Both results are read before ReturnToList, which ends the command and could add messages of
    // its own.
    o.started = frmMainMenu.menuSave.visible;
    o.told = Told(batch);
    ReturnToList();
    return o;
  }

  // The subcommand on report 1, already signed on.
  static Outcome AsASubcommand(Action action) {
    ui::BatchDriver batch;
    ui::Attach(batch);
    script::Context context{batch, [](script::Context&) {}};
    Outcome o;
    try {
      o.status = ReportCommand(action, {"1", "--close", "no"}, context);
    } catch (const script::Ended& end) {
      // A command may end by throwing instead of returning; its exit code then counts as the
      // status, so both ways compare alike.
      o.status = end.exit;
    }
    o.told = Told(batch);
    if (frmMainMenu.menuSave.visible) ReturnToList();
    return o;
  }
};

TEST_F(ScriptedTest, EveryCommandFromEveryStateRefusesAsTheScreensDo) {
  const Action actions[] = {Action::Assign, Action::Postpone, Action::Investigate, Action::Resolve,
                            Action::Verify, Action::Fail,     Action::Close,       Action::Modify};
  // Alice is also the investigator, resolver and verifier of report 1, so the rows differ only in
  // their privilege flags.
  const std::vector<std::pair<const char*, std::function<void()>>> users = {
      {"every privilege", [] { UserRecord = {"Alice", 1, 1, 1, 1, ""}; }},
      {"standard only", [] { UserRecord = {"Alice", 1, 0, 0, 0, ""}; }},
      {"assign only", [] { UserRecord = {"Alice", 0, 1, 0, 0, ""}; }},
  };
  int refused = 0, started = 0;
  for (const auto& [who, privileges] : users) {
    for (const Action action : actions) {
      // Counts through the status values, so a status added after kClosed would not be tested.
      for (PrStatus status = kNew; status <= kClosed; ++status) {
        SCOPED_TRACE(std::string(who) + ", " + LogVerb(action) + " from state " +
                     std::to_string(status));
        privileges();
        StoreStatus(status);
        const Outcome screens = OnTheScreens(action);
        // Stored again so that both runs start from the same status, whatever the first one did to
        // the report.
        StoreStatus(status);
        const Outcome scripted = AsASubcommand(action);
        if (!screens.started) {
          ++refused;
          EXPECT_EQ(scripted.status, script::kRefused);
          EXPECT_EQ(scripted.told, screens.told) << "the screens' own messages";
        } else {
          ++started;
          // Started: whatever follows is the save's own (a check of the form).
          for (const std::string& message : screens.told) {
            // Each message from the screens must turn up among the subcommand's, in any order;
            // extra ones are allowed.
            EXPECT_NE(std::find(scripted.told.begin(), scripted.told.end(), message),
                      scripted.told.end())
                << message;
          }
          EXPECT_TRUE(scripted.status == script::kDone || scripted.status == script::kRefused);
        }
      }
    }
  }
  // The table reaches both sides of each rule.
  EXPECT_GT(refused, 0);
  EXPECT_GT(started, 0);
}

TEST_F(ScriptedTest, ASubcommandFillsOnlyTheFieldsItsCommandOpens) {
  StoreStatus(kNew);
  ui::BatchDriver batch;
  ui::Attach(batch);
  script::Context context{batch, [](script::Context&) {}};
  // Investigate opens the investigation's actual hours, not the resolver.
  StoreStatus(kAssigned);
  EXPECT_THROW(
      {
        try {
          ReportCommand(Action::Investigate, {"1", "--resolver", "Bob"}, context);
        } catch (const script::Ended& e) {
          EXPECT_EQ(e.exit, script::kRefused);
          EXPECT_NE(std::string(e.what()).find("does not open that field"), std::string::npos);
          // Thrown on so that EXPECT_THROW sees it; the inner catch only checks the exit code and
          // message.
          throw;
        }
      },
      script::Ended);
  if (frmMainMenu.menuSave.visible) ReturnToList();
  // The refused command must not leave the report locked, as the next one works on the same
  // report.
  EXPECT_FALSE(ReportLocked());
  EXPECT_EQ(ReportCommand(Action::Investigate,
                          {"1", "--act-hours-investigation", "4", "--text", "investigation=Seen."},
                          context),
            script::kDone)
      << (batch.Messages().empty() ? "" : batch.Messages().back().text);
  // Read back from the table, so the checks see what was saved: kAssigned has become
  // kInvestigated, and the argument "4" is the number 4.
  auto shared = store::Table::Open(ProjectDbPath, PrDataTable());
  shared->SetIndex("IdxNumber");
  ASSERT_TRUE(shared->Seek(std::int64_t{1}));
  const PrRecord r = RecordOf(shared->Read());
  EXPECT_EQ(r.Status, kInvestigated);
  EXPECT_EQ(r.Act_IHours, 4);
}

}  // namespace
