// fixwell-setup --copy: a folder home made by the tools copied to a server
// home and back to a new folder prints every report as the original does and
// holds the same files byte for byte; copies into a place that holds anything,
// or from one that is no home, are refused with nothing written; a password
// of a server URI never reaches the tool's output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/pgconn.h"
#include "platform/printout.h"
#include "reports/reports.h"
#include "server/pg_cluster.h"

namespace {

namespace stdfs = std::filesystem;

std::string Bytes(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Quoted(const std::string& s) {
  return "'" + s + "'";
}

struct ToolRun {
  int status;
  std::string output;  // standard output and error
};

class HomeCopyTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    std::string whyNot;
    cluster_ = pg_test::SharedCluster(whyNot);
    if (cluster_ == nullptr) GTEST_SKIP() << "no test server: " << whyNot;
  }

  // A new empty database of the test server; its URI.
  std::string NewDatabase(const std::string& name) {
    pg::Connection::Open(cluster_->Uri())->Exec("CREATE DATABASE " + name);
    return cluster_->Uri(name);
  }
  // The number of tables in a database outside the server's own schemas.
  int TablesIn(const std::string& uri) {
    const pg::Result r = pg::Connection::Open(uri)->Exec(
        "SELECT count(*) FROM pg_tables WHERE schemaname NOT IN ('pg_catalog', "
        "'information_schema')");
    return std::stoi(*r.At(0, 0));
  }

  ToolRun Run(const std::string& arguments, const std::string& input = "") {
    const std::string out = Home() + "/tool.out";
    std::string command = std::string(FIXWELL_BIN_DIR) + "/" + arguments + " >" + out + " 2>&1";
    if (!input.empty()) command = "printf '" + input + "\\n' | " + command;
    const int status =
        pg_test::RunProgram({"/bin/sh", "-c", command}, std::nullopt, std::nullopt, "");
    return {status, Bytes(out)};
  }
  ToolRun Copy(const std::string& from, const std::string& to) {
    return Run("fixwell-setup --copy " + Quoted(from) + " " + Quoted(to));
  }

  // A folder home with the user demo and the projects DEMO (filled by
  // fixwell-gen, then given texts with UTF-8, line breaks and a long line,
  // and two templates) and SECOND (empty).
  std::string MakeFolderHome(const std::string& name, int reports) {
    const std::string home = Home() + "/" + name;
    EXPECT_EQ(
        Run("fixwell-setup --home " + Quoted(home) + " --user demo --password-stdin --project DEMO",
            "demo-pass1")
            .status,
        0);
    EXPECT_EQ(Run("fixwell-setup --home " + Quoted(home) + " --project SECOND").status, 0);
    if (reports > 0) {
      const ToolRun gen = Run("fixwell-gen --home " + Quoted(home) + " --project DEMO --reports " +
                              std::to_string(reports) + " --seed 11 --today 1994-03-05");
      EXPECT_EQ(gen.status, 0) << gen.output;
      const ReportTextSet texts{
          "Zeile eins: Größe ändern, 日本語\r\nsecond line\r\n\r\nafter a gap",
          std::string(3000, 'x') + " end", "", "$Description\r\n  indented"};
      std::ofstream(home + "/DEMO/0002.PR", std::ios::binary) << FormatReportTexts(texts);
      std::ofstream(home + "/DEMO/DES.TEM", std::ios::binary) << "Schritte: ü\r\n";
      std::ofstream(home + "/DEMO/VER.TEM", std::ios::binary) << "Checked by:\r\n\r\n";
      // Written by another tool: LF line ends and no last one, kept as they are.
      std::ofstream(home + "/DEMO/0003.PR", std::ios::binary)
          << "$DESCRIPTION:\nlf only\r\nmixed\nno end";
      std::ofstream(home + "/DEMO/INV.TEM", std::ios::binary) << "Cause:\nunix line ends\n";
    }
    return home;
  }

