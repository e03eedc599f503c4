// The file system binding in one process: environment and clock overrides,
// text files, whole-file writes, the edit lock and the log. Several processes
// at once: sharedfiles_test.cpp.
#include "platform/files.h"

#include <cstdlib>
#include <filesystem>
#include <tuple>

#include <gtest/gtest.h>

#include "base/scratch.h"

namespace {

using scratch::ReadFile;
using scratch::WriteFile;

TEST(Environment, OverridesReplaceOrHideTheRealValueUntilRemoved) {
  setenv("FIXWELL_TEST_VAR", "real", 1);
  EXPECT_EQ(fs::Env("FIXWELL_TEST_VAR"), "real");
  fs::SetEnvForTest("FIXWELL_TEST_VAR", "fake");
  EXPECT_EQ(fs::Env("FIXWELL_TEST_VAR"), "fake");
  fs::SetEnvForTest("FIXWELL_TEST_VAR", "");
  EXPECT_EQ(fs::Env("FIXWELL_TEST_VAR"), std::nullopt);
  fs::SetEnvForTest("FIXWELL_TEST_VAR", std::nullopt);
  EXPECT_EQ(fs::Env("FIXWELL_TEST_VAR"), "real");
  setenv("FIXWELL_TEST_VAR", "", 1);
  EXPECT_EQ(fs::Env("FIXWELL_TEST_VAR"), std::nullopt);
  unsetenv("FIXWELL_TEST_VAR");
  EXPECT_EQ(fs::Env("FIXWELL_TEST_VAR"), std::nullopt);
  fs::SetEnvForTest("FIXWELL_UNSET_VAR", "set here");
  EXPECT_EQ(fs::Env("FIXWELL_UNSET_VAR"), "set here");
  fs::SetEnvForTest("FIXWELL_UNSET_VAR", std::nullopt);
}

TEST(Environment, TheClockAndFreeMemoryCanBeFixedForATest) {
  const fs::Clock fixed{1995, 3, 15, 14, 2, 33};
  fs::SetClockForTest(fixed);
  const fs::Clock now = fs::Now();
  EXPECT_EQ(std::tie(now.year, now.month, now.day, now.hour, now.minute, now.second),
            std::tie(fixed.year, fixed.month, fixed.day, fixed.hour, fixed.minute, fixed.second));
  fs::SetClockForTest(std::nullopt);
  const fs::Clock real = fs::Now();
  EXPECT_GE(real.year, 2024);
  EXPECT_TRUE(real.month >= 1 && real.month <= 12);

  EXPECT_GT(fs::AvailableMemory(), 1 << 20);
  fs::SetAvailableMemoryForTest(4096);
  EXPECT_EQ(fs::AvailableMemory(), 4096);
  fs::SetAvailableMemoryForTest(std::nullopt);
}

TEST(Paths, JoinUsesOneSlash) {
  EXPECT_EQ(fs::Join("/home/fx", "FXWL.MDB"), "/home/fx/FXWL.MDB");
  EXPECT_EQ(fs::Join("/home/fx/", "ALPHA/0042.PR"), "/home/fx/ALPHA/0042.PR");
  EXPECT_EQ(fs::Join("", "db120000.tmp"), "db120000.tmp");
}

TEST(Paths, FilesAndFoldersAreToldApart) {
  scratch::Folder dir;
  const std::string sub = dir / "ALPHA";
  std::string error;
  EXPECT_TRUE(fs::MakeDir(sub, &error));
  EXPECT_TRUE(fs::MakeDir(sub, &error));  // already there
  EXPECT_TRUE(fs::DirExists(sub));
  EXPECT_FALSE(fs::FileExists(sub));
  EXPECT_FALSE(fs::MakeDir(dir / "no/such", &error));
  EXPECT_EQ(error, "No such file or directory");
  WriteFile(sub + "/0001.PR", "x");
  EXPECT_TRUE(fs::FileExists(sub + "/0001.PR"));
  EXPECT_TRUE(fs::DeleteFile(sub + "/0001.PR", &error));
  EXPECT_FALSE(fs::FileExists(sub + "/0001.PR"));
  EXPECT_FALSE(fs::DeleteFile(sub + "/0001.PR", &error));
  EXPECT_FALSE(fs::CurrentDir().empty());
}

TEST(TextFiles, ReadLinesAcceptsCrLfAndLfAndALastLineWithoutItsEnd) {
  struct Case {
    std::string content;
    std::vector<std::string> lines, ended;
  };
  const Case cases[] = {
      {"", {}, {}},
      {"one\r\ntwo\r\n", {"one", "two"}, {"one", "two"}},
      {"one\ntwo\n", {"one", "two"}, {"one", "two"}},
      {"one\r\ntwo", {"one", "two"}, {"one"}},
      {"\r\n\r\nthree\n", {"", "", "three"}, {"", "", "three"}},
      {"mixed\r\nends\nhere", {"mixed", "ends", "here"}, {"mixed", "ends"}},
      {"a\rb\r\n", {"a\rb"}, {"a\rb"}},
      {"\xC3\xA4\r\n", {"\xC3\xA4"}, {"\xC3\xA4"}},
  };
  scratch::Folder dir;
  const std::string path = dir / "0001.PR";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    WriteFile(path, c.content);
    std::vector<std::string> lines = {"stale"};
    ASSERT_TRUE(fs::ReadLines(path, lines));
    EXPECT_EQ(lines, c.lines);
    ASSERT_TRUE(fs::ReadEndedLines(path, lines));
    EXPECT_EQ(lines, c.ended);
  }
  std::vector<std::string> lines;
  std::string error;
  EXPECT_FALSE(fs::ReadLines(dir / "missing.PR", lines, &error));
  EXPECT_EQ(error, "No such file or directory");
}

