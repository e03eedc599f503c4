// The file system binding in one process: environment and clock overrides,
// text files, whole-file writes, the edit lock, the log and the modes of new
// files. Several processes at once: sharedfiles_test.cpp; links and other
// things planted in the shared folder: links_test.cpp.
#include "platform/files.h"

#include <grp.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <tuple>

#include <gtest/gtest.h>

#include "base/scratch.h"

namespace {

using scratch::ReadFile;
using scratch::WriteFile;

// A path that cannot be looked up gives 0, so a missing file fails a comparison with any real
// mode. lstat reports a link's own mode instead of its target's, and the mask keeps the setgid
// bit, as in 02770, but drops the file type.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(Environment, OverridesReplaceOrHideTheRealValueUntilRemoved) {
  setenv("FIXWELL_TEST_VAR", "real", 1);
  EXPECT_EQ(fs::Env("FIXWELL_TEST_VAR"), "real");
  fs::SetEnvForTest("FIXWELL_TEST_VAR", "fake");
  EXPECT_EQ(fs::Env("FIXWELL_TEST_VAR"), "fake");
  // An empty override is not the same as no override: it hides the real value, and Env then
  // reports the variable as unset instead of returning an empty string.
  fs::SetEnvForTest("FIXWELL_TEST_VAR", "");
  EXPECT_EQ(fs::Env("FIXWELL_TEST_VAR"), std::nullopt);
  // Only nullopt takes the override away, which brings "real" back.
  fs::SetEnvForTest("FIXWELL_TEST_VAR", std::nullopt);
  EXPECT_EQ(fs::Env("FIXWELL_TEST_VAR"), "real");
  // An empty value in the real environment counts as unset too, so callers of Env need no separate
  // check for "".
  setenv("FIXWELL_TEST_VAR", "", 1);
  EXPECT_EQ(fs::Env("FIXWELL_TEST_VAR"), std::nullopt);
  unsetenv("FIXWELL_TEST_VAR");
  EXPECT_EQ(fs::Env("FIXWELL_TEST_VAR"), std::nullopt);
  fs::SetEnvForTest("FIXWELL_UNSET_VAR", "set here");
  EXPECT_EQ(fs::Env("FIXWELL_UNSET_VAR"), "set here");
  // Overrides belong to the process and not to a scope, so one left in place would still be there
  // for the tests that run later.
  fs::SetEnvForTest("FIXWELL_UNSET_VAR", std::nullopt);
}

TEST(Environment, TheClockAndFreeMemoryCanBeFixedForATest) {
  const fs::Clock fixed{1995, 3, 15, 14, 2, 33};
  fs::SetClockForTest(fixed);
  const fs::Clock now = fs::Now();
  // Comparing field by field shows that every part of the fixed time comes back, seconds included.
  EXPECT_EQ(std::tie(now.year, now.month, now.day, now.hour, now.minute, now.second),
            std::tie(fixed.year, fixed.month, fixed.day, fixed.hour, fixed.minute, fixed.second));
  // The real clock must be back before the next reading; with the fixed one still in force the
  // year would be 1995 and the check below would fail.
  fs::SetClockForTest(std::nullopt);
  const fs::Clock real = fs::Now();
  EXPECT_GE(real.year, 2024);
  EXPECT_TRUE(real.month >= 1 && real.month <= 12);

  // The real figure has to exceed 1 MiB (1,048,576), so the 4096 read next can only be the
  // override.
  EXPECT_GT(fs::AvailableMemory(), 1 << 20);
  fs::SetAvailableMemoryForTest(4096);
  EXPECT_EQ(fs::AvailableMemory(), 4096);
  fs::SetAvailableMemoryForTest(std::nullopt);
}

