// Things a member of the team may plant in the shared folder: a link to a
// file outside it, a folder, a named pipe, a socket or a device in the place
// of a file the program opens, or of its temporary. Every such open is
// refused with what was found, and nothing outside is read or changed. Also
// the temporaries of saves: stale ones replaced, and left-over ones removed
// unless a living save holds them.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "base/scratch.h"
#include "platform/files.h"

namespace {

using scratch::ReadFile;
using scratch::WriteFile;

enum class Plant { Link, DanglingLink, Folder, Pipe, Socket, Device };

struct Planted {
  Plant plant;
  const char* what;  // as the cause names it
};

const Planted kPlants[] = {
    {Plant::Link, "symbolic link"}, {Plant::DanglingLink, "symbolic link"},
    {Plant::Folder, "folder"},      {Plant::Pipe, "named pipe"},
    {Plant::Socket, "socket"},      {Plant::Device, "device"},
};

// Puts the thing at path.
bool PlantAt(Plant plant, const std::string& path, const std::string& outside) {
  switch (plant) {
    case Plant::Link:
      return symlink(outside.c_str(), path.c_str()) == 0;
    case Plant::DanglingLink:
      return symlink((outside + ".made").c_str(), path.c_str()) == 0;
    case Plant::Folder:
      return mkdir(path.c_str(), 0755) == 0;
    case Plant::Pipe:
      return mkfifo(path.c_str(), 0666) == 0;
    case Plant::Socket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (path.size() >= sizeof address.sun_path) return false;
      std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      close(fd);
      return bound;
    }
    case Plant::Device:  // the null device: whatever is written vanishes, reads are empty
      return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  }
  return false;
}

// Device nodes need root, and a container may refuse them to root too.
bool CanMakeDevices() {
  scratch::Folder dir;
  return PlantAt(Plant::Device, dir / "null", "");
}

struct Status {
  mode_t mode = 0;
  ino_t inode = 0;
  bool operator==(const Status&) const = default;
};

Status StatusOf(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return {};
  return {st.st_mode, st.st_ino};
}

std::optional<std::string> Cause(bool ok, const std::string& error) {
  return ok ? std::nullopt : std::optional<std::string>(error);
}

// The kinds of file the program opens in the shared folder: each makes the
// call on its file, planting the thing (plant()) where it belongs first, and
// returns the cause it failed with (nullopt when it did not fail).
struct FileKind {
  const char* kind;
  const char* file;     // in the shared folder
  const char* planted;  // the name that gets the thing
  std::function<std::optional<std::string>(const std::string& file,
                                           const std::function<void()>& plant)>
      call;
};

const FileKind kKinds[] = {
    {"report text", "0042.PR", "0042.PR",
     [](const std::string& file, const std::function<void()>& plant) {
       plant();
       std::string error;
       bool elsewhere = true;
       auto lock = fs::EditLock::Take(file, &error, &elsewhere);
       EXPECT_FALSE(elsewhere);
       return Cause(lock && lock->Replace("text\r\n", &error), error);
     }},
    {"its temporary", "0042.PR", "0042.PR.tmp",
     [](const std::string& file, const std::function<void()>& plant) {
       WriteFile(file, "kept\r\n");
       auto lock = fs::EditLock::Take(file);
       EXPECT_TRUE(lock);
       if (!lock) return Cause(true, "");
       plant();
       std::string error;
       const bool ok = lock->Replace("text\r\n", &error);
       EXPECT_EQ(ReadFile(file), "kept\r\n");
       EXPECT_TRUE(lock->Valid());
       return Cause(ok, error);
     }},
    {"log", "transact.log", "transact.log",
     [](const std::string& file, const std::function<void()>& plant) {
       plant();
       std::string error;
       return Cause(fs::AppendLine(file, "line", &error), error);
     }},
    {"template", "DES.TEM", "DES.TEM",
     [](const std::string& file, const std::function<void()>& plant) {
       plant();
       std::string error;
       return Cause(fs::WriteFileAtomic(file, "text\r\n", &error), error);
     }},
    {"file read", "0042.PR", "0042.PR",
     [](const std::string& file, const std::function<void()>& plant) {
       plant();
       std::string error;
       std::vector<std::string> lines;
       return Cause(fs::ReadLines(file, lines, &error), error);
     }},
};

