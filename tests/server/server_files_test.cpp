// A server home's texts, log, templates and edit lock, reached through the
// file binding's calls on the paths a folder home would use: contents come
// back byte for byte, the log keeps every writer's lines in order, the edit
// lock is one session's and goes with it, and no password reaches a message.
#include "platform/server_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "platform/files.h"
#include "platform/pgconn.h"
#include "server/pg_cluster.h"

namespace {

class ServerFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    cluster_ = pg_test::SharedCluster(whyNot_);
    if (cluster_ == nullptr) GTEST_SKIP() << "no test server: " << whyNot_;
    home_ = fs::RegisterServerHome(cluster_->Uri());
    // A project of each test's own, so no test sees another's rows.
    project_ = testing::UnitTest::GetInstance()->current_test_info()->name();
    project_ = "P" + std::to_string(std::hash<std::string>{}(project_) % 100000);
    ASSERT_TRUE(fs::MakeDir(Dir())) << Dir();
  }
  void TearDown() override { fs::RegisterServerHome(""); }

  std::string Dir() const { return home_ + "/" + project_; }
  std::string Text(int number) const {
    return Dir() + "/" + std::string(4 - std::to_string(number).size(), '0') +
           std::to_string(number) + ".PR";
  }
  std::string Log() const { return Dir() + "/transact.log"; }
  // A value straight from the server, past the binding.
  std::optional<std::string> Query(const std::string& sql,
                                   const std::vector<std::optional<std::string>>& params = {}) {
    auto c = pg::Connection::Open(cluster_->Uri());
    const pg::Result r = c->Exec(sql, params);
    return r.Rows() > 0 ? r.At(0, 0) : std::nullopt;
  }
  std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::string cause;
    EXPECT_TRUE(fs::ReadLines(path, lines, &cause)) << cause;
    return lines;
  }

  pg_test::Cluster* cluster_ = nullptr;
  std::string whyNot_;
  std::string home_, project_;
};

TEST_F(ServerFilesTest, TextsComeBackByteForByte) {
  std::string big;
  while (big.size() < (1 << 20))
    big += "Zeile \xC3\xA4\xE2\x82\xAC " + std::to_string(big.size()) + "\r\n";
  const std::string cases[] = {
      "first\r\nsecond\r\n",
      "no line end at the end",
      "\xE6\x97\xA5\xE6\x9C\xAC\r\n\r\n",
      "lf only\nand cr lf\r\n",
      "",
      big,
  };
  int number = 1;
  for (const std::string& content : cases) {
    const std::string path = Text(number);
    auto lock = fs::EditLock::Take(path);
    ASSERT_NE(lock, nullptr);
    ASSERT_TRUE(lock->Replace(content));
    lock.reset();
    EXPECT_EQ(Query("SELECT Content FROM \"" + project_ + "\".PR_Texts WHERE Number = $1",
                    {std::to_string(number)}),
              std::optional<std::string>(content))
        << number;
    EXPECT_EQ(fs::SizeOf(path), static_cast<std::int64_t>(content.size()));
    EXPECT_EQ(fs::KindOf(path), fs::PathKind::File);
    // Read as the file with that content reads.
    const std::string file = testing::TempDir() + "/texts.PR";
    ASSERT_TRUE(fs::WriteWholeFile(file, content));
    std::vector<std::string> expected;
    ASSERT_TRUE(fs::ReadLines(file, expected));
    EXPECT_EQ(Lines(path), expected) << number;
    ++number;
  }
}

TEST_F(ServerFilesTest, WhatIsNotThereIsMissingAndReadingItSaysSo) {
  std::vector<std::string> lines;
  std::string cause;
  EXPECT_EQ(fs::KindOf(Text(7)), fs::PathKind::Missing);
  EXPECT_FALSE(fs::ReadLines(Text(7), lines, &cause));
  EXPECT_EQ(cause, fs::MissingFileReason());
  EXPECT_EQ(fs::KindOf(Log()), fs::PathKind::Missing);
  EXPECT_EQ(fs::SizeOf(Log()), 0);

  EXPECT_EQ(fs::KindOf(home_), fs::PathKind::Folder);
  EXPECT_EQ(fs::KindOf(Dir()), fs::PathKind::Folder);
  const std::string other = home_ + "/NOPROJ";
  EXPECT_EQ(fs::KindOf(other), fs::PathKind::Missing);
  EXPECT_EQ(fs::KindOf(other + "/0001.PR"), fs::PathKind::Missing);
  // Nothing is written into a project that is not there.
  cause.clear();
  EXPECT_FALSE(fs::WriteFileAtomic(other + "/DES.TEM", "x", &cause));
  EXPECT_NE(cause.find("NOPROJ"), std::string::npos) << cause;
  EXPECT_EQ(fs::EditLock::Take(other + "/0001.PR"), nullptr);
  EXPECT_EQ(fs::KindOf(other), fs::PathKind::Missing);
}