// A slash is added only where the folder does not already end in one. An empty folder gives the
// bare name, since a leading slash would turn a relative name into one at the root.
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
  // Making a folder that exists is a success, so callers need not test for it first.
  EXPECT_TRUE(fs::MakeDir(sub, &error));  // already there
  EXPECT_TRUE(fs::DirExists(sub));
  EXPECT_FALSE(fs::FileExists(sub));
  // Only the last part of a path is made: with "no" missing, "no/such" fails with the system's
  // reason.
  EXPECT_FALSE(fs::MakeDir(dir / "no/such", &error));
  EXPECT_EQ(error, "No such file or directory");
  WriteFile(sub + "/0001.PR", "x");
  EXPECT_TRUE(fs::FileExists(sub + "/0001.PR"));
  EXPECT_TRUE(fs::DeleteFile(sub + "/0001.PR", &error));
  EXPECT_FALSE(fs::FileExists(sub + "/0001.PR"));
  // Deleting is stricter than making a folder: a file that is already gone is reported as a
  // failure.
  EXPECT_FALSE(fs::DeleteFile(sub + "/0001.PR", &error));
  EXPECT_FALSE(fs::CurrentDir().empty());
}

TEST(TextFiles, ReadLinesAcceptsCrLfAndLfAndALastLineWithoutItsEnd) {
  // The same content is read in two ways: `lines` is what ReadLines gives, `ended` what
  // ReadEndedLines gives. They differ only where the last line has no line feed.
  struct Case {
    std::string content;
    std::vector<std::string> lines, ended;
  };
  // For "one\r\ntwo" ReadLines gives both lines, but ReadEndedLines stops after "one", since "two"
  // may still be in the middle of being written. A CR is dropped only directly before an LF, so
  // "a\rb\r\n" keeps its inner CR. Empty lines are kept, and an empty file has no lines rather
  // than one empty line.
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
    // The stale entry must be gone afterwards: the call replaces the contents of the vector and
    // does not append to them. The second read relies on this too, as it gets the vector filled by
    // the first.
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

// Blocks hold whole lines only: a line across the buffer's end, one longer
// than the buffer, and a last line still being written.
TEST(TextFiles, BlocksOfLinesHoldEveryEndedLineWholeAndNoUnendedOne) {
  // After the 7 bytes of "short\r\n" this line runs from byte 7 to byte 1,048,583 and so lies
  // across the 1 MiB mark. The next one, at 2,097,159 bytes, is longer than two such blocks.
  const std::string across(1 << 20, 'a');  // the first block's end falls inside it
  const std::string longer((1 << 21) + 7, 'b');
  const std::string ended = "short\r\n" + across + "\r\n" + longer + "\n" + "last\r\n";
  scratch::Folder dir;
  const std::string path = dir / "transact.log";
  // The same ended lines come without and with an unfinished tail, and then a tail comes alone,
  // where nothing at all may be handed over.
  for (const std::string& content : {ended, ended + "unended", std::string("unended")}) {
    WriteFile(path, content);
    std::string seen;
    ASSERT_TRUE(fs::ForEachBlockOfLines(path, [&](std::string_view block) {
      // back() needs a block that is not empty, so the callback must not be called with nothing to
      // give.
      EXPECT_EQ(block.back(), '\n');
      seen += block;
    }));
    EXPECT_EQ(seen, content == "unended" ? "" : ended);
  }
  std::string error;
  EXPECT_FALSE(fs::ForEachBlockOfLines(
      dir / "missing.log", [](std::string_view) {}, &error));
  EXPECT_EQ(error, "No such file or directory");
}

TEST(TextFiles, WriteFileAtomicReplacesTheWholeFileAndLeavesNoTemporaryFile) {
  scratch::Folder dir;
  const std::string path = dir / "DES.TEM";
  ASSERT_TRUE(fs::WriteFileAtomic(path, "first\r\n"));
  // The second text differs in length from the first, so the exact comparison would show an append
  // or a partial overwrite.
  ASSERT_TRUE(fs::WriteFileAtomic(path, "second\r\nlonger\r\n"));
  EXPECT_EQ(ReadFile(path), "second\r\nlonger\r\n");
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  // A temporary file left by a killed writer is replaced.
  WriteFile(path + ".tmp", "half a templ");
  ASSERT_TRUE(fs::WriteFileAtomic(path, "third\r\n"));
  EXPECT_EQ(ReadFile(path), "third\r\n");

  std::string error;
  EXPECT_FALSE(fs::WriteFileAtomic(dir / "no/such/DES.TEM", "x", &error));
  EXPECT_EQ(error, "No such file or directory");

  ASSERT_TRUE(fs::CopyBytes(path, dir / "copy.TEM", &error));
  EXPECT_EQ(ReadFile(dir / "copy.TEM"), "third\r\n");
  // A missing source must be noticed before the target is emptied; the copy made just above has to
  // survive the failed call.
  EXPECT_FALSE(fs::CopyBytes(dir / "missing", dir / "copy.TEM", &error));
  EXPECT_EQ(ReadFile(dir / "copy.TEM"), "third\r\n");
}

TEST(TextFiles, AWriteToAReadOnlyFolderFailsWithItsCauseAndKeepsTheOldFile) {
  // Permission bits do not stop root, so the writes expected to fail below would succeed.
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  scratch::Folder dir;
  const std::string path = dir / "DES.TEM";
  ASSERT_TRUE(fs::WriteFileAtomic(path, "kept\r\n"));
  // DES.TEM itself stays writable, but a folder without write permission takes no new entries.
  // That stops both the temporary file of the atomic write and the creation of the log.
  chmod(dir.path().c_str(), 0555);
  std::string error;
  EXPECT_FALSE(fs::WriteFileAtomic(path, "lost\r\n", &error));
  EXPECT_EQ(error, "Permission denied");
  EXPECT_FALSE(fs::AppendLine(dir / "transact.log", "x", &error));
  EXPECT_EQ(error, "Permission denied");
  // Entries can be removed from the folder again only once it is writable.
  chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(ReadFile(path), "kept\r\n");
}

TEST(EditLock, ASecondTakeOfTheSameFileFailsUntilTheFirstIsReleased) {
  scratch::Folder dir;
  const std::string path = dir / "0042.PR";
  std::string error;
  // The lock lives as long as the returned object: Take gives a null pointer on failure, and
  // destroying the object releases the lock.
  auto first = fs::EditLock::Take(path, &error);
  ASSERT_TRUE(first) << error;
  EXPECT_TRUE(std::filesystem::exists(path));  // a report without text gets an empty file
  EXPECT_EQ(ReadFile(path), "");
  EXPECT_TRUE(first->Valid());

  // This flag separates a lock held by someone else from every other failure, so a caller can tell
  // the two apart without reading the message.
  bool elsewhere = false;
  EXPECT_EQ(fs::EditLock::Take(path, &error, &elsewhere), nullptr);
  EXPECT_EQ(error, "The file is in use by another workstation.");
  EXPECT_TRUE(elsewhere);
  WriteFile(dir / "other.PR", "");
  // The lock taken here is a temporary object and is released at the end of the statement. The
  // same holds for the other Takes that are only compared with nullptr.
  EXPECT_NE(fs::EditLock::Take(dir / "other.PR"), nullptr);  // locks are per file

  // Readers are never blocked, and opening and closing the file elsewhere in
  // this process keeps the lock.
  WriteFile(path, "$DESCRIPTION:\r\n");
  std::vector<std::string> lines;
  EXPECT_TRUE(fs::ReadLines(path, lines));
  EXPECT_EQ(lines, std::vector<std::string>{"$DESCRIPTION:"});
  EXPECT_TRUE(first->Valid());
  // Closing any descriptor of a file drops the classic POSIX record locks the process has on it.
  // The write and the read above both opened and closed this file, so a lock of that kind would be
  // gone by now.
  EXPECT_EQ(fs::EditLock::Take(path), nullptr);

  first.reset();
  EXPECT_NE(fs::EditLock::Take(path), nullptr);

  // `elsewhere` is still true from the refused Take above; the check below shows that a failure of
  // another kind sets it back to false.
  EXPECT_EQ(fs::EditLock::Take(dir / "no/such/0001.PR", &error, &elsewhere), nullptr);
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_FALSE(elsewhere);
}

// A file the user may not write is no lock held elsewhere: the cause is the
// system's. Root may write anything, so the check runs as another user.
TEST(EditLock, AFileThatCannotBeWrittenIsToldWithTheSystemsReason) {
  scratch::Folder dir;
  const std::string path = dir / "0042.PR";
  WriteFile(path, "text\r\n");
  chmod(path.c_str(), 0444);
  // The other user must be able to pass through the folder. Otherwise the lookup of the path would
  // fail with the same "Permission denied", and the file's own mode would not be tested.
  chmod(dir.path().c_str(), 0755);
  // Giving up root cannot be undone, so it happens in a child process, which reports its result
  // through its exit code.
  const pid_t child = scratch::Spawn([&] {
    // The group goes first, because after setuid the process no longer has the right to change it.
    // Without root the test runs as the current user, whom mode 0444 stops as well; 10 means the
    // switch failed.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 10;
    std::string error;
    // It starts as true so that a Take that leaves the flag alone ends in code 2 and does not pass
    // by luck.
    bool elsewhere = true;
    if (fs::EditLock::Take(path, &error, &elsewhere) != nullptr) return 1;
    if (elsewhere) return 2;
    return error == "Permission denied" ? 0 : 3;
  });
  EXPECT_EQ(scratch::Wait(child), 0);  // 1: taken, 2: told as held elsewhere, 3: other cause
  EXPECT_EQ(ReadFile(path), "text\r\n");
}

TEST(EditLock, ReplaceRewritesTheFileAndKeepsHoldingTheLock) {
  scratch::Folder dir;
  const std::string path = dir / "0007.PR";
  WriteFile(path, "old\r\n");
  // Mode 0640 is set by hand so that the check at the end can show it survives two replacements.
  chmod(path.c_str(), 0640);
  auto lock = fs::EditLock::Take(path);
  ASSERT_TRUE(lock);
  std::string error;
  ASSERT_TRUE(lock->Replace("new\r\ntext\r\n", &error)) << error;
  EXPECT_EQ(ReadFile(path), "new\r\ntext\r\n");
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  EXPECT_TRUE(lock->Valid());
  // Replace works through a temporary file, so the path can lead to a new file afterwards. A lock
  // left on the old one would let this Take through.
  EXPECT_EQ(fs::EditLock::Take(path), nullptr);
  // A second save under the same lock must work like the first, since an edit may save more than
  // once.
  ASSERT_TRUE(lock->Replace("newer\r\n", &error)) << error;
  EXPECT_EQ(fs::EditLock::Take(path), nullptr);
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write |
                                                             std::filesystem::perms::group_read);
  lock.reset();
  EXPECT_NE(fs::EditLock::Take(path), nullptr);
  EXPECT_EQ(ReadFile(path), "newer\r\n");
}

