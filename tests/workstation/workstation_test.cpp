// The report commands across workstations: each workstation a separate
// process (ws_worker) on one home, a folder or a server database, ordered by
// the test through its input. Two edits of one report, a state changed
// elsewhere, simultaneous originates, the commands that lock before they
// read, a save killed at random moments, a save made elsewhere between a
// command's fresh read and its lock, and a workstation killed in an edit. On
// a server home also: saving workstations (save_worker) killed at random
// moments, and many saving at once.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fault/save_plan.h"
#include "workstation/workstation.h"

namespace {

using namespace ws;

// The saving workstations on one server home and the saves each makes: at
// about 130 saves a second on the test server (each commit synced), 16 x 500
// runs for about a minute.
constexpr int kSavers = 16, kSavesEach = 500;

// Two workstations start Investigate on one report: the second is refused by
// the lock and changes nothing, the first saves, and the second then finds
// the new state.
TEST_P(EitherHomeTest, TheSecondOfTwoEditsIsRefusedByTheLockAndTheFirstSaveStands) {
  AddReports(1, [](PrRecord& r, int) { r.Status = kAssigned; });
  WriteTexts(1, {"the description", "", "", ""});
  auto a = Start("Alice"), b = Start("Bob");
  ASSERT_EQ(a->Do("current 1"), "ready list");
  ASSERT_EQ(b->Do("current 1"), "ready list");
  ASSERT_EQ(a->Do("start investigate"), Question("Investigation", "Alice"));
  ASSERT_EQ(a->Do("answer yes"), "ready edit") << a->Output();
  const auto before = RowOf(Shared(1)).values;

  EXPECT_EQ(b->Do("start investigate"), Question("Investigation", "Bob"));
  EXPECT_EQ(b->Do("answer yes"), LockRefusal(1)) << b->Output();
  EXPECT_EQ(b->Do("answer ok"), "ready list");
  EXPECT_EQ(RowOf(Shared(1)).values, before) << "the refused edit changed the report";
  EXPECT_TRUE(Log().empty());

  EXPECT_EQ(a->Do("field txtHours(3) 7"), "ready edit");
  EXPECT_EQ(a->Do("text Investigation Alice looked\\nand found the cause"), "ready edit");
  EXPECT_EQ(a->Do("save"), "ready list") << a->Output();
  const PrRecord saved = Shared(1);
  EXPECT_EQ(saved.Status, kInvestigated);
  EXPECT_EQ(text::TrimRight(saved.Investigator), "Alice");
  EXPECT_EQ(saved.Act_IHours, 7);
  EXPECT_EQ(TextsOf(1).Investigation, "Alice looked\r\nand found the cause");
  EXPECT_EQ(TextsOf(1).Description, "the description");
  EXPECT_EQ(LogOf(1), std::vector<std::string>{" was investigated by Alice."});
  EXPECT_TRUE(LockFree(1));

  // The second workstation now reads the saved state.
  EXPECT_EQ(b->Do("start investigate"),
            Box("The status of problem 0001 has been changed by another user."));
  EXPECT_EQ(b->Do("answer ok"), "ready list");
  EXPECT_EQ(b->ListLineOf(1), ExpectedLine(1));
}

// Verify of a report another workstation has just failed and saved: the
// status-changed message, the list shows the failed report, and the failure
// stands alone.
TEST_P(EitherHomeTest, VerifyOfAReportFailedElsewhereIsRefusedAndTheListShowsTheFailure) {
  AddReports(1, [](PrRecord& r, int) {
    r.Status = kResolved;
    r.Resolver = r.Verifier = "Bob";
  });
  WriteTexts(1, {"the description", "", "the fix", ""});
  auto a = Start("Alice"), b = Start("Bob");
  ASSERT_EQ(a->Do("current 1"), "ready list");
  ASSERT_EQ(b->Do("current 1"), "ready list");
  const std::string resolvedLine = a->ListLineOf(1);
  ASSERT_EQ(resolvedLine.substr(5, 1), "R");

  ASSERT_EQ(b->Do("start fail"), "ready edit") << b->Output();
  ASSERT_EQ(b->Do("text Verification still crashes"), "ready edit");
  ASSERT_EQ(b->Do("save"), "ready list") << b->Output();
  const auto failed = RowOf(Shared(1)).values;
  ASSERT_EQ(Shared(1).Status, kFailed);

  EXPECT_EQ(a->ListLineOf(1), resolvedLine) << "the list is not refreshed by itself";
  EXPECT_EQ(a->Do("start verify"),
            Box("The status of problem 0001 has been changed by another user"));
  EXPECT_EQ(a->Do("answer ok"), "ready list");
  EXPECT_EQ(a->ListLineOf(1), ExpectedLine(1));
  EXPECT_EQ(a->ListLineOf(1).substr(5, 1), "F");
  EXPECT_EQ(RowOf(Shared(1)).values, failed);
  EXPECT_EQ(TextsOf(1).Verification, "still crashes");
  EXPECT_EQ(LogOf(1), std::vector<std::string>{" was failed by Bob."});
  EXPECT_TRUE(LockFree(1));
}

// Four workstations originate 50 reports each at the same time: the numbers
// are 1 to 200, each report has its texts and one log line, and each
// workstation was told the number that holds its report.
TEST_P(EitherHomeTest, FourWorkstationsOriginatingAtOnceGetDenseUniqueNumbers) {
  constexpr int kStations = 4, kEach = 50;
  const std::string go = Home() + "/go";
  std::vector<std::unique_ptr<Workstation>> stations;
  for (int w = 1; w <= kStations; ++w) {
    stations.push_back(Start("W" + std::to_string(w)));
    std::string commands = "wait-file " + go;
    for (int j = 1; j <= kEach; ++j) {
      const std::string id = "W" + std::to_string(w) + " report " + std::to_string(j);
      commands += "\nstart new\nfield txtTitle " + id +
                  "\nfield txtPriority 3 Major\nfield txtProbType Hardware"
                  "\nfield txtDetect Beta Test\ntext Description description of " +
                  id + "\\nits second line\nsave\nanswer ok";
    }
    stations.back()->Send(commands + "\nquit");
  }
  const auto started = Clock::now();
  std::ofstream(go) << "go";
  // Every workstation's output, read as it comes, until each has quit.
  std::vector<std::vector<std::string>> told(kStations);  // the boxes of each, in order
  for (int w = 0; w < kStations; ++w) {
    for (;;) {
      const std::optional<std::string> line = stations[w]->ReadLine(60000);
      ASSERT_TRUE(line) << stations[w]->Output();
      ASSERT_FALSE(line->starts_with("failure")) << stations[w]->Output();
      if (line->starts_with("box ")) told[w].push_back(*line);
      if (*line == "bye") break;
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  std::cout << kStations * kEach << " originates on " << kStations << " workstations in " << seconds
            << " s\n";

  const std::vector<PrRecord> rows = SharedReports();
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kStations * kEach));
  std::map<std::string, int> numberOf;  // title -> number
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const PrRecord& r = rows[i];
    ASSERT_EQ(r.Number, static_cast<int>(i) + 1);
    const std::string title = text::TrimRight(r.Title);
    EXPECT_TRUE(numberOf.emplace(title, r.Number).second) << title << " saved twice";
    EXPECT_EQ(TextsOf(r.Number).Description, "description of " + title + "\r\nits second line");
    const std::string who = title.substr(0, title.find(' '));
    EXPECT_EQ(LogOf(r.Number), std::vector<std::string>{" was originated by " + who + "."})
        << title;
  }
  EXPECT_EQ(Log().size(), rows.size());
  for (int w = 0; w < kStations; ++w) {
    ASSERT_EQ(told[w].size(), static_cast<std::size_t>(kEach)) << stations[w]->Output();
    for (int j = 1; j <= kEach; ++j) {
      const std::string title = "W" + std::to_string(w + 1) + " report " + std::to_string(j);
      EXPECT_EQ(told[w][j - 1],
                Box("Your problem report has been assigned number " + NumberText(numberOf[title])))
          << title;
    }
  }
}

