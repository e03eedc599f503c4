// The workstation tests' driver: each workstation a ws_worker process on a
// home made by the test, its input and output on pipes, and the fixture that
// reads what the workstations left in the shared home: a folder, or a
// database of the tests' own server.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "list_fixture.h"
#include "list/pr_list.h"
#include "platform/home.h"
#include "platform/pgconn.h"
#include "platform/server_files.h"
#include "records/fxwl2.h"
#include "records/pending.h"
#include "server/pg_cluster.h"

namespace ws {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kLineTimeoutMs = 20000;  // a workstation that says nothing this long is stuck

inline std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
  return out;
}

// The line a workstation prints for a message box.
inline std::string Box(const std::string& text, const std::string& title = "") {
  return "box " + title + "|" + Escaped(text);
}

inline std::string Question(const char* step, const std::string& user) {
  return Box(std::string(step) + " of this PR is not assigned\r\nto you (" + user +
             ").\r\n\r\nDo you want to continue?");
}

inline std::string LockRefusal(int number) {
  return Box("Problem report " + NumberText(number) + " is being modified by another user.");
}

// How a workstation process is started beyond its arguments.
struct Launch {
  std::vector<std::string> runAs;  // a command line the worker runs under (setpriv ... --)
  std::vector<std::string> env;    // NAME=VALUE set for the worker
  std::optional<mode_t> umask;
  bool startsReady = true;  // its first stop must be the list; else the test reads FirstStop()
  // Another program in place of ws_worker, with its arguments, started in the
  // workstation's folder; the test reads its lines itself.
  std::vector<std::string> program;
};