// The lock of a report without texts makes its file; an edit that wrote
// nothing must not leave it behind, as if the report had empty texts.
TEST(EditLock, AFileMadeOnlyForTheLockGoesWithTheLockUnlessATextWasWritten) {
  // The file goes only if the lock made it and nothing was written. In the second case the lock
  // made it but Replace ran, so it stays; in the third it was there before, so it stays although
  // nothing was written.
  struct Case {
    bool there, replaced, stays;
  } cases[] = {{false, false, false}, {false, true, true}, {true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "there " << c.there << " replaced " << c.replaced);
    scratch::Folder dir;
    const std::string path = dir / "0004.PR";
    if (c.there) WriteFile(path, "");
    auto lock = fs::EditLock::Take(path);
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->MadeFile(), !c.there);
    EXPECT_TRUE(std::filesystem::exists(path)) << "held on the file";
    if (c.replaced) {
      // Even an empty text counts as written: what matters is that Replace was called, not the
      // size of the file.
      ASSERT_TRUE(lock->Replace(""));
    }
    lock.reset();
    EXPECT_EQ(std::filesystem::exists(path), c.stays);
  }
}

TEST(EditLock, AFileReplacedBehindTheLockMakesItInvalid) {
  scratch::Folder dir;
  const std::string path = dir / "0003.PR";
  auto lock = fs::EditLock::Take(path);
  ASSERT_TRUE(lock);
  WriteFile(dir / "other", "x");
  // The rename puts a different file under the name, while the lock is still held on the one it
  // displaced. Holding that lock no longer protects what others find at the path.
  std::filesystem::rename(dir / "other", path);
  EXPECT_FALSE(lock->Valid());
  std::string error;
  // Replace has to refuse here, or it would overwrite a text saved by someone else; the "x" must
  // remain.
  EXPECT_FALSE(lock->Replace("text", &error));
  EXPECT_EQ(ReadFile(path), "x");
}