// Modify and Postpone take the lock before they read the report again: with
// the report locked elsewhere they refuse and the list keeps what it showed;
// Investigate reads first, so its refusal shows the list as saved meanwhile.
TEST_P(EitherHomeTest, ModifyAndPostponeRefusedByTheLockLeaveTheListInvestigateRefreshesIt) {
  AddReports(1, [](PrRecord& r, int) {
    r.Status = kAssigned;
    r.Title = "old title";
    r.Investigator = "Alice";
  });
  WriteTexts(1, {"the description", "", "", ""});
  auto a = Start("Alice"), b = Start("Bob");
  ASSERT_EQ(a->Do("current 1"), "ready list");
  const std::string oldLine = a->ListLineOf(1);
  ASSERT_NE(oldLine.find("old title"), std::string::npos) << oldLine;

  ASSERT_EQ(b->Do("current 1"), "ready list");
  ASSERT_EQ(b->Do("start modify"), "ready edit") << b->Output();
  ASSERT_EQ(b->Do("field txtTitle new title"), "ready edit");
  ASSERT_EQ(b->Do("save"), "ready list") << b->Output();
  ASSERT_EQ(b->Do("start modify"), "ready edit");  // and holds the lock

  for (const char* command : {"start modify", "start postpone"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(a->Do(command), LockRefusal(1)) << a->Output();
    EXPECT_EQ(a->Do("answer ok"), "ready list");
    EXPECT_EQ(a->ListLineOf(1), oldLine) << "the list was refreshed";
  }
  EXPECT_EQ(a->Do("start investigate"), LockRefusal(1)) << a->Output();
  EXPECT_EQ(a->Do("answer ok"), "ready list");
  EXPECT_EQ(a->ListLineOf(1), ExpectedLine(1));
  EXPECT_NE(a->ListLineOf(1).find("new title"), std::string::npos);

  // Once the other edit ends the report is free.
  ASSERT_EQ(b->Do("cancel"), "ready list");
  EXPECT_EQ(a->Do("start postpone"), "ready edit") << a->Output();
  EXPECT_EQ(a->Do("cancel"), "ready list");
  EXPECT_EQ(LogOf(1), std::vector<std::string>{" was modified by Bob."});
}

// A save killed at random moments leaves the report as before or as saved:
// the database whole, the texts whole and of one version, never newer than
// the row, the lock free, and the same save on a fresh workstation succeeds.
TEST_P(EitherHomeTest, ASaveKilledAtRandomMomentsLeavesTheReportWholeAndFreeForARetry) {
  AddReports(1, [](PrRecord& r, int) { r.Status = kAssigned; });
  WriteTexts(1, {"the description", "", "", ""});
  const auto version = [](int v) { return "version " + std::to_string(v); };
  const auto textOf = [&](const char* which, int v) {
    return std::string(which) + " of " + version(v) + "\\nits second line, " + version(v);
  };
  // The commands of the save that makes version v.
  const auto edit = [&](Workstation& w, int v) {
    ASSERT_EQ(w.Do("current 1"), "ready list");
    ASSERT_EQ(w.Do("start modify"), "ready edit") << w.Output();
    for (const char* field : {"txtHours(0)", "txtHours(1)", "txtHours(2)"}) {
      ASSERT_EQ(w.Do(std::string("field ") + field + " " + std::to_string(v)), "ready edit");
    }
    ASSERT_EQ(w.Do("field txtTitle " + version(v)), "ready edit");
    for (const char* which : {"Description", "Investigation", "Resolution", "Verification"}) {
      ASSERT_EQ(w.Do(std::string("text ") + which + " " + textOf(which, v)), "ready edit")
          << w.Output();
    }
  };
  // The version the texts of report 1 are of, -1 when they are not whole and
  // of one version.
  const auto textsVersion = [&]() {
    std::vector<std::string> lines;
    if (!fs::ReadLines(ReportTextPath(1), lines)) return -1;
    const ReportTextSet t = ParseReportTexts(lines);
    const bool markers = lines.size() == 12 && lines[0] == "$DESCRIPTION:";
    for (int v = 0; v < 100; ++v) {
      const auto is = [&](const std::string& text, const char* which) {
        std::string want = textOf(which, v);
        want.replace(want.find("\\n"), 2, "\r\n");
        return text == want;
      };
      if (markers && is(t.Description, "Description") && is(t.Investigation, "Investigation") &&
          is(t.Resolution, "Resolution") && is(t.Verification, "Verification")) {
        return v;
      }
    }
    return -1;
  };
  const auto rowVersion = [&](const PrRecord& r) {
    const bool one = r.Est_IHours == r.Est_RHours && r.Est_IHours == r.Est_VHours &&
                     text::TrimRight(r.Title) == version(r.Est_IHours);
    return one ? static_cast<int>(r.Est_IHours) : -1;
  };

  // Version 0, saved whole; its time sets the span of the kills.
  auto saveTimed = [&](int v) {
    auto w = Start("Alice");
    edit(*w, v);
    const auto begun = Clock::now();
    EXPECT_EQ(w->Do("save"), "ready list") << w->Output();
    return std::chrono::duration<double, std::micro>(Clock::now() - begun).count();
  };
  const double span = std::max(2000.0, 1.2 * saveTimed(0));
  ASSERT_EQ(textsVersion(), 0);
  std::mt19937 random(20260511);
  std::map<std::string, int> outcomes;
  std::size_t lines = LogOf(1, "modified").size();
  for (int v = 1; v <= 20; ++v) {
    SCOPED_TRACE("the kill of the save of " + version(v));
    {
      auto w = Start("Alice");
      edit(*w, v);
      w->Send("save");
      ASSERT_EQ(w->ReadLine(), "saving");
      std::this_thread::sleep_for(
          std::chrono::microseconds(static_cast<long>(random() % static_cast<unsigned>(span))));
      w->Kill();
    }
    Settled();
    const PrRecord row = Shared(1);
    const int rowV = rowVersion(row), textV = textsVersion();
    ASSERT_TRUE(rowV == v - 1 || rowV == v) << "row of " << text::TrimRight(row.Title);
    ASSERT_TRUE(textV == v - 1 || textV == v) << "texts not whole or of another version";
    ASSERT_LE(textV, rowV) << "texts newer than the row";
    const std::size_t after = LogOf(1, "modified").size();
    ASSERT_TRUE(after == lines || after == lines + 1) << after << " lines after " << lines;
    if (OnServer()) {
      // One transaction: row, texts and line together or none of them, and
      // nothing left for the next workstation to complete.
      ASSERT_EQ(textV, rowV) << "the row without its texts";
      ASSERT_EQ(after, lines + (rowV == v ? 1 : 0)) << "the row without its log line";
      ASSERT_EQ(PendingCount(), 0) << "a pending record on a server home";
    } else {
      std::string raw;
      std::ifstream log(TransactionLogPath(), std::ios::binary);
      raw.assign(std::istreambuf_iterator<char>(log), {});
      ASSERT_TRUE(raw.empty() || raw.ends_with("\r\n")) << "a torn log line";
    }
    ASSERT_TRUE(LockFree(1)) << "the killed workstation's lock stayed";
    const std::string outcome = rowV < v         ? "nothing saved"
                                : textV < v      ? "the row only"
                                : after == lines ? "row and texts, no log line"
                                                 : "saved whole";
    if (rowV < v && after > lines) ++outcomes["a log line without its row"];
    ++outcomes[outcome];

    // A save killed after its commit owes its line; the next workstation's
    // start completes it before it saves the same version once more.
    const bool owed = rowV == v && after == lines;
    saveTimed(v);  // the same save again, on a fresh workstation
    ASSERT_EQ(rowVersion(Shared(1)), v);
    ASSERT_EQ(textsVersion(), v);
    lines = LogOf(1, "modified").size();
    ASSERT_EQ(lines, after + 1 + (owed ? 1 : 0));
  }
  std::cout << "kills up to " << span / 1000 << " ms into a save:";
  for (const auto& [outcome, count] : outcomes) std::cout << " " << outcome << " " << count << ";";
  std::cout << "\n";
  EXPECT_LT(outcomes["saved whole"], 20) << "no kill landed inside a save";
  // The killed workstations' local copies went with the next start.
  std::vector<std::string> left;
  for (const auto& entry : stdfs::directory_iterator(dir_)) left.push_back(entry.path().filename());
  EXPECT_TRUE(left.empty()) << left.front();
}

// The lost update: another workstation saves the report while this one waits
// in the assignment question, between its fresh read and its lock. Once
// locked, the report is found changed, the message tells so, and the other
// save stays. Cases: the other workstation investigates, or only retitles the
// report (a change of no state, which the state check alone would miss).
TEST_P(EitherHomeTest, ASaveMadeElsewhereBetweenTheReadAndTheLockIsNotEditedOver) {
  struct Case {
    int number;
    std::vector<std::string> otherEdit;  // commands after "current N", ending in save
    const char* verb;
    std::string told;
  };
  const Case cases[] = {
      {1,
       {"start investigate", "answer yes", "text Investigation Bob's findings", "save"},
       "investigated",
       "The status of problem 0001 has been changed by another user."},
      {2,
       {"start modify", "field txtTitle retitled by Bob", "save"},
       "modified",
       "Problem report 0002 has been changed by another user."},
  };
  AddReports(2, [](PrRecord& r, int) { r.Status = kAssigned; });
  WriteTexts(1, {"the description", "", "", ""});
  WriteTexts(2, {"the description", "", "", ""});
  auto a = Start("Alice"), b = Start("Bob");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verb);
    const std::string current = "current " + std::to_string(c.number);
    ASSERT_EQ(a->Do(current), "ready list");
    ASSERT_EQ(a->Do("start investigate"), Question("Investigation", "Alice"));
    // Alice waits in the question while Bob saves.
    ASSERT_EQ(b->Do(current), "ready list");
    std::string last;
    for (const std::string& command : c.otherEdit) last = b->Do(command);
    ASSERT_EQ(last, "ready list") << b->Output();
    const auto bobs = RowOf(Shared(c.number)).values;
    const ReportTextSet bobsTexts = TextsOf(c.number);

    EXPECT_EQ(a->Do("answer yes"), Box(c.told)) << a->Output();
    EXPECT_EQ(a->Do("answer ok"), "ready list");
    EXPECT_EQ(RowOf(Shared(c.number)).values, bobs) << "Bob's save was edited over";
    EXPECT_EQ(TextsOf(c.number).Investigation, bobsTexts.Investigation);
    EXPECT_EQ(LogOf(c.number),
              std::vector<std::string>{std::string(" was ") + c.verb + " by Bob."});
    EXPECT_TRUE(LockFree(c.number));
    EXPECT_EQ(a->ListLineOf(c.number), ExpectedLine(c.number)) << "the list shows Bob's save";
  }
}