  // Every report of the program on a project of a home, one print run of the
  // seven, over every report and the whole log.
  std::string Printed(const std::string& home, const std::string& project) {
    ResetProgramState();
    ui::Attach(script);
    SetHome(home);
    CurrentUser = "demo";
    UserRecord = {"demo", 1, 1, 1, 1, ""};
    SetCurrentProject(project);
    ReadPriorities();
    ReadProblemTypes();
    ReadDetectMethods();
    ReadWorkflowOptions();
    OpenProblemList();
    ReportsForm& f = frmReports;
    for (ui::Control* box : {&f.chkStatus, &f.chkWork, &f.chkTranLog, &f.chkDetect, &f.chkRange,
                             &f.chkSelected, &f.chkList}) {
      box->SetValue(1);
    }
    f.txtStartDate.SetText("01-Jan-80");
    f.txtEndDate.SetText("31-Dec-99");
    f.txtFirstPR.SetText("1");
    f.txtLastPR.SetText("32767");
    const std::string path = Home() + "/printout.txt";
    stdfs::remove(path);
    printout::SetDestination(path);
    PrintRun();
    EXPECT_TRUE(script.BoxesSeen().empty());
    return Bytes(path);
  }

  // The files of a folder home other than its databases, by their paths
  // within it, with their bytes.
  static std::map<std::string, std::string> Files(const std::string& home) {
    std::map<std::string, std::string> files;
    for (const auto& entry : stdfs::recursive_directory_iterator(home)) {
      if (entry.is_regular_file() && entry.path().extension() != ".MDB")
        files[stdfs::relative(entry.path(), home).string()] = Bytes(entry.path());
    }
    return files;
  }

  static unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }

  pg_test::Cluster* cluster_ = nullptr;
};

TEST_F(HomeCopyTest, AHomeCopiedToTheServerAndBackPrintsAndHoldsTheSame) {
  const std::string original = MakeFolderHome("A", 300);
  const std::string server = NewDatabase("copy_round");
  const std::string back = Home() + "/C";
  const std::string logBytes = Bytes(original + "/DEMO/transact.log");
  long logLines = 0;
  for (std::size_t at = 0; (at = logBytes.find("\r\n", at)) != std::string::npos; at += 2)
    ++logLines;
  ASSERT_GT(logLines, 300);
  std::string grouped = std::to_string(logLines);
  grouped.insert(grouped.size() - 3, ",");
  const std::string tally = "300 reports, 300 texts, " + grouped + " log lines, 3 templates";

  const ToolRun there = Copy(original, server);
  ASSERT_EQ(there.status, 0) << there.output;
  EXPECT_EQ(there.output, "  DEMO: " + tally +
                              "\n  SECOND: 0 reports, 0 texts, 0 log lines, 0 templates\n"
                              "Copied home " +
                              original + " to " + server + ": 1 user, 2 projects, " + tally +
                              "; the copy checked.\n");
  const ToolRun home = Copy(server, back);
  ASSERT_EQ(home.status, 0) << home.output;
  EXPECT_NE(home.output.find("Copied home " + server + " to " + back + ": 1 user, 2 projects, " +
                             tally + "; the copy checked.\n"),
            std::string::npos)
      << home.output;

  EXPECT_EQ(Files(back), Files(original));
  for (const char* path : {"", "/FXWL.MDB", "/DEMO", "/DEMO/DEMO.MDB", "/SECOND"}) {
    EXPECT_EQ(ModeOf(back + path), ModeOf(original + path)) << path;
  }
  const std::string printed = Printed(original, "DEMO");
  EXPECT_NE(printed.find("Größe ändern"), std::string::npos);
  EXPECT_EQ(Printed(back, "DEMO"), printed);
  EXPECT_EQ(Printed(back, "SECOND"), Printed(original, "SECOND"));
}

// The program opens a server project through a local copy of its tables.
TEST_F(HomeCopyTest, AServerHomePrintsAsTheFolderItWasCopiedFrom) {
  const std::string original = MakeFolderHome("A", 60);
  const std::string server = NewDatabase("copy_print");
  ASSERT_EQ(Copy(original, server).status, 0);
  const std::string printed = Printed(original, "DEMO");
  EXPECT_NE(printed.find("Größe ändern"), std::string::npos);
  EXPECT_EQ(Printed(server, "DEMO"), printed);
}