TEST(EditLock, TakingTheLockRemovesATemporaryFileOfAKilledSave) {
  scratch::Folder dir;
  const std::string path = dir / "0009.PR";
  WriteFile(path, "whole\r\n");
  // Taking the lock is enough to clear this away, without any save. The half-written text is
  // discarded and does not replace the whole one.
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
  // A break inside the text would make one entry look like two, so CR LF and a bare LF are both
  // refused before anything is written.
  EXPECT_FALSE(fs::AppendLine(path, "two\r\nlines", &error));
  EXPECT_FALSE(fs::AppendLine(path, "two\nlines", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::AppendLine(dir / "no/such/transact.log", "x", &error));
  EXPECT_EQ(error, "No such file or directory");
  // A device is never written, not even one that would tell its own failure.
  EXPECT_FALSE(fs::AppendLine("/dev/full", "x", &error));
  EXPECT_EQ(error, "A device was found in its place.");
  EXPECT_EQ(ReadFile(path), "03-15-1995 14:02:33  PR 0007 was assigned by SMITH.\r\nsecond\r\n");
}

// A writer killed mid-write leaves a last line without its end; the next
// append cuts it off, however long, so its line starts a line of its own.
TEST(Log, AnAppendCutsOffALastLineLeftWithoutItsEnd) {
  const std::string longTorn(10000, 'x');  // more than one read back
  struct Case {
    std::string before, after;
  };
  // The cut goes back to just after the last LF, or to the start of the file when there is none.
  // In "old\r\n\r" the final CR alone is no line end and goes. With 4095 bytes after "a\n" the LF
  // is exactly 4096 bytes from the end, an edge for a search that reads backwards in blocks of
  // that size.
  const Case cases[] = {
      {"", "new\r\n"},
      {"old\r\n", "old\r\nnew\r\n"},
      {"old\n", "old\nnew\r\n"},
      {"old\r\ntorn", "old\r\nnew\r\n"},
      {"old\r\n\r", "old\r\nnew\r\n"},
      {"torn", "new\r\n"},
      {"old\r\n" + longTorn, "old\r\nnew\r\n"},
      {"a\n" + std::string(4095, 'x'), "a\nnew\r\n"},
      {longTorn, "new\r\n"},
  };
  scratch::Folder dir;
  const std::string path = dir / "transact.log";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before.substr(0, 20));
    WriteFile(path, c.before);
    std::string error;
    ASSERT_TRUE(fs::AppendLine(path, "new", &error)) << error;
    EXPECT_EQ(ReadFile(path), c.after);
  }
}