// A workstation killed while it holds an edit: its lock is free at once (on
// a server, as soon as the server reads the closed socket), nothing of the
// edit was saved, and another workstation edits and saves the report.
TEST_P(EitherHomeTest, AWorkstationKilledInAnEditFreesItsLockAndLeavesTheReportAsItWas) {
  AddReports(1, [](PrRecord& r, int) { r.Status = kAssigned; });
  WriteTexts(1, {"the description", "", "", ""});
  const auto before = RowOf(Shared(1)).values;
  auto a = Start("Alice"), b = Start("Bob");
  ASSERT_EQ(a->Do("current 1"), "ready list");
  ASSERT_EQ(b->Do("current 1"), "ready list");
  ASSERT_EQ(a->Do("start modify"), "ready edit") << a->Output();
  ASSERT_EQ(a->Do("field txtTitle never saved"), "ready edit");
  ASSERT_EQ(a->Do("text Description never saved either"), "ready edit");
  EXPECT_EQ(b->Do("start modify"), LockRefusal(1)) << b->Output();
  EXPECT_EQ(b->Do("answer ok"), "ready list");

  a->Kill();
  const auto killed = Clock::now();
  ASSERT_TRUE(LockFree(1)) << "the killed workstation's lock stayed";
  std::cout << "the lock was free "
            << std::chrono::duration<double, std::milli>(Clock::now() - killed).count()
            << " ms after the kill\n";
  EXPECT_EQ(RowOf(Shared(1)).values, before);
  EXPECT_EQ(TextsOf(1).Description, "the description");
  EXPECT_TRUE(Log().empty());

  ASSERT_EQ(b->Do("start modify"), "ready edit") << b->Output();
  ASSERT_EQ(b->Do("field txtTitle retitled by Bob"), "ready edit");
  ASSERT_EQ(b->Do("save"), "ready list") << b->Output();
  EXPECT_EQ(text::TrimRight(Shared(1).Title), "retitled by Bob");
  EXPECT_EQ(TextsOf(1).Description, "the description");
  EXPECT_EQ(LogOf(1), std::vector<std::string>{" was modified by Bob."});
}