TEST_F(ServerFilesTest, TwoWritersAtOnceKeepEveryLineInTheirOrder) {
  constexpr int kEach = 150;
  const auto writer = [&](char name) {
    for (int i = 0; i < kEach; ++i) {
      std::string cause;
      const std::string line = std::string(1, name) + " " + std::to_string(i);
      // Every third append is a pair, which stays together.
      const bool ok = i % 3 == 0 ? fs::AppendLines(Log(), {line, line + " pair"}, &cause)
                                 : fs::AppendLine(Log(), line, &cause);
      EXPECT_TRUE(ok) << cause;
    }
  };
  std::thread a(writer, 'A'), b(writer, 'B');
  a.join();
  b.join();
  const std::vector<std::string> lines = Lines(Log());
  std::map<char, int> next;
  std::int64_t bytes = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    bytes += static_cast<std::int64_t>(line.size()) + 2;
    if (line.ends_with(" pair")) {
      ASSERT_GT(i, 0u);
      EXPECT_EQ(lines[i - 1] + " pair", line);
      continue;
    }
    EXPECT_EQ(line.substr(2), std::to_string(next[line[0]]++)) << line;
  }
  EXPECT_EQ(next['A'], kEach);
  EXPECT_EQ(next['B'], kEach);
  EXPECT_EQ(fs::SizeOf(Log()), bytes);
  std::vector<std::string> ended;
  ASSERT_TRUE(fs::ReadEndedLines(Log(), ended));
  EXPECT_EQ(ended, lines);
  // The end only: the lines wholly within the last bytes.
  const std::string& last = lines.back();
  const std::string& before = lines[lines.size() - 2];
  std::vector<std::string> tail;
  ASSERT_TRUE(fs::ReadLastEndedLines(Log(), last.size() + 2 + before.size() + 1, tail));
  EXPECT_EQ(tail, std::vector<std::string>{last});
  EXPECT_FALSE(fs::AppendLine(Log(), "two\r\nlines"));
}

TEST_F(ServerFilesTest, AnAppendGivesUpOnALogHeldTooLongAndAddsNothing) {
  ASSERT_TRUE(fs::AppendLine(Log(), "first"));
  auto holder = pg::Connection::Open(cluster_->Uri());
  holder->Exec("BEGIN");
  holder->Exec("LOCK TABLE \"" + project_ + "\".TransLog IN EXCLUSIVE MODE");
  // Readers go on meanwhile.
  EXPECT_EQ(Lines(Log()), std::vector<std::string>{"first"});
  std::string cause;
  EXPECT_FALSE(fs::AppendLines(Log(), {"a", "b"}, &cause));
  EXPECT_EQ(cause, "The log is in use by another workstation.");
  holder->Exec("ROLLBACK");
  ASSERT_TRUE(fs::AppendLine(Log(), "second", &cause)) << cause;
  EXPECT_EQ(Lines(Log()), (std::vector<std::string>{"first", "second"}));
}

TEST_F(ServerFilesTest, AppendingOnceAddsOnlyTheLinesNotAfterThePosition) {
  ASSERT_TRUE(fs::AppendLines(Log(), {"old", "same"}));
  const std::int64_t from = fs::SizeOf(Log());
  EXPECT_EQ(from, 3 + 2 + 4 + 2);
  ASSERT_TRUE(fs::AppendLine(Log(), "new"));
  // "same" before the position is another save's line: it is added again.
  ASSERT_TRUE(fs::AppendLinesOnce(Log(), {"new", "same", "last"}, nullptr, from));
  EXPECT_EQ(Lines(Log()), (std::vector<std::string>{"old", "same", "new", "same", "last"}));
  // Done again: everything is there.
  ASSERT_TRUE(fs::AppendLinesOnce(Log(), {"new", "same", "last"}, nullptr, from));
  EXPECT_EQ(Lines(Log()).size(), 5u);
  // Equal lines of two saves are both kept.
  ASSERT_TRUE(fs::AppendLinesOnce(Log(), {"last", "last"}, nullptr, from));
  EXPECT_EQ(Lines(Log()).back(), "last");
  EXPECT_EQ(Lines(Log()).size(), 6u);
}