TEST(TextFiles, WriteFileAtomicReplacesTheWholeFileAndLeavesNoTemporaryFile) {
  scratch::Folder dir;
  const std::string path = dir / "DES.TEM";
  ASSERT_TRUE(fs::WriteFileAtomic(path, "first\r\n"));
  ASSERT_TRUE(fs::WriteFileAtomic(path, "second\r\nlonger\r\n"));
  EXPECT_EQ(ReadFile(path), "second\r\nlonger\r\n");
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  // A temporary file left by a killed writer is simply reused.
  WriteFile(path + ".tmp", "half a templ");
  ASSERT_TRUE(fs::WriteFileAtomic(path, "third\r\n"));
  EXPECT_EQ(ReadFile(path), "third\r\n");

  std::string error;
  EXPECT_FALSE(fs::WriteFileAtomic(dir / "no/such/DES.TEM", "x", &error));
  EXPECT_EQ(error, "No such file or directory");

  ASSERT_TRUE(fs::CopyBytes(path, dir / "copy.TEM", &error));
  EXPECT_EQ(ReadFile(dir / "copy.TEM"), "third\r\n");
  EXPECT_FALSE(fs::CopyBytes(dir / "missing", dir / "copy.TEM", &error));
  EXPECT_EQ(ReadFile(dir / "copy.TEM"), "third\r\n");
}

TEST(TextFiles, AWriteToAReadOnlyFolderFailsWithItsCauseAndKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  scratch::Folder dir;
  const std::string path = dir / "DES.TEM";
  ASSERT_TRUE(fs::WriteFileAtomic(path, "kept\r\n"));
  chmod(dir.path().c_str(), 0555);
  std::string error;
  EXPECT_FALSE(fs::WriteFileAtomic(path, "lost\r\n", &error));
  EXPECT_EQ(error, "Permission denied");
  EXPECT_FALSE(fs::AppendLine(dir / "transact.log", "x", &error));
  EXPECT_EQ(error, "Permission denied");
  chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(ReadFile(path), "kept\r\n");
}