INSTANTIATE_TEST_SUITE_P(Homes, EitherHomeTest, testing::Values(HomeKind::Folder, HomeKind::Server),
                         KindName);

// Saving workstations (save_worker, whose saves follow save_plan.h) on a
// server home, judged by what the server holds.
class ServerHomeTest : public WorkstationTest {
 protected:
  HomeKind Kind() const override { return HomeKind::Server; }

  // A saving workstation with its local copy in a folder of its own.
  std::unique_ptr<Workstation> Saver(const std::string& name,
                                     const std::vector<std::string>& args) {
    const std::string folder = dir_ + "/" + name;
    stdfs::create_directories(folder);
    Launch launch;
    launch.program = {std::string(FIXWELL_BIN_DIR) + "/save_worker", shared_};
    launch.program.insert(launch.program.end(), args.begin(), args.end());
    return std::make_unique<Workstation>(shared_, folder, name, "", launch);
  }

  // The next line of a saver that starts with `prefix`; nullopt, after a
  // failure, when the saver tells something else or ends first.
  static std::optional<std::string> Next(Workstation& w, const std::string& prefix) {
    for (;;) {
      const std::optional<std::string> line = w.ReadLine(60000);
      if (line && line->starts_with(prefix)) return line;
      if (!line || line->starts_with("told") || line->starts_with("failure") ||
          line->starts_with("ended")) {
        ADD_FAILURE() << "waiting for \"" << prefix << "\"\n" << w.Output();
        return std::nullopt;
      }
    }
  }