TEST(Log, AppendLinesOnceAddsOnlyTheLinesTheLogDoesNotHoldWhole) {
  struct Case {
    std::string before;
    std::vector<std::string> lines;
    std::string after;
    std::int64_t from = 0;  // where the lines of this batch may begin
  };
  // Equal lines are counted, not just looked up: with one "x" in the log and two in the batch, one
  // more is added. In the case with `from` 3, the old "a\r\n" fills bytes 0 to 2 and so lies
  // before the batch, and "a" is added again.
  const Case cases[] = {
      {"", {"a", "b"}, "a\r\nb\r\n"},
      {"a\r\nb\r\n", {"b", "c"}, "a\r\nb\r\nc\r\n"},
      {"a\r\nb\r\n", {"a", "b"}, "a\r\nb\r\n"},
      {"a\nb\n", {"b"}, "a\nb\n"},                 // LF ends count
      {"a\r\nbb\r\n", {"b"}, "a\r\nbb\r\nb\r\n"},  // part of a line is not the line
      {"a\r\nb\r\nc", {"c"}, "a\r\nb\r\nc\r\n"},   // a torn c is no c
      {"", {"x", "x"}, "x\r\nx\r\n"},              // two equal lines of two saves
      {"x\r\n", {"x", "x"}, "x\r\nx\r\n"},         // one of them there already
      {"a\r\n", {"a"}, "a\r\na\r\n", 3},           // an equal line before `from` is another's
      {"a\r\n", {}, "a\r\n"},
  };
  scratch::Folder dir;
  const std::string path = dir / "transact.log";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    WriteFile(path, c.before);
    std::string error;
    ASSERT_TRUE(fs::AppendLinesOnce(path, c.lines, &error, c.from)) << error;
    EXPECT_EQ(ReadFile(path), c.after);
    // A repeat with the same `from` must add nothing, so an interrupted save can be run again. In
    // the case with 3, the line added by the first call begins at byte 3 and is therefore found.
    ASSERT_TRUE(fs::AppendLinesOnce(path, c.lines, &error, c.from)) << error;  // done again
    EXPECT_EQ(ReadFile(path), c.after);
  }
  std::filesystem::remove(path);
  ASSERT_TRUE(fs::AppendLinesOnce(path, {"first"}));  // a new log
  EXPECT_EQ(ReadFile(path), "first\r\n");
  std::string error;
  // The whole batch is checked before the first write: "fine" is valid but must not reach the log
  // when its neighbour is refused.
  EXPECT_FALSE(fs::AppendLinesOnce(path, {"fine", "two\nlines"}, &error));
  EXPECT_EQ(error, "A log line cannot hold a line break.");
  EXPECT_EQ(ReadFile(path), "first\r\n");
}