TEST(Planted, NoFileIsOpenedThroughALinkOrInPlaceOfAFolderPipeSocketOrDevice) {
  const bool devices = CanMakeDevices();
  for (const FileKind& kind : kKinds) {
    for (const Planted& p : kPlants) {
      if (p.plant == Plant::Device && !devices) continue;
      SCOPED_TRACE(std::string(kind.kind) + ", " + p.what +
                   (p.plant == Plant::DanglingLink ? " to nothing" : ""));
      scratch::Folder home, elsewhere;
      const std::string outside = elsewhere / "secret";
      WriteFile(outside, "another user's\r\n");
      chmod(outside.c_str(), 0640);
      const scratch::Snapshot before = scratch::Snapshot::Of(outside);
      const std::string file = home / kind.file, planted = home / kind.planted;
      Status plantedStatus;
      const std::optional<std::string> cause = kind.call(file, [&] {
        EXPECT_TRUE(PlantAt(p.plant, planted, outside));
        plantedStatus = StatusOf(planted);
      });

      ASSERT_TRUE(cause) << "the call did not fail";
      EXPECT_NE(cause->find(p.what), std::string::npos) << *cause;
      if (planted != file) {
        EXPECT_EQ(cause->rfind("The temporary file 0042.PR.tmp is in the way: ", 0), 0u) << *cause;
      }
      EXPECT_TRUE(scratch::Snapshot::Of(outside) == before);
      EXPECT_EQ(StatusOf(outside).mode, S_IFREG | 0640);
      EXPECT_FALSE(std::filesystem::exists(outside + ".made"));
      // The planted thing stays as it was, and the call leaves no temporary.
      EXPECT_EQ(StatusOf(planted), plantedStatus);
      if (planted == file) {
        EXPECT_EQ(StatusOf(file + ".tmp").mode, 0u);
      }
    }
  }
}

TEST(Planted, TheCauseSaysALinkIsNotFollowedAndNamesATemporaryInTheWay) {
  scratch::Folder home, elsewhere;
  WriteFile(elsewhere / "secret", "x");
  ASSERT_EQ(symlink((elsewhere / "secret").c_str(), (home / "0001.PR").c_str()), 0);
  std::vector<std::string> lines;
  std::string error;
  EXPECT_FALSE(fs::ReadLines(home / "0001.PR", lines, &error));
  EXPECT_EQ(error,
            "A symbolic link was found in its place; links inside a shared folder are not "
            "followed.");
  auto lock = fs::EditLock::Take(home / "0002.PR");
  ASSERT_TRUE(lock);
  ASSERT_EQ(mkdir((home / "0002.PR.tmp").c_str(), 0755), 0);
  EXPECT_FALSE(lock->Replace("text", &error));
  EXPECT_EQ(error, "The temporary file 0002.PR.tmp is in the way: a folder was found there.");
}

// The other opens of a file in the shared folder refuse a link as well.
TEST(Planted, EveryOtherOpenRefusesALinkToo) {
  scratch::Folder home, elsewhere;
  const std::string outside = elsewhere / "secret";
  WriteFile(outside, "secret\r\n");
  const std::string link = home / "link";
  ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
  const std::string dangling = home / "dangling";
  ASSERT_EQ(symlink((elsewhere / "made").c_str(), dangling.c_str()), 0);
  std::vector<std::string> lines;
  std::string error;
  struct Call {
    const char* name;
    std::function<bool()> run;
  };
  const Call calls[] = {
      {"ReadEndedLines", [&] { return fs::ReadEndedLines(link, lines, &error); }},
      {"ReadLastEndedLines", [&] { return fs::ReadLastEndedLines(link, 100, lines, &error); }},
      {"ForEachBlockOfLines",
       [&] {
         return fs::ForEachBlockOfLines(
             link, [](std::string_view) {}, &error);
       }},
      {"CopyBytes from", [&] { return fs::CopyBytes(link, home / "copy", &error); }},
      {"CopyBytes to", [&] { return fs::CopyBytes(home / "copy", link, &error); }},
      {"InUseMark", [&] { return fs::InUseMark::Take(link, &error) != nullptr; }},
      {"HideFromOthers", [&] { return fs::HideFromOthers(link, &error); }},
      {"AppendLinesOnce", [&] { return fs::AppendLinesOnce(link, {"x"}, &error); }},
      {"EditLock to nothing", [&] { return fs::EditLock::Take(dangling, &error) != nullptr; }},
      {"log to nothing", [&] { return fs::AppendLine(dangling, "x", &error); }},
      {"template to nothing", [&] { return fs::WriteFileAtomic(dangling, "x", &error); }},
      {"WriteWholeFile", [&] { return fs::WriteWholeFile(link, "x", &error); }},
      {"WriteWholeFile to nothing", [&] { return fs::WriteWholeFile(dangling, "x", &error); }},
  };
  WriteFile(home / "copy", "copy\r\n");
  chmod(outside.c_str(), 0644);
  for (const Call& call : calls) {
    SCOPED_TRACE(call.name);
    error.clear();
    EXPECT_FALSE(call.run());
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
  }
  EXPECT_FALSE(fs::RemoveIfUnused(link));
  EXPECT_FALSE(fs::CreateNewFile(dangling, &error));
  EXPECT_EQ(ReadFile(outside), "secret\r\n");
  EXPECT_EQ(StatusOf(outside).mode, S_IFREG | 0644);
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "made"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
}