TEST_F(HomeCopyTest, ACopyIntoAnythingOrFromNoHomeIsRefusedWithNothingWritten) {
  const std::string home = MakeFolderHome("A", 0);
  const std::string taken = NewDatabase("copy_taken");
  ASSERT_EQ(Copy(home, taken).status, 0);
  const std::string withProject = NewDatabase("copy_project");
  pg::Connection::Open(withProject)->Exec("CREATE SCHEMA \"SECOND\"");
  const std::string emptyServer = NewDatabase("copy_empty");
  stdfs::create_directories(Home() + "/full");
  std::ofstream(Home() + "/full/notes.txt") << "mine";
  std::ofstream(Home() + "/file") << "mine";
  stdfs::create_directories(Home() + "/empty");

  const struct {
    std::string from, to, message;
  } cases[] = {
      {home, Home() + "/full", Home() + "/full is not empty"},
      {home, home, home + " holds a home already"},
      {home, taken, taken + " holds a home already"},
      {home, withProject, withProject + " holds project SECOND already"},
      {home, Home() + "/file", Home() + "/file is not a folder"},
      {Home() + "/empty", Home() + "/new", Home() + "/empty is not a home"},
      {emptyServer, Home() + "/new", emptyServer + " is not a home"},
      {taken, emptyServer, "both homes are on a server"},
  };
  // The files of the test's folder, the tool's output left out.
  const auto files = [&] {
    std::map<std::string, std::string> all = Files(Home());
    all.erase("tool.out");
    return all;
  };
  for (const auto& c : cases) {
    const std::map<std::string, std::string> before = files();
    const int tables = TablesIn(taken) + TablesIn(withProject) + TablesIn(emptyServer);
    const ToolRun run = Copy(c.from, c.to);
    EXPECT_EQ(run.status, 1) << c.to;
    EXPECT_EQ(run.output.find("fixwell-setup: " + c.message), 0u) << run.output;
    EXPECT_EQ(files(), before) << c.to;
    EXPECT_EQ(TablesIn(taken) + TablesIn(withProject) + TablesIn(emptyServer), tables) << c.to;
    EXPECT_FALSE(stdfs::exists(Home() + "/new")) << c.to;
  }
  const ToolRun lone = Run("fixwell-setup --copy " + Quoted(home));
  EXPECT_EQ(lone.status, 2) << lone.output;
  EXPECT_EQ(Run("fixwell-setup --copy " + Quoted(home) + " x --project P").status, 2);
}

TEST_F(HomeCopyTest, APasswordOfTheServerNeverReachesTheOutput) {
  const std::string home = MakeFolderHome("A", 5);
  NewDatabase("copy_secret");
  const std::string secret = "Pa55-w0rd-in-uri";
  const std::string uri = "postgresql://" + std::string(pg_test::Cluster::kRole) + ":" + secret +
                          "@/copy_secret?host=" + cluster_->SocketDir();
  const std::string asParameter = cluster_->Uri("copy_secret") + "&password=" + secret;
  const std::string missing = "postgresql://" + std::string(pg_test::Cluster::kRole) + ":" +
                              secret + "@/no_such_db?host=" + cluster_->SocketDir();
  const ToolRun runs[] = {
      Copy(home, uri),                      // the copy made
      Copy(home, asParameter),              // refused: it holds a home now
      Copy(asParameter, Home() + "/back"),  // copied back
      Copy(home, missing),                  // the server cannot be reached
  };
  EXPECT_EQ(runs[0].status, 0) << runs[0].output;
  EXPECT_NE(runs[0].output.find("to postgresql://"), std::string::npos) << runs[0].output;
  EXPECT_EQ(runs[1].status, 1);
  EXPECT_EQ(runs[2].status, 0) << runs[2].output;
  EXPECT_EQ(runs[3].status, 1);
  for (const ToolRun& run : runs)
    EXPECT_EQ(run.output.find(secret), std::string::npos) << run.output;
}

}  // namespace