  // What is wrong with the project as the server holds it, against what the
  // saves write: numbers dense from 1, each report's texts those of the
  // version its row holds, the log one line for each of its versions in
  // order, no pending record. `versions` is then the number of saves held.
  // Read in one snapshot, so a save committing meanwhile is wholly in or out.
  std::vector<std::string> Faults(long& versions) {
    std::vector<std::string> faults;
    auto c = pg::Connection::Open(uri_);
    c->Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    const pg::Result rows =
        c->Exec("SELECT \"Number\", \"Est_IHours\" FROM \"ALPHA\".\"PR_Data\" ORDER BY 1");
    std::map<int, std::string> texts;
    const pg::Result stored = c->Exec("SELECT Number, Content FROM \"ALPHA\".PR_Texts");
    for (int i = 0; i < stored.Rows(); ++i)
      texts[std::stoi(*stored.At(i, 0))] = stored.At(i, 1).value_or("");
    std::map<int, std::vector<std::string>> linesOf;
    const pg::Result log = c->Exec("SELECT Line FROM \"ALPHA\".TransLog ORDER BY Seq");
    for (int i = 0; i < log.Rows(); ++i) {
      const std::string line = log.At(i, 0).value_or("");
      const std::size_t at = line.find("  PR ");
      linesOf[at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 5)].push_back(line);
    }
    c->Exec("COMMIT");
    versions = 0;
    for (int i = 0; i < rows.Rows(); ++i) {
      const int number = std::stoi(*rows.At(i, 0)), version = std::stoi(*rows.At(i, 1));
      const std::string which =
          "report " + std::to_string(number) + " of version " + std::to_string(version) + ": ";
      if (number != i + 1) faults.push_back(which + "not numbered densely");
      if (texts[number] != save_plan::FileOf(number, version))
        faults.push_back(which + "texts " + Escaped(texts[number]));
      std::vector<std::string> expected;
      for (int v = 0; v <= version; ++v) expected.push_back(save_plan::LineOf(number, v));
      if (linesOf[number] != expected) {
        faults.push_back(which + std::to_string(linesOf[number].size()) + " log lines");
      }
      linesOf.erase(number);
      versions += version + 1;
    }
    for (const auto& [number, lines] : linesOf)
      faults.push_back(std::to_string(lines.size()) + " log lines of no report " +
                       std::to_string(number));
    if (const long pending = PendingCount(); pending != 0)
      faults.push_back(std::to_string(pending) + " pending records");
    return faults;
  }

  static std::string Listed(const std::vector<std::string>& faults) {
    std::string all;
    for (const std::string& f : faults) all += "\n  " + f;
    return all;
  }
};