// Folders on the way may be links (a home reached through one), and a file
// the user named outside the shared folder is read through its link, but
// only when it is a file.
TEST(Planted, LinksOnTheWayAndToAFileTheUserNamedAreFollowed) {
  scratch::Folder real, elsewhere;
  const std::string home = elsewhere / "home";
  ASSERT_EQ(symlink(real.path().c_str(), home.c_str()), 0);
  std::string error;
  auto lock = fs::EditLock::Take(home + "/0001.PR", &error);
  ASSERT_TRUE(lock) << error;
  ASSERT_TRUE(lock->Replace("text\r\n", &error)) << error;
  ASSERT_TRUE(fs::AppendLine(home + "/transact.log", "line", &error)) << error;
  ASSERT_TRUE(fs::WriteFileAtomic(home + "/DES.TEM", "template\r\n", &error)) << error;
  ASSERT_TRUE(fs::MakeDir(home + "/ALPHA", &error)) << error;
  EXPECT_EQ(ReadFile(real / "0001.PR"), "text\r\n");
  EXPECT_EQ(ReadFile(real / "DES.TEM"), "template\r\n");

  const std::string named = elsewhere / "paste.txt";
  ASSERT_EQ(symlink((real / "DES.TEM").c_str(), named.c_str()), 0);
  std::vector<std::string> lines;
  ASSERT_TRUE(fs::ReadLines(named, lines, &error, fs::Links::Followed)) << error;
  EXPECT_EQ(lines, std::vector<std::string>{"template"});
  EXPECT_FALSE(fs::ReadLines(named, lines, &error));  // Refused unless told

  ASSERT_EQ(mkfifo((elsewhere / "pipe").c_str(), 0666), 0);
  ASSERT_EQ(symlink((elsewhere / "pipe").c_str(), (elsewhere / "to-pipe").c_str()), 0);
  EXPECT_FALSE(fs::ReadLines(elsewhere / "to-pipe", lines, &error, fs::Links::Followed));
  EXPECT_EQ(error, "A named pipe was found in its place.");
  EXPECT_FALSE(fs::ReadLines(home, lines, &error, fs::Links::Followed));
  EXPECT_EQ(error, "A folder was found in its place.");
}

// A regular file at the temporary's name is a killed save's: it is removed,
// never written through (a hard link to another's file stays as it was).
TEST(Temporaries, AStaleTemporaryIsReplacedAndTheSaveWorks) {
  scratch::Folder home, elsewhere;
  const std::string outside = elsewhere / "secret";
  WriteFile(outside, "another user's\r\n");
  const scratch::Snapshot before = scratch::Snapshot::Of(outside);
  const std::string text = home / "0042.PR", templ = home / "DES.TEM";
  auto lock = fs::EditLock::Take(text);
  ASSERT_TRUE(lock);
  std::string error;
  for (const std::string& path : {text, templ}) {
    SCOPED_TRACE(path);
    ASSERT_EQ(link(outside.c_str(), (path + ".tmp").c_str()), 0);
    ASSERT_TRUE(path == text ? lock->Replace("new\r\n", &error)
                             : fs::WriteFileAtomic(path, "new\r\n", &error))
        << error;
    EXPECT_EQ(ReadFile(path), "new\r\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_TRUE(scratch::Snapshot::Of(outside) == before);
  }
}

void MakeOld(const std::string& path) {
  std::filesystem::last_write_time(
      path, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
}

TEST(Temporaries, RemoveStaleTemporariesRemovesOnlyOldUnheldTemporariesOfTextsAndTemplates) {
  scratch::Folder home, elsewhere;
  const std::string outside = elsewhere / "secret";
  WriteFile(outside, "x");
  enum class Make { File, Old, Link, Folder, Pipe };
  struct Case {
    const char* name;
    Make make;
    bool removed;
  };
  const Case cases[] = {
      {"0001.PR.tmp", Make::Old, true},   {"DES.TEM.tmp", Make::Old, true},
      {"0002.PR.tmp", Make::File, false},  // changed just now: a save may be about to lock it
      {"0003.PR.tmp", Make::Old, false},   // held below
      {"0004.PR.tmp", Make::Link, true},  {"0005.PR.tmp", Make::Folder, false},
      {"0006.PR.tmp", Make::Pipe, false}, {"0007.PR", Make::Old, false},
      {"notes.tmp", Make::Old, false},    {"0008.PR.tmp.bak", Make::Old, false},
      {"FXWL.MDB.tmp", Make::Old, false},
  };
  for (const Case& c : cases) {
    const std::string path = home / c.name;
    switch (c.make) {
      case Make::File:
      case Make::Old:
        WriteFile(path, "half");
        if (c.make == Make::Old) MakeOld(path);
        break;
      case Make::Link:
        ASSERT_EQ(symlink(outside.c_str(), path.c_str()), 0);
        break;
      case Make::Folder:
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        MakeOld(path);
        break;
      case Make::Pipe:
        ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
        MakeOld(path);
        break;
    }
  }
  // A living save holds the lock byte of its temporary.
  auto holder = fs::EditLock::Take(home / "0003.PR.tmp");
  ASSERT_TRUE(holder);
  fs::RemoveStaleTemporaries(home.path());
  for (const Case& c : cases) {
    EXPECT_EQ(StatusOf(home / c.name).mode == 0, c.removed) << c.name;
  }
  EXPECT_EQ(ReadFile(outside), "x");
  holder.reset();
  fs::RemoveStaleTemporaries(home.path());
  EXPECT_FALSE(std::filesystem::exists(home / "0003.PR.tmp"));
}

}  // namespace