// Made in a folder of the team, files and folders take the folder's group
// bits whatever the umask, never let others write, and give others nothing
// where they cannot enter; a replaced file keeps its own mode.
TEST(Sharing, NewFilesAndFoldersTakeTheGroupBitsOfTheirFolder) {
  struct Case {
    mode_t umask, folder, file, subfolder;
  };
  // Umask 027 in a 0775 folder gives 0660: the folder's group write wins over the umask, but the
  // umask still takes reading from others. Umask 000 in a 0700 folder also gives 0660: the group
  // keeps what the umask allows, and others get nothing because they cannot enter. A setgid folder
  // passes that bit on to its subfolders.
  const Case cases[] = {
      {022, 02770, 0660, 02770}, {077, 02770, 0660, 02770}, {022, 0755, 0644, 0755},
      {002, 0777, 0664, 0775},   {022, 0750, 0640, 0750},   {000, 0700, 0660, 0770},
      {027, 0775, 0660, 0770},
  };
  // The umask belongs to the whole process, and reading it means setting it, so the old value is
  // kept for the end of the loop.
  const mode_t saved = umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << "umask " << c.umask << " folder " << c.folder);
    scratch::Folder scratchDir;
    const std::string dir = scratchDir / "home";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    // mkdir is subject to the umask and chmod is not, so only this gives the folder exactly the
    // mode of the case.
    ASSERT_EQ(chmod(dir.c_str(), c.folder), 0);
    umask(c.umask);
    EXPECT_EQ(fs::NewFileMode(dir), c.file);
    // Here the flag takes away only the bits of others, so 0644 becomes 0640. The file made with
    // the flag by CreateNewFile below ends at 0600, without the group's bits as well.
    EXPECT_EQ(fs::NewFileMode(dir, true), c.file & ~mode_t{007});
    std::string error;
    ASSERT_TRUE(fs::CreateNewFile(dir + "/claim", &error)) << error;
    ASSERT_TRUE(fs::CreateNewFile(dir + "/mine", &error, true)) << error;
    const auto lock = fs::EditLock::Take(dir + "/0001.PR", &error);  // held: its file stays
    ASSERT_NE(lock, nullptr) << error;
    ASSERT_TRUE(fs::AppendLine(dir + "/transact.log", "line", &error)) << error;
    ASSERT_TRUE(fs::WriteFileAtomic(dir + "/DES.TEM", "text\r\n", &error)) << error;
    ASSERT_TRUE(fs::WriteWholeFile(dir + "/0002.PR", "text\r\n", &error)) << error;
    ASSERT_TRUE(fs::MakeDir(dir + "/ALPHA", &error)) << error;
    umask(022);
    for (const char* name : {"claim", "0001.PR", "transact.log", "DES.TEM", "0002.PR"}) {
      EXPECT_EQ(ModeOf(dir + "/" + name), c.file) << name;
    }
    EXPECT_EQ(ModeOf(dir + "/mine"), 0600u);
    EXPECT_EQ(ModeOf(dir + "/ALPHA"), c.subfolder);
  }
  umask(saved);

  scratch::Folder dir;
  const std::string path = dir / "DES.TEM";
  WriteFile(path, "old\r\n");
  // No case above yields 0604 for a new file, so finding it after the write proves that it was
  // taken from the old file.
  chmod(path.c_str(), 0604);
  ASSERT_TRUE(fs::WriteFileAtomic(path, "new\r\n"));
  EXPECT_EQ(ModeOf(path), 0604u);
}