// One workstation: a ws_worker process with its input and output on pipes.
class Workstation {
 public:
  Workstation(const std::string& home, const std::string& dir, const std::string& user,
              const std::string& privileges = "OACS", const Launch& launch = {})
      : user_(user) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "no pipes";
      return;
    }
    std::vector<std::string> args = launch.runAs;
    if (!launch.program.empty()) {
      args.insert(args.end(), launch.program.begin(), launch.program.end());
    } else {
      for (const std::string& arg :
           {std::string(FIXWELL_BIN_DIR) + "/ws_worker", home, dir, user, privileges}) {
        args.push_back(arg);
      }
    }
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(out[1], 2);
      for (const std::string& setting : launch.env) putenv(const_cast<char*>(setting.c_str()));
      if (launch.umask) ::umask(*launch.umask);
      if (!launch.program.empty() && chdir(dir.c_str()) != 0) _exit(126);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
    if (!launch.program.empty()) return;
    first_ = Until();
    if (launch.startsReady) {
      EXPECT_EQ(first_, "ready list") << Output();
    }
  }

  ~Workstation() {
    if (pid_ > 0) {
      if (!quit_) Send("quit");
      close(in_);
      in_ = -1;
      for (int i = 0; i < 500 && pid_ > 0; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = 0;
        if (pid_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (pid_ > 0) Kill();
    }
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
  }

  Workstation(const Workstation&) = delete;
  Workstation& operator=(const Workstation&) = delete;

  // Where the workstation stopped first, after its start.
  const std::string& FirstStop() const { return first_; }

  void Send(const std::string& lines) {
    const std::string data = lines + "\n";
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = write(in_, data.data() + done, data.size() - done);
      if (n <= 0) {
        ADD_FAILURE() << user_ << " takes no more input\n" << Output();
        return;
      }
      done += static_cast<std::size_t>(n);
    }
  }

  // The next line the workstation prints; nullopt at its end or when it says
  // nothing for too long.
  std::optional<std::string> ReadLine(int timeoutMs = kLineTimeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      if (const std::size_t nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        lines_.push_back(line);
        quit_ = quit_ || line == "bye";
        return line;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0 || !Fill(static_cast<int>(left))) return std::nullopt;
    }
  }

  // Reads on until the workstation stops: in a box (waiting for its answer),
  // ready after a command, or at its end. The line it stopped at.
  std::string Until() {
    for (;;) {
      const std::optional<std::string> line = ReadLine();
      if (!line) {
        ADD_FAILURE() << user_ << " stopped without a word\n" << Output();
        return "(nothing)";
      }
      if (line->starts_with("box ") || line->starts_with("ready ") || *line == "bye" ||
          line->starts_with("failure ") || line->starts_with("ended ")) {
        return *line;
      }
    }
  }

  // A command, and the line it stopped at.
  std::string Do(const std::string& command) {
    Send(command);
    return Until();
  }

  // Commands sent at once (boxes answered by the lines that follow them),
  // and the boxes they met, once all have run; a failure when one did not.
  std::vector<std::string> Batch(const std::vector<std::string>& commands) {
    std::string lines;
    for (const std::string& command : commands) lines += command + "\n";
    Send(lines + "echo batch done");
    return BatchBoxes();
  }
  // The boxes of a batch sent earlier, read once it has run.
  std::vector<std::string> BatchBoxes() {
    std::vector<std::string> boxes;
    for (;;) {
      const std::optional<std::string> line = ReadLine();
      if (!line || line->starts_with("failure ") || line->starts_with("ended ")) {
        ADD_FAILURE() << user_ << " did not finish the batch\n" << Output();
        return boxes;
      }
      if (line->starts_with("box ")) boxes.push_back(*line);
      if (*line == "echo batch done") {
        Until();  // the echo's own "ready", so the next command reads only its own lines
        return boxes;
      }
    }
  }

  // The lines printed since the last command was sent.
  std::vector<std::string> LinesSince(std::size_t from) const {
    return {lines_.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines_.size())),
            lines_.end()};
  }
  std::size_t LineCount() const { return lines_.size(); }

  // The list's line of report n, as the workstation shows it now.
  std::string ListLineOf(int number) {
    const std::size_t from = LineCount();
    EXPECT_EQ(Do("list"), "ready list");
    for (const std::string& line : LinesSince(from)) {
      if (line.starts_with("line " + NumberText(number))) return line.substr(5);
    }
    return "(not listed)";
  }

  // The path of the workstation's local copy of the project database.
  std::string CopyPath() {
    const std::size_t from = LineCount();
    EXPECT_EQ(Do("copy"), "ready list");
    for (const std::string& line : LinesSince(from)) {
      if (line.starts_with("copy ")) return line.substr(5);
    }
    ADD_FAILURE() << user_ << " names no copy\n" << Output();
    return "";
  }

  // Reads what is there without waiting; false at the end.
  bool Fill(int timeoutMs) {
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char chunk[4096];
    const ssize_t n = read(out_, chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
  int OutputFd() const { return out_; }

  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

  // Waits for the workstation's end; its exit status (-1 for a signal).
  int Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Output() const {
    std::string all = "---- " + user_ + " printed ----\n";
    for (const std::string& line : lines_) all += line + "\n";
    return all + buffer_;
  }

 private:
  std::string user_;
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string buffer_;
  std::vector<std::string> lines_;
  std::string first_;
  bool quit_ = false;  // it said "bye"
};

// Where the workstations' shared home lives.
enum class HomeKind { Folder, Server };

inline const char* KindText(HomeKind kind) {
  return kind == HomeKind::Folder ? "Folder" : "Server";
}
inline void PrintTo(HomeKind kind, std::ostream* os) {
  *os << KindText(kind);
}
inline std::string KindName(const testing::TestParamInfo<HomeKind>& info) {
  return KindText(info.param);
}

// Workstations on one home, a folder or a fresh database of the tests' own
// server (skipped, with the reason, where no server can be started). The
// fixture registers the home as the program does, so it reads what the
// workstations left through the program's own table and file calls.
class WorkstationTest : public ListTest {
 protected:
  virtual HomeKind Kind() const { return HomeKind::Folder; }

  void SetUp() override {
    if (Kind() == HomeKind::Folder) {
      ListTest::SetUp();
      shared_ = Home();
    } else {
      ProgramTest::SetUp();
      std::string whyNot;
      cluster_ = pg_test::SharedCluster(whyNot);
      if (cluster_ == nullptr) GTEST_SKIP() << "no test server: " << whyNot;
      MakeServerHome();
      if (HasFatalFailure()) return;
    }
    signal(SIGPIPE, SIG_IGN);  // a workstation that ended is told by its output, not by a signal
    dir_ = Home() + "/ws";
    stdfs::create_directories(dir_);
  }

  void TearDown() override {
    ListTest::TearDown();
    if (cluster_ != nullptr) {
      store::RegisterServerHome("");
      fs::RegisterServerHome("");
    }
  }

  bool OnServer() const { return Kind() == HomeKind::Server; }

  // A database of its own for each test, with the user Alice and the project
  // ALPHA made as the setup tool makes them; the program's state is then as
  // after start-up on that home.
  void MakeServerHome() {
    static int made = 0;
    const std::string name = "ws_" + std::to_string(getpid()) + "_" + std::to_string(++made);
    pg::Connection::Open(cluster_->Uri())->Exec("CREATE DATABASE " + name);
    uri_ = cluster_->Uri(name);
    SetHome(uri_);
    shared_ = HomeDir;
    {
      auto users = store::Table::Open(SetupDbPath, UserTable(), store::Access::ReadWrite);
      users->Insert(UserRowOf({"Alice", 1, 1, 1, 1, ""}));
      store::Table::Open(SetupDbPath, ProjectTable(), store::Access::ReadWrite);
    }
    ReadProjects(frmSelProj.lstProjects);
    SetCurrentProject("ALPHA");
    ASSERT_TRUE(CreateProject());
    frmSelProj.lstProjects.AddItem("ALPHA");
    ASSERT_TRUE(WriteProjects(frmSelProj.lstProjects));
    ResetProgramState();
    ui::Attach(script);
    SetHome(shared_);
    CurrentUser = "Alice";
    SetCurrentProject("ALPHA");
  }

  std::unique_ptr<Workstation> Start(const std::string& user,
                                     const std::string& privileges = "OACS") {
    return std::make_unique<Workstation>(shared_, dir_, user, privileges);
  }

  // The shared database, after a check that it is whole.
  std::vector<PrRecord> SharedReports() {
    std::string why;
    EXPECT_TRUE(store::IsDatabase(ProjectDbPath, &why)) << why;
    std::vector<PrRecord> rows;
    auto table = store::Table::Open(ProjectDbPath, PrDataTable(), store::Access::ReadOnly);
    table->SetIndex("IdxNumber");
    for (table->MoveFirst(); !table->AtEOF(); table->MoveNext())
      rows.push_back(RecordOf(table->Read()));
    return rows;
  }

  PrRecord Shared(int number) {
    const std::vector<PrRecord> rows = SharedReports();
    for (const PrRecord& r : rows) {
      if (r.Number == number) return r;
    }
    ADD_FAILURE() << "no report " << number;
    return {};
  }

  static ReportTextSet TextsOf(int number) {
    std::vector<std::string> lines;
    EXPECT_TRUE(fs::ReadLines(ReportTextPath(number), lines));
    return ParseReportTexts(lines);
  }

  std::vector<std::string> Log() {
    std::vector<std::string> lines;
    fs::ReadEndedLines(TransactionLogPath(), lines);
    return lines;
  }

  // The log's lines that say report n was VERB by someone ("" for any verb).
  std::vector<std::string> LogOf(int number, const std::string& verb = "") {
    std::vector<std::string> found;
    for (const std::string& line : Log()) {
      if (line.find("  PR " + NumberText(number) + " was " + verb) != std::string::npos)
        found.push_back(line.substr(line.find(" was ")));
    }
    return found;
  }

  // The list line another workstation should show for a report as stored.
  std::string ExpectedLine(int number) {
    const PrRecord saved = ProblemRecord;
    ProblemRecord = Shared(number);
    const std::string line = FormatListLine();
    ProblemRecord = saved;
    return line;
  }

  // Whether the edit lock of report n can be taken. A server frees the lock
  // of a killed workstation once it reads the closed socket, a moment later.
  static bool LockFree(int number) {
    return pg_test::Eventually(
        [&] { return fs::EditLock::Take(ReportTextPath(number)) != nullptr; });
  }

  // Waits until no other session of the server home's database is inside a
  // transaction: a killed workstation's COMMIT the server had already read
  // still lands a moment after the kill, and its state is read only then. A
  // folder home has nothing in flight once the process is gone.
  void Settled() const {
    if (!OnServer()) return;
    auto c = pg::Connection::Open(uri_);
    EXPECT_TRUE(pg_test::Eventually([&] {
      return c->Exec(
                  "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                  "AND pid <> pg_backend_pid() AND xact_start IS NOT NULL")
                 .At(0, 0) == std::optional<std::string>("0");
    }));
  }

  // Whether a save left a pending record in the shared database.
  static long PendingCount() {
    return store::Table::Open(ProjectDbPath, PendingTable(), store::Access::ReadOnly)
        ->RecordCount();
  }

  pg_test::Cluster* cluster_ = nullptr;
  std::string uri_;     // the server home's database, for the test's own queries
  std::string shared_;  // the home the workstations share, as the program names it
  std::string dir_;     // the workstations' own folder
};

// The same test on either kind of home.
class EitherHomeTest : public WorkstationTest, public testing::WithParamInterface<HomeKind> {
 protected:
  HomeKind Kind() const override { return GetParam(); }
};

}  // namespace ws
