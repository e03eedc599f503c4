// The save as a whole, in separate processes: each file call a save makes
// fails in turn (through the fault shim), and saves are killed at random
// moments. Afterwards the project must keep its rules: the database whole,
// numbers dense, every report with a text file that reads back whole, a log
// line for every committed save, and a failed save completed by Save again
// without a second row, text or line.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/util.h"

namespace {

namespace stdfs = std::filesystem;

constexpr int kReports = 5;  // in the project before each run

struct Outcome {
  int status = -1;
  std::string output;
};

// Runs a command through the shell and collects what it prints.
Outcome Shell(const std::string& command) {
  Outcome run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[1024];
  while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Bin(const std::string& name) {
  return std::string(FIXWELL_BIN_DIR) + "/" + name;
}

// The version a text carries: "report N version V" or "new report version 0".
int VersionOf(const std::string& description) {
  const std::size_t at = description.rfind(" version ");
  return at == std::string::npos ? -1 : std::atoi(description.c_str() + at + 9);
}

struct Project {
  std::vector<PrRecord> rows;              // by number
  std::map<int, std::string> description;  // of each text file that reads back whole
  std::vector<std::string> log;
};

// The rules every state of the project keeps, whatever became of a save;
// the faults found, one line each.
std::vector<std::string> Faults(const std::string& home, Project& p) {
  std::vector<std::string> faults;
  const std::string dir = home + "/ALPHA";
  const std::string db = dir + "/ALPHA.MDB";
  std::string why;
  if (!store::IsDatabase(db, &why)) return {"the database is damaged: " + why};
  auto table = store::Table::Open(db, PrDataTable(), store::Access::ReadOnly);
  table->SetIndex("IdxNumber");
  for (table->MoveFirst(); !table->AtEOF(); table->MoveNext()) {
    p.rows.push_back(RecordOf(table->Read()));
  }
  fs::ReadEndedLines(dir + "/transact.log", p.log);
  for (std::size_t i = 0; i < p.rows.size(); ++i) {
    const PrRecord& r = p.rows[i];
    const std::string number = NumberText(r.Number);
    if (r.Number != static_cast<int>(i) + 1) faults.push_back("number " + number + " out of place");
    std::vector<std::string> lines;
    if (!fs::ReadLines(dir + "/" + number + ".PR", lines)) {
      faults.push_back("report " + number + " has no text file");
      continue;
    }
    const bool whole = lines.size() >= 4 && lines[0] == "$DESCRIPTION:" &&
                       std::count(lines.begin(), lines.end(), "$VERIFICATION:") == 1;
    const ReportTextSet texts = ParseReportTexts(lines);
    p.description[r.Number] = texts.Description;
    // The texts are the row's, or older ones whole when crashes came between
    // rows and their texts; never newer than the row.
    const int version = VersionOf(texts.Description);
    if (!whole || version < 0 || version > r.Est_IHours) {
      faults.push_back("report " + number + " has texts of version " + std::to_string(version) +
                       " with its row of version " + std::to_string(r.Est_IHours));
    }
    const auto said = [&](const std::string& verb) {
      return std::count_if(p.log.begin(), p.log.end(), [&](const std::string& line) {
        return line.find("  PR " + number + " was " + verb + " by ") != std::string::npos;
      });
    };
    if (said("originated") < 1) faults.push_back("report " + number + " has no originated line");
    if (said("modified") < r.Est_IHours) {
      faults.push_back("report " + number + " changed " + std::to_string(r.Est_IHours) +
                       " times with " + std::to_string(said("modified")) + " lines");
    }
  }
  return faults;
}

int Lines(const Project& p, int number, const std::string& verb) {
  return static_cast<int>(std::count_if(p.log.begin(), p.log.end(), [&](const std::string& line) {
    return line.find("  PR " + NumberText(number) + " was " + verb + " by ") != std::string::npos;
  }));
}

class SaveFaultTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    UseAlphaAsAlice();
    for (int i = 1; i <= kReports; ++i) {
      PrRecord report;
      report.Title = "report " + std::to_string(i);
      ASSERT_EQ(SaveNewReport(report, {"report " + std::to_string(i) + " version 0", "", "", ""}),
                i);
    }
    CloseLocalCopy();
    template_ = Home() + "-template";
    stdfs::remove_all(template_);
    stdfs::copy(Home(), template_, stdfs::copy_options::recursive);
  }