TEST(Sharing, HideFromOthersAndShareWithGroupSetTheirModes) {
  scratch::Folder dir;
  const std::string db = dir / "FXWL.MDB";
  WriteFile(db, "db");
  chmod(db.c_str(), 0664);
  std::string error;
  ASSERT_TRUE(fs::HideFromOthers(db, &error)) << error;
  // Only the bits of others are cleared; the group keeps its read and write access.
  EXPECT_EQ(ModeOf(db), 0660u);
  EXPECT_FALSE(fs::HideFromOthers(dir / "missing.MDB", &error));
  EXPECT_EQ(error, "No such file or directory");

  const std::string home = dir / "home";
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  // The process's own group is used because an owner without root may give a folder only to a
  // group they belong to.
  const group* own = getgrgid(getegid());
  ASSERT_NE(own, nullptr);
  // getgrgid returns storage that a later group lookup may overwrite, so the name is copied before
  // the next call.
  const std::string name = own->gr_name;
  ASSERT_TRUE(fs::ShareWithGroup(home, name, &error)) << error;
  struct stat st {};
  ASSERT_EQ(stat(home.c_str(), &st), 0);
  // The 0755 folder gains group write, loses all access for others and gets the setgid bit, which
  // makes new entries inherit its group.
  EXPECT_EQ(st.st_mode & 07777, 02770u);
  EXPECT_EQ(st.st_gid, getegid());
  EXPECT_FALSE(fs::ShareWithGroup(home, "no-such-group-fx", &error));
  EXPECT_NE(error.find("no-such-group-fx"), std::string::npos) << error;
  EXPECT_FALSE(fs::ShareWithGroup(dir / "missing", name, &error));
  EXPECT_EQ(error, "No such file or directory");
}

TEST(Sharing, LocksReachOtherClientsOnALocalDiskButNotOnAFileSystemSetUntrusted) {
  scratch::Folder dir;
  // The marker shows that `name` is left untouched when the locks do reach other clients; it is
  // filled in only with the file system that fails the test.
  std::string name = "unset";
  EXPECT_TRUE(fs::LocksReachOtherClients(dir.path(), &name));
  EXPECT_EQ(name, "unset");
  fs::SetFileSystemForTest("a FUSE file system (sshfs or the like)");
  EXPECT_FALSE(fs::LocksReachOtherClients(dir.path(), &name));
  EXPECT_EQ(name, "a FUSE file system (sshfs or the like)");
  // Without this the override would stay in force for the process; the last check shows that the
  // real file system is consulted again, and that the name argument may be left out.
  fs::SetFileSystemForTest(std::nullopt);
  EXPECT_TRUE(fs::LocksReachOtherClients(dir.path()));
}

}  // namespace