TEST(EditLock, ASecondTakeOfTheSameFileFailsUntilTheFirstIsReleased) {
  scratch::Folder dir;
  const std::string path = dir / "0042.PR";
  std::string error;
  auto first = fs::EditLock::Take(path, &error);
  ASSERT_TRUE(first) << error;
  EXPECT_TRUE(std::filesystem::exists(path));  // a report without text gets an empty file
  EXPECT_EQ(ReadFile(path), "");
  EXPECT_TRUE(first->Valid());

  EXPECT_EQ(fs::EditLock::Take(path, &error), nullptr);
  EXPECT_EQ(error, "The file is in use by another workstation.");
  WriteFile(dir / "other.PR", "");
  EXPECT_NE(fs::EditLock::Take(dir / "other.PR"), nullptr);  // locks are per file

  // Readers are never blocked, and opening and closing the file elsewhere in
  // this process keeps the lock.
  WriteFile(path, "$DESCRIPTION:\r\n");
  std::vector<std::string> lines;
  EXPECT_TRUE(fs::ReadLines(path, lines));
  EXPECT_EQ(lines, std::vector<std::string>{"$DESCRIPTION:"});
  EXPECT_TRUE(first->Valid());
  EXPECT_EQ(fs::EditLock::Take(path), nullptr);

  first.reset();
  EXPECT_NE(fs::EditLock::Take(path), nullptr);

  EXPECT_EQ(fs::EditLock::Take(dir / "no/such/0001.PR", &error), nullptr);
  EXPECT_EQ(error, "No such file or directory");
}

TEST(EditLock, ReplaceRewritesTheFileAndKeepsHoldingTheLock) {
  scratch::Folder dir;
  const std::string path = dir / "0007.PR";
  WriteFile(path, "old\r\n");
  chmod(path.c_str(), 0640);
  auto lock = fs::EditLock::Take(path);
  ASSERT_TRUE(lock);
  std::string error;
  ASSERT_TRUE(lock->Replace("new\r\ntext\r\n", &error)) << error;
  EXPECT_EQ(ReadFile(path), "new\r\ntext\r\n");
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  EXPECT_TRUE(lock->Valid());
  EXPECT_EQ(fs::EditLock::Take(path), nullptr);
  ASSERT_TRUE(lock->Replace("newer\r\n", &error)) << error;
  EXPECT_EQ(fs::EditLock::Take(path), nullptr);
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write |
                                                             std::filesystem::perms::group_read);
  lock.reset();
  EXPECT_NE(fs::EditLock::Take(path), nullptr);
  EXPECT_EQ(ReadFile(path), "newer\r\n");
}

TEST(EditLock, AFileReplacedBehindTheLockMakesItInvalid) {
  scratch::Folder dir;
  const std::string path = dir / "0003.PR";
  auto lock = fs::EditLock::Take(path);
  ASSERT_TRUE(lock);
  WriteFile(dir / "other", "x");
  std::filesystem::rename(dir / "other", path);
  EXPECT_FALSE(lock->Valid());
  std::string error;
  EXPECT_FALSE(lock->Replace("text", &error));
  EXPECT_EQ(ReadFile(path), "x");
}

TEST(EditLock, TakingTheLockRemovesATemporaryFileOfAKilledSave) {
  scratch::Folder dir;
  const std::string path = dir / "0009.PR";
  WriteFile(path, "whole\r\n");
  WriteFile(path + ".tmp", "half");
  auto lock = fs::EditLock::Take(path);
  ASSERT_TRUE(lock);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  EXPECT_EQ(ReadFile(path), "whole\r\n");
}

TEST(Log, AppendLineAddsOneLineWithCrLfAndRefusesLineBreaks) {
  scratch::Folder dir;
  const std::string path = dir / "transact.log";
  std::string error;
  ASSERT_TRUE(fs::AppendLine(path, "03-15-1995 14:02:33  PR 0007 was assigned by SMITH.", &error))
      << error;
  ASSERT_TRUE(fs::AppendLine(path, "second", &error));
  EXPECT_EQ(ReadFile(path), "03-15-1995 14:02:33  PR 0007 was assigned by SMITH.\r\nsecond\r\n");
  EXPECT_FALSE(fs::AppendLine(path, "two\r\nlines", &error));
  EXPECT_FALSE(fs::AppendLine(path, "two\nlines", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::AppendLine(dir / "no/such/transact.log", "x", &error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_FALSE(fs::AppendLine("/dev/full", "x", &error));
  EXPECT_EQ(error, "No space left on device");
  EXPECT_EQ(ReadFile(path), "03-15-1995 14:02:33  PR 0007 was assigned by SMITH.\r\nsecond\r\n");
}

}  // namespace