  void TearDown() override {
    stdfs::remove_all(template_);
    stdfs::remove_all(Home() + "-run");
    ProgramTest::TearDown();
  }

  // A fresh copy of the project as it stood before any run.
  std::string FreshHome() {
    const std::string run = Home() + "-run";
    stdfs::remove_all(run);
    stdfs::copy(template_, run, stdfs::copy_options::recursive);
    return run;
  }

  std::string template_;
};

// Each file call of a save fails in turn, with each error; the save tells the
// failure with its cause and Save again completes it: one row, one text, one
// log line more, and the rules hold.
TEST_F(SaveFaultTest, EveryFailingCallIsToldAndSaveAgainCompletesTheSave) {
  struct Case {
    const char* fault;
    const char* command;
  };
  const Case cases[] = {
      {"write:%d:EIO", "originate"}, {"write:%d:ENOSPC", "originate"},
      {"sync:%d:EIO", "originate"},  {"rename:%d:EIO", "originate"},
      {"open:%d:EIO", "originate"},  {"write:%d:ENOSPC", "modify"},
      {"sync:%d:EIO", "modify"},     {"rename:%d:EIO", "modify"},
      {"open:%d:EACCES", "modify"},
  };
  int runs = 0, failedFirst = 0;
  for (const Case& c : cases) {
    for (int n = 1; n < 400; ++n) {
      char fault[64];
      std::snprintf(fault, sizeof fault, c.fault, n);
      SCOPED_TRACE(std::string(fault) + " " + c.command);
      const std::string home = FreshHome();
      const Outcome run = Shell("env FIXWELL_FAULT=" + std::string(fault) +
                                " LD_PRELOAD=" + Bin("libfault_shim.so") +
                                " ASAN_OPTIONS=verify_asan_link_order=0 " + Bin("save_worker") +
                                " " + home + " once " + c.command);
      ++runs;
      ASSERT_EQ(run.status, 0) << run.output;
      const bool first = run.output.find("first=ok") != std::string::npos;
      if (!first) {
        ++failedFirst;
        EXPECT_NE(run.output.find("told: "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("\r\n\r\n"), std::string::npos) << "no cause: " << run.output;
      }
      Project p;
      const std::vector<std::string> faults = Faults(home, p);
      EXPECT_TRUE(faults.empty()) << faults.front() << "\n" << run.output;
      const bool originate = std::string(c.command) == "originate";
      ASSERT_EQ(p.rows.size(), static_cast<std::size_t>(originate ? kReports + 1 : kReports));
      if (originate) {
        EXPECT_EQ(Lines(p, kReports + 1, "originated"), 1) << run.output;
        EXPECT_EQ(p.description[kReports + 1], "new report version 0");
      } else {
        EXPECT_EQ(p.rows[1].Est_IHours, 1);
        EXPECT_EQ(Lines(p, 2, "modified"), 1) << run.output;
        EXPECT_EQ(p.description[2], "report 2 version 1");
      }
      if (HasFailure()) return;
      if (run.output.find("fired=0") != std::string::npos) break;  // the save made fewer calls
    }
  }
  std::cout << runs << " saves with one failing call, " << failedFirst
            << " of them failed and were saved again\n";
}

// Saves killed at random moments never break the rules.
TEST_F(SaveFaultTest, SavesKilledAtRandomMomentsKeepTheProjectsRules) {
  const std::string home = FreshHome();
  std::mt19937 random(20261222);
  int kills = 0;
  for (int round = 0; round < 40; ++round) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const std::string worker = Bin("save_worker");
      const std::string seed = std::to_string(round);
      execl(worker.c_str(), worker.c_str(), home.c_str(), "loop", seed.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(20000 + random() % 180000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the worker stopped on its own: " << status;
    ++kills;
    Project p;
    const std::vector<std::string> faults = Faults(home, p);
    ASSERT_TRUE(faults.empty()) << "after kill " << kills << ": " << faults.front();
  }
  Project p;
  Faults(home, p);
  std::cout << kills << " kills, " << p.rows.size() << " reports and " << p.log.size()
            << " log lines at the end\n";
  EXPECT_GT(p.rows.size(), static_cast<std::size_t>(kReports)) << "no save got through";
}

}  // namespace