// Two workstations save at once, new and changed reports, and are killed at
// random moments spread over the length of a save. Right after each kill,
// with no other workstation started, every report is wholly as before or as
// saved, with exactly one log line per committed save and no pending record:
// on a server the save is one transaction, so there is nothing to complete.
TEST_F(ServerHomeTest, SavesKilledAtRandomMomentsLeaveEveryReportWholeWithNothingToComplete) {
  std::mt19937 random(20261225);
  std::vector<long> took;  // microseconds a save took, as the saver measured it
  long held = 0;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto a = Saver("a", {"loop", std::to_string(2 * round)});
    auto b = Saver("b", {"loop", std::to_string(2 * round + 1)});
    ASSERT_TRUE(Next(*a, "ready"));
    ASSERT_TRUE(Next(*b, "ready"));
    a->Send("go");
    b->Send("go");
    const int saves = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < saves; ++i) {
      ASSERT_TRUE(Next(*a, "saving"));
      if (i + 1 == saves) break;
      const std::optional<std::string> saved = Next(*a, "saved ");
      ASSERT_TRUE(saved);
      took.push_back(std::atol(saved->c_str() + 6));
    }
    std::vector<long> sorted = took;
    std::sort(sorted.begin(), sorted.end());
    const long typical = sorted.empty() ? 5000 : sorted[sorted.size() / 2];
    std::this_thread::sleep_for(std::chrono::microseconds(random() % (typical * 3 / 2 + 1)));
    a->Kill();
    b->Kill();
    long versions = 0;
    const std::vector<std::string> faults = Faults(versions);
    ASSERT_TRUE(faults.empty()) << "right after the kills:" << Listed(faults) << "\n"
                                << a->Output() << b->Output();
    EXPECT_GE(versions, held) << "a committed save went";
    held = versions;
    for (const PrRecord& r : SharedReports())
      ASSERT_TRUE(LockFree(r.Number)) << "a killed workstation's lock of " << r.Number;
  }
  std::sort(took.begin(), took.end());
  std::cout << held << " saves held after 60 kills; a save took "
            << (took.empty() ? 0 : took[took.size() / 2]) << " us\n";
  EXPECT_GT(held, 0) << "no save got through";
}

