// The report commands across workstations: each workstation a separate
// process (ws_worker) on one home, ordered by the test through its input. Two
// edits of one report, a state changed elsewhere, simultaneous originates, the
// commands that lock before they read, a save killed at random moments, and a
// save made elsewhere between a command's fresh read and its lock.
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

#include "workstation/workstation.h"

namespace {

using namespace ws;

// Two workstations start Investigate on one report: the second is refused by
// the lock and changes nothing, the first saves, and the second then finds
// the new state.
TEST_F(WorkstationTest, TheSecondOfTwoEditsIsRefusedByTheLockAndTheFirstSaveStands) {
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
TEST_F(WorkstationTest, VerifyOfAReportFailedElsewhereIsRefusedAndTheListShowsTheFailure) {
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
TEST_F(WorkstationTest, FourWorkstationsOriginatingAtOnceGetDenseUniqueNumbers) {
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
TEST_F(WorkstationTest, ModifyAndPostponeRefusedByTheLockLeaveTheListInvestigateRefreshesIt) {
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
TEST_F(WorkstationTest, ASaveKilledAtRandomMomentsLeavesTheReportWholeAndFreeForARetry) {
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
    const PrRecord row = Shared(1);
    const int rowV = rowVersion(row), textV = textsVersion();
    ASSERT_TRUE(rowV == v - 1 || rowV == v) << "row of " << text::TrimRight(row.Title);
    ASSERT_TRUE(textV == v - 1 || textV == v) << "texts not whole or of another version";
    ASSERT_LE(textV, rowV) << "texts newer than the row";
    const std::size_t after = LogOf(1, "modified").size();
    ASSERT_TRUE(after == lines || after == lines + 1) << after << " lines after " << lines;
    std::string raw;
    {
      std::ifstream log(Home() + "/ALPHA/transact.log", std::ios::binary);
      raw.assign(std::istreambuf_iterator<char>(log), {});
    }
    ASSERT_TRUE(raw.empty() || raw.ends_with("\r\n")) << "a torn log line";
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
TEST_F(WorkstationTest, ASaveMadeElsewhereBetweenTheReadAndTheLockIsNotEditedOver) {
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

}  // namespace