TEST_F(ServerFilesTest, TemplatesAreWrittenAndReadWhole) {
  const std::string path = Dir() + "/DES.TEM";
  ASSERT_TRUE(fs::WriteFileAtomic(path, "Steps:\r\n1.\r\n2.\r\n"));
  ASSERT_TRUE(fs::WriteFileAtomic(path, "Steps:\r\n"));
  EXPECT_EQ(Lines(path), std::vector<std::string>{"Steps:"});
  EXPECT_EQ(Query("SELECT Content FROM \"" + project_ + "\".Templates WHERE Name = 'DES'"),
            std::optional<std::string>("Steps:\r\n"));
  EXPECT_EQ(fs::KindOf(Dir() + "/INV.TEM"), fs::PathKind::Missing);
}

TEST_F(ServerFilesTest, ATextOfNoReportIsMovedAside) {
  ASSERT_TRUE(fs::WriteFileAtomic(Text(3), "left over\r\n"));
  const std::string aside = Text(3) + ".orphan";
  std::string cause;
  ASSERT_TRUE(fs::RenameFile(Text(3), aside, &cause)) << cause;
  EXPECT_EQ(fs::KindOf(Text(3)), fs::PathKind::Missing);
  EXPECT_EQ(fs::KindOf(aside), fs::PathKind::File);
  EXPECT_EQ(Lines(aside), std::vector<std::string>{"left over"});
  EXPECT_FALSE(fs::RenameFile(Text(3), aside, &cause));
  EXPECT_EQ(cause, fs::MissingFileReason());
}

TEST_F(ServerFilesTest, ASecondTakeFailsAsAFileHeldElsewhereDoes) {
  // The folder's words, for the same case.
  const std::string file = testing::TempDir() + "/lock.PR";
  std::filesystem::remove(file);
  auto fileLock = fs::EditLock::Take(file);
  ASSERT_NE(fileLock, nullptr);
  std::string fileCause;
  bool fileElsewhere = false;
  EXPECT_EQ(fs::EditLock::Take(file, &fileCause, &fileElsewhere), nullptr);
  ASSERT_TRUE(fileElsewhere);

  auto lock = fs::EditLock::Take(Text(1));
  ASSERT_NE(lock, nullptr);
  std::string cause;
  bool elsewhere = false;
  EXPECT_EQ(fs::EditLock::Take(Text(1), &cause, &elsewhere), nullptr);
  EXPECT_TRUE(elsewhere);
  EXPECT_EQ(cause, fileCause);
  // Another report and another project are free.
  EXPECT_NE(fs::EditLock::Take(Text(2)), nullptr);
  ASSERT_TRUE(fs::MakeDir(home_ + "/OTHER"));
  EXPECT_NE(fs::EditLock::Take(home_ + "/OTHER/0001.PR"), nullptr);
  // Released: free at once.
  lock.reset();
  EXPECT_NE(fs::EditLock::Take(Text(1)), nullptr);
}

TEST_F(ServerFilesTest, TheLockGoesWithAKilledHolder) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto lock = fs::EditLock::Take(Text(5));
    const char held = lock ? 'y' : 'n';
    if (write(ready[1], &held, 1) != 1 || !lock) _exit(1);
    pause();
    _exit(0);
  }
  // Killed here, and also when a check below gives up early.
  struct Killer {
    pid_t pid;
    ~Killer() {
      if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
    }
  } killer{child};
  close(ready[1]);
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  close(ready[0]);
  ASSERT_EQ(held, 'y');
  bool elsewhere = false;
  EXPECT_EQ(fs::EditLock::Take(Text(5), nullptr, &elsewhere), nullptr);
  EXPECT_TRUE(elsewhere);
  ASSERT_EQ(kill(child, SIGKILL), 0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  killer.pid = 0;
  std::unique_ptr<fs::EditLock> lock;
  EXPECT_TRUE(pg_test::Eventually([&] { return (lock = fs::EditLock::Take(Text(5))) != nullptr; }));
}

TEST_F(ServerFilesTest, ReplaceKeepsTheLockAndALockGivenUpLeavesNoRow) {
  auto lock = fs::EditLock::Take(Text(4));
  ASSERT_NE(lock, nullptr);
  EXPECT_TRUE(lock->MadeFile());
  lock.reset();
  EXPECT_EQ(Query("SELECT count(*) FROM \"" + project_ + "\".PR_Texts"),
            std::optional<std::string>("0"));
  EXPECT_EQ(fs::KindOf(Text(4)), fs::PathKind::Missing);

  lock = fs::EditLock::Take(Text(4));
  ASSERT_NE(lock, nullptr);
  ASSERT_TRUE(lock->Replace("one\r\n"));
  EXPECT_FALSE(lock->MadeFile());
  EXPECT_TRUE(lock->Valid());
  EXPECT_EQ(fs::EditLock::Take(Text(4)), nullptr);
  ASSERT_TRUE(lock->Replace("two\r\n"));
  EXPECT_EQ(Lines(Text(4)), std::vector<std::string>{"two"});
  lock.reset();
  lock = fs::EditLock::Take(Text(4));
  ASSERT_NE(lock, nullptr);
  EXPECT_FALSE(lock->MadeFile());
}