// Many workstations save at once on one server home; afterwards no save is
// lost, doubled or damaged. The rate is printed, never asserted.
TEST_F(ServerHomeTest, ManyWorkstationsSavingAtOnceLoseNoSave) {
  std::vector<std::unique_ptr<Workstation>> savers;
  for (int w = 0; w < kSavers; ++w) {
    savers.push_back(Saver("s" + std::to_string(w),
                           {"loop", std::to_string(1000 + w), std::to_string(kSavesEach)}));
  }
  for (auto& w : savers) ASSERT_TRUE(Next(*w, "ready"));
  const auto started = Clock::now();
  for (auto& w : savers) w->Send("go");
  for (auto& w : savers) {
    ASSERT_TRUE(Next(*w, "done"));
    EXPECT_EQ(w->Wait(), 0) << w->Output();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  const double rate = kSavers * kSavesEach / seconds;
  std::cout << kSavers * kSavesEach << " saves on " << kSavers << " workstations in " << seconds
            << " s: " << rate << " saves per second\n";
  RecordProperty("saves_per_second", std::to_string(static_cast<long>(rate)));

  long versions = 0;
  const std::vector<std::string> faults = Faults(versions);
  EXPECT_TRUE(faults.empty()) << Listed(faults);
  EXPECT_EQ(versions, long{kSavers} * kSavesEach) << "saves lost or doubled";
}

}  // namespace