TEST_F(ServerFilesTest, ALockWhoseSessionIsCutIsNoLongerValid) {
  auto lock = fs::EditLock::Take(Text(6));
  ASSERT_NE(lock, nullptr);
  ASSERT_TRUE(lock->Valid());
  ASSERT_EQ(Query("SELECT pg_terminate_backend(pid) FROM pg_locks WHERE locktype = 'advisory' "
                  "AND objid = 6 AND classid = $1::int::oid",
                  {std::to_string(fs::server::ProjectKey(project_))}),
            std::optional<std::string>("t"));
  EXPECT_FALSE(lock->Valid());
  std::string cause;
  EXPECT_FALSE(lock->Replace("late\r\n", &cause));
  EXPECT_FALSE(cause.empty());
  EXPECT_EQ(fs::KindOf(Text(6)), fs::PathKind::Missing);
}

TEST_F(ServerFilesTest, AfterTheServerCutsTheSessionsTheNextCallWorks) {
  ASSERT_TRUE(fs::WriteFileAtomic(Text(8), "kept\r\n"));
  Query(
      "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = "
      "current_database() AND pid <> pg_backend_pid()");
  fs::KindOf(Text(8));  // may meet the cut session and say so
  EXPECT_EQ(fs::KindOf(Text(8)), fs::PathKind::File);
  EXPECT_EQ(Lines(Text(8)), std::vector<std::string>{"kept"});
}

TEST_F(ServerFilesTest, AForkedChildLeavesItsParentsSessionsAlone) {
  ASSERT_TRUE(fs::WriteFileAtomic(Text(9), "x\r\n"));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool seen = fs::KindOf(Text(9)) == fs::PathKind::File;
    fs::RegisterServerHome("");
    std::exit(seen ? 0 : 1);  // with the destructors of a normal end
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string cause;
  EXPECT_EQ(fs::KindOf(Text(9), &cause), fs::PathKind::File) << cause;
}

TEST_F(ServerFilesTest, NoPasswordReachesAPathOrAMessage) {
  // Trusted logins ignore the password, so this home works.
  const std::string secret = "s3cret";
  const std::string uri =
      "postgresql://fixwell:" + secret + "@/fixwell_test?host=" + cluster_->SocketDir();
  const std::string shown = fs::RegisterServerHome(uri);
  EXPECT_EQ(shown.find(secret), std::string::npos) << shown;
  const std::string text = shown + "/" + project_ + "/0009.PR";
  EXPECT_EQ(fs::server::Shown(uri + "/" + project_ + "/0009.PR"), text);
  ASSERT_TRUE(fs::WriteFileAtomic(uri + "/" + project_ + "/0009.PR", "by uri\r\n"));
  EXPECT_EQ(Lines(text), std::vector<std::string>{"by uri"});

  std::string cause;
  std::vector<std::string> lines;
  EXPECT_FALSE(fs::ReadLines(shown + "/" + project_ + "/0010.PR", lines, &cause));
  EXPECT_EQ(cause.find(secret), std::string::npos) << cause;
  // A home that refuses the login says why, without the password.
  const std::string refused = fs::RegisterServerHome("postgresql://fixwell:" + secret +
                                                     "@/no_such_db?host=" + cluster_->SocketDir());
  cause.clear();
  EXPECT_EQ(fs::KindOf(refused + "/P/0001.PR", &cause), fs::PathKind::Unreachable);
  EXPECT_NE(cause.find("no_such_db"), std::string::npos) << cause;
  EXPECT_EQ(cause.find(secret), std::string::npos) << cause;
  cause.clear();
  EXPECT_EQ(fs::EditLock::Take(refused + "/P/0001.PR", &cause), nullptr);
  EXPECT_EQ(cause.find(secret), std::string::npos) << cause;
  EXPECT_FALSE(cause.empty());
}

TEST_F(ServerFilesTest, AFolderPathIsStillAFolderPath) {
  const std::string dir = testing::TempDir() + "/folder-home";
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(fs::MakeDir(dir));
  EXPECT_EQ(fs::KindOf(dir), fs::PathKind::Folder);
  EXPECT_FALSE(fs::server::Owns(dir));
  EXPECT_TRUE(fs::server::Owns(Log()));
  EXPECT_TRUE(fs::LocksReachOtherClients(Log()));
}

}  // namespace
