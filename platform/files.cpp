// The file system binding on Linux: the environment, the clock and free memory
// with their test overrides, plain files, text files, the edit lock and the
// appended log.
//
// Locks. The edit lock and the log use an open-file-description lock on one
// byte at offset 1 GiB, far beyond any text, so readers are never blocked, on
// SMB shares too. Such a lock belongs to the descriptor: it survives the
// process opening and closing the same file elsewhere and goes when the
// descriptor closes or the process dies. Whoever takes a lock then checks that
// the descriptor still names the file at the path (same inode), because a save
// may have renamed a new file over it meanwhile.
//
// Rewrites. A locked file is rewritten as path + ".tmp", made new (never
// reused, so no link or other file planted there is written through), locked
// at once, synced, renamed over the path and the directory synced: at every
// instant the path names either the old or the new file whole, and the new one
// is locked before it appears. Only the holder of the lock on the path writes
// its temporary file, so the next holder may remove one left by a killed save.
//
// Links. Every member of a team may write the shared folder, so a name in it
// may hold a link to another user's file, a folder, a device or a named pipe.
// Files are opened with O_NOFOLLOW and O_NONBLOCK (a pipe never blocks the
// open) after an lstat (a device is never even opened), and used only when the
// descriptor is a regular file.
//
// Server homes. A path under a registered server home names a row of the
// server instead (server_files.h); each function below that the program calls
// on such paths hands them over first.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "platform/server_files.h"

namespace fs {
namespace {

constexpr off_t kLockByte = off_t{1} << 30;
// The byte that marks a file as in use by a running process: beyond the lock
// bytes a database keeps at 1 GiB, so the two never meet.
constexpr off_t kInUseByte = off_t{1} << 31;
constexpr int kStaleRetries = 20;
constexpr auto kLogLockWait = std::chrono::seconds(5);
constexpr auto kLogLockPoll = std::chrono::milliseconds(5);
// A temporary changed this recently may belong to a save between its
// exclusive create and its lock.
constexpr std::time_t kFreshTemporarySeconds = 10;

std::map<std::string, std::optional<std::string>>& EnvOverrides() {
  static std::map<std::string, std::optional<std::string>> overrides;
  return overrides;
}

std::optional<Clock>& FixedClock() {
  static std::optional<Clock> fixed;
  return fixed;
}

std::optional<std::int64_t>& FixedMemory() {
  static std::optional<std::int64_t> fixed;
  return fixed;
}

std::optional<std::string>& UntrustedFileSystem() {
  static std::optional<std::string> name;
  return name;
}

std::string ErrorText(int err) {
  return std::strerror(err);
}

bool Failed(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// The errno of the call that just failed, read before anything else may
// change it.
bool FailedErrno(std::string* error) {
  return Failed(error, ErrorText(errno));
}

// The same for functions that return a descriptor.
int FailedFd(std::string* error, const std::string& text) {
  Failed(error, text);
  return -1;
}

// Closes a descriptor without disturbing errno.
void CloseQuietly(int fd) {
  const int saved = errno;
  if (fd >= 0) close(fd);
  errno = saved;
}

std::string DirOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What stands at a name that is no regular file.
std::string KindText(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "something other than a file";
}

// The cause of refusing a name that holds no regular file: what was found in
// the file's place or, given the temporary file's path, in its way.
std::string FoundText(mode_t mode, const std::string& temporary = "") {
  std::string kind = KindText(mode);
  if (!temporary.empty()) {
    return "The temporary file " + NameOf(temporary) + " is in the way: " + kind +
           " was found there.";
  }
  kind[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(kind[0])));
  return kind + " was found in its place" +
         (S_ISLNK(mode) ? "; links inside a shared folder are not followed." : ".");
}

// The cause of an open that failed with err: what stands at the name when it
// is no regular file (a link the open refused, a pipe without a writer),
// otherwise the system's reason.
std::string OpenFailureText(const std::string& path, int err, const std::string& temporary = "") {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return FoundText(st.st_mode, temporary);
  return ErrorText(err);
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool SyncDir(const std::string& path, std::string* error) {
  const int dir = open(DirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return FailedErrno(error);
  // Some file systems cannot sync folders.
  const int err = fsync(dir) == 0 ? 0 : errno;
  CloseQuietly(dir);
  return err == 0 || err == EINVAL || Failed(error, ErrorText(err));
}

}  // namespace

bool SyncFileSystem(const std::string& path, std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FailedErrno(error);
  const int err = syncfs(fd) == 0 ? 0 : errno;
  CloseQuietly(fd);
  return err == 0 || Failed(error, ErrorText(err));
}

namespace {

// Takes (or, with type F_UNLCK, drops) the lock byte of a descriptor without
// waiting. false with errno EAGAIN when another holds it.
bool LockByte(int fd, short type, off_t at = kLockByte) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = at;
  lock.l_len = 1;
  lock.l_pid = 0;
  for (;;) {
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// What the lock call answers when another descriptor holds the byte.
bool Busy(int err) {
  return err == EAGAIN || err == EACCES;
}

// Whether the descriptor still names the file at the path itself (a link put
// there names another).
bool SameFile(int fd, const std::string& path) {
  struct stat held {
  }, named{};
  if (fstat(fd, &held) != 0 || lstat(path.c_str(), &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// The umask, read without changing it (other threads may be making files).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    unsigned mask = 0;
    if (std::sscanf(line.c_str(), "Umask: %o", &mask) == 1) return static_cast<mode_t>(mask & 0777);
  }
  // Kernels before 4.7 do not show it.
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

// The mode of a new file or folder in dir; see NewFileMode.
mode_t NewMode(const std::string& dir, bool folder, bool hiddenFromOthers) {
  mode_t mode = (folder ? 0777 : 0666) & ~CurrentUmask();
  struct stat st {};
  if (stat(dir.c_str(), &st) == 0) {
    mode |= st.st_mode & (folder ? S_IRWXG : (S_IRGRP | S_IWGRP));
    if (!(st.st_mode & S_IXOTH)) mode &= ~S_IRWXO;  // others cannot reach it anyway
    if (folder && (st.st_mode & S_ISGID)) mode |= S_ISGID;
  }
  mode &= ~S_IWOTH;
  if (hiddenFromOthers) mode &= ~S_IRWXO;
  return mode;
}

// Opens the regular file at path and nothing else: never through a link at
// the path itself unless the user named it (follow), a device never opened at
// all, a named pipe put there meanwhile refused without blocking. With
// O_CREAT a missing file is made in one step (created then true) and given
// NewFileMode again on its descriptor, since the umask strips bits at
// creation. -1 with the cause in error.
int OpenRegular(const std::string& path, int flags, std::string* error, bool follow = false,
                bool* created = nullptr) {
  if (created) *created = false;
  for (int tries = 0;; ++tries) {
    struct stat st {};
    const bool there = (follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) == 0;
    if (!there && errno != ENOENT) return FailedFd(error, ErrorText(errno));
    if (there && !S_ISREG(st.st_mode)) return FailedFd(error, FoundText(st.st_mode));
    const bool make = !there && (flags & O_CREAT);
    const mode_t mode = make ? NewMode(DirOf(path), false, false) : 0;
    const int how = make ? (flags | O_EXCL | O_NOFOLLOW)
                         : ((flags & ~O_CREAT) | (follow ? 0 : O_NOFOLLOW) | O_NONBLOCK);
    const int fd = open(path.c_str(), how | O_CLOEXEC, mode);
    if (fd < 0) {
      // Made or removed by another since the lstat: look again.
      const int err = errno;
      if ((flags & O_CREAT) && (err == EEXIST || err == ENOENT) && tries < kStaleRetries) continue;
      return FailedFd(error, follow ? ErrorText(err) : OpenFailureText(path, err));
    }
    if (fstat(fd, &st) != 0) {
      const int err = errno;
      CloseQuietly(fd);
      return FailedFd(error, ErrorText(err));
    }
    if (!S_ISREG(st.st_mode)) {
      CloseQuietly(fd);
      return FailedFd(error, FoundText(st.st_mode));
    }
    if ((make && fchmod(fd, mode) != 0) || (!make && fcntl(fd, F_SETFL, flags & O_APPEND) != 0)) {
      const int err = errno;
      if (make) unlink(path.c_str());
      CloseQuietly(fd);
      return FailedFd(error, ErrorText(err));
    }
    if (created) *created = make;
    return fd;
  }
}

// Opens a file as OpenRegular and takes its lock byte, waiting up to the given
// time (zero: not at all), and makes sure the locked descriptor names the file
// at the path. -1 with the cause in error on failure; busy true when another
// holds the lock, and the caller tells so.
int OpenLocked(const std::string& path, int flags, std::chrono::milliseconds wait,
               std::string* error, bool& busy, bool* created = nullptr) {
  busy = false;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (int stale = 0;;) {
    const int fd = OpenRegular(path, flags, error, false, created);
    if (fd < 0) return -1;
    if (!LockByte(fd, F_WRLCK)) {
      const int err = errno;
      CloseQuietly(fd);
      if (!Busy(err)) return FailedFd(error, ErrorText(err));
      if (std::chrono::steady_clock::now() >= deadline) {
        busy = true;
        return -1;
      }
      std::this_thread::sleep_for(kLogLockPoll);
      continue;
    }
    if (SameFile(fd, path)) return fd;
    // A save renamed a new file over the one we opened; lock that one.
    CloseQuietly(fd);
    if (++stale > kStaleRetries) {
      busy = true;
      return -1;
    }
  }
}

// Writes content to a new file beside path, locks it and renames it over
// path, so that the new file appears locked. A regular file left at the
// temporary's name is a killed save's (only the holder of the path's lock
// writes it) and is removed; anything else there is refused, never written
// through nor removed. Returns the new file's descriptor once it is in place
// (synced false when the folder could not be synced), or -1 with the cause in
// error while the old file is still in place.
int RenameOver(const std::string& path, std::string_view content, mode_t mode, bool& synced,
               std::string* error) {
  const std::string temp = path + ".tmp";
  struct stat st {};
  if (lstat(temp.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return FailedFd(error, FoundText(st.st_mode, temp));
    if (unlink(temp.c_str()) != 0 && errno != ENOENT) return FailedFd(error, ErrorText(errno));
  } else if (errno != ENOENT) {
    return FailedFd(error, ErrorText(errno));
  }
  const int fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return FailedFd(error, OpenFailureText(temp, errno, temp));
  // Locked before anything else, so that no one takes it for a killed save's.
  const bool ok = LockByte(fd, F_WRLCK) && fchmod(fd, mode) == 0 && WriteAll(fd, content) &&
                  fsync(fd) == 0 && rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    FailedErrno(error);
    if (SameFile(fd, temp)) unlink(temp.c_str());
    CloseQuietly(fd);
    return -1;
  }
  synced = SyncDir(path, error);
  return fd;
}

bool ReadAll(const std::string& path, std::string& content, std::string* error,
             bool follow = false) {
  const int fd = OpenRegular(path, O_RDONLY, error, follow);
  if (fd < 0) return false;
  // Read straight into a string of the file's size (a long log is read in
  // one call, not copied as the string grows); a file that grew meanwhile is
  // read to its end all the same.
  struct stat st {};
  const std::size_t expected =
      fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  content.resize(expected + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == content.size()) content.resize(content.size() * 2);
    const ssize_t n = read(fd, content.data() + got, content.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      CloseQuietly(fd);
      content.clear();
      return Failed(error, ErrorText(err));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  content.resize(got);
  close(fd);
  return true;
}

// Reads size bytes at an offset into text; false with errno on failure. A file
// shortened meanwhile gives fewer.
bool ReadAt(int fd, off_t at, std::size_t size, std::string& text) {
  text.assign(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = pread(fd, text.data() + got, size - got, at + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  return true;
}

// Splits at LF, dropping a CR before it; the text after the last LF is
// returned in rest.
void SplitEnded(std::string_view content, std::vector<std::string>& lines, std::string_view& rest) {
  lines.clear();
  std::size_t start = 0;
  for (std::size_t end; (end = content.find('\n', start)) != std::string_view::npos;
       start = end + 1) {
    std::size_t stop = end;
    if (stop > start && content[stop - 1] == '\r') --stop;
    lines.emplace_back(content.substr(start, stop - start));
  }
  rest = content.substr(start);
}

}  // namespace

std::optional<std::string> Env(const std::string& name) {
  const auto& overrides = EnvOverrides();
  if (const auto it = overrides.find(name); it != overrides.end()) {
    if (!it->second || it->second->empty()) return std::nullopt;
    return it->second;
  }
  const char* value = std::getenv(name.c_str());
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

void SetEnvForTest(const std::string& name, std::optional<std::string> value) {
  if (value) {
    EnvOverrides()[name] = std::move(value);
  } else {
    EnvOverrides().erase(name);
  }
}

Clock Now() {
  if (FixedClock()) return *FixedClock();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

void SetClockForTest(std::optional<Clock> fixed) {
  FixedClock() = fixed;
}

std::int64_t AvailableMemory() {
  if (FixedMemory()) return *FixedMemory();
  std::ifstream meminfo("/proc/meminfo");
  for (std::string line; std::getline(meminfo, line);) {
    long long kilobytes = 0;
    if (std::sscanf(line.c_str(), "MemAvailable: %lld kB", &kilobytes) == 1) {
      return static_cast<std::int64_t>(kilobytes) * 1024;
    }
  }
  // Kernels before 3.14 do not report it; free pages are the nearest figure.
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long size = sysconf(_SC_PAGESIZE);
  if (pages > 0 && size > 0) return static_cast<std::int64_t>(pages) * size;
  return 0;
}

void SetAvailableMemoryForTest(std::optional<std::int64_t> bytes) {
  FixedMemory() = bytes;
}

std::string Join(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string path(dir);
  if (path.back() != '/') path += '/';
  return path.append(name);
}

std::string MissingFileReason() {
  return ErrorText(ENOENT);
}

PathKind KindOf(const std::string& path, std::string* cause) {
  if (server::Owns(path)) {
    switch (server::KindOf(path, cause)) {
      case server::Kind::File:
        return PathKind::File;
      case server::Kind::Folder:
        return PathKind::Folder;
      case server::Kind::Unreachable:
        return PathKind::Unreachable;
      case server::Kind::Missing:
        return PathKind::Missing;
    }
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return PathKind::Missing;
    FailedErrno(cause);
    return PathKind::Unreachable;
  }
  if (S_ISREG(st.st_mode)) return PathKind::File;
  return S_ISDIR(st.st_mode) ? PathKind::Folder : PathKind::Other;
}

bool FileExists(const std::string& path) {
  if (server::Owns(path)) return KindOf(path) == PathKind::File;
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirExists(const std::string& path) {
  if (server::Owns(path)) return KindOf(path) == PathKind::Folder;
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDir(const std::string& path, std::string* error) {
  if (server::Owns(path)) return server::MakeDir(path, error);
  const mode_t mode = NewMode(DirOf(path), true, false);
  if (mkdir(path.c_str(), mode) != 0) {
    if (errno == EEXIST && DirExists(path)) return true;
    return FailedErrno(error);
  }
  // Widened through a descriptor, so that a link put in its place meanwhile is
  // not followed.
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Failed(error, OpenFailureText(path, errno));
  const int err = fchmod(fd, mode) == 0 ? 0 : errno;
  CloseQuietly(fd);
  return err == 0 || Failed(error, ErrorText(err));
}

bool DeleteFile(const std::string& path, std::string* error) {
  if (unlink(path.c_str()) == 0) return true;
  return FailedErrno(error);
}

bool RenameFile(const std::string& from, const std::string& to, std::string* error) {
  if (server::Owns(from)) return server::RenameFile(from, to, error);
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  return FailedErrno(error);
}

bool CreateNewFile(const std::string& path, std::string* error, bool ownerOnly) {
  const mode_t mode = ownerOnly ? 0600 : NewMode(DirOf(path), false, false);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return FailedErrno(error);
  const int err = ownerOnly || fchmod(fd, mode) == 0 ? 0 : errno;
  if (err != 0) unlink(path.c_str());
  CloseQuietly(fd);
  return err == 0 || Failed(error, ErrorText(err));
}

unsigned NewFileMode(const std::string& dir, bool hiddenFromOthers) {
  return NewMode(dir, false, hiddenFromOthers);
}

bool HideFromOthers(const std::string& path, std::string* error) {
  if (server::Owns(path)) return true;  // the server's roles decide who reads it
  const int fd = OpenRegular(path, O_RDONLY, error);
  if (fd < 0) return false;
  struct stat st {};
  const int err = fstat(fd, &st) == 0 && fchmod(fd, st.st_mode & 07770) == 0 ? 0 : errno;
  CloseQuietly(fd);
  return err == 0 || Failed(error, ErrorText(err));
}

bool ShareWithGroup(const std::string& dir, const std::string& group, std::string* error) {
  if (server::Owns(dir) || server::Owns(dir + "/")) return true;  // as above
  std::vector<char> buffer(1024);
  ::group entry{};
  ::group* found = nullptr;
  int err;
  while ((err = getgrnam_r(group.c_str(), &entry, buffer.data(), buffer.size(), &found)) ==
         ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  if (err != 0) return Failed(error, ErrorText(err));
  if (!found) return Failed(error, "There is no group named " + group + " on this system.");
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FailedErrno(error);
  // The group first: a change of group clears set-group-id.
  err =
      fchown(fd, static_cast<uid_t>(-1), found->gr_gid) == 0 && fchmod(fd, 02770) == 0 ? 0 : errno;
  CloseQuietly(fd);
  return err == 0 || Failed(error, ErrorText(err));
}

bool WrittenWithTableWrites(const std::string& path) {
  return server::Owns(path);
}

bool LocksReachOtherClients(const std::string& path, std::string* fileSystem) {
  if (server::Owns(path)) return true;  // the server holds them
  if (UntrustedFileSystem()) {
    if (fileSystem) *fileSystem = *UntrustedFileSystem();
    return false;
  }
  struct statfs st {};
  if (statfs(path.c_str(), &st) != 0) return true;  // nothing to tell; the opens will
  const char* name = nullptr;
  switch (static_cast<unsigned long>(st.f_type)) {
    case 0x65735546:
      name = "a FUSE file system (sshfs or the like)";
      break;
    case 0x01021997:
      name = "a 9p file system (a virtual machine's shared folder)";
      break;
    case 0x786f4256:
      name = "a VirtualBox shared folder (vboxsf)";
      break;
    default:
      return true;
  }
  if (fileSystem) *fileSystem = name;
  return false;
}

void SetFileSystemForTest(std::optional<std::string> untrustedName) {
  UntrustedFileSystem() = std::move(untrustedName);
}

std::string CurrentDir() {
  std::string dir(4096, '\0');
  while (getcwd(dir.data(), dir.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    dir.resize(dir.size() * 2);
  }
  dir.resize(std::strlen(dir.c_str()));
  return dir;
}

std::string LastErrorText() {
  return ErrorText(errno);
}

bool ReadSecretFile(const std::string& path, std::string& content, std::string* error) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return FailedErrno(error);
  if ((st.st_mode & 077) != 0) {
    if (error) *error = "Its group or others may read it; make it the owner's alone (chmod 600).";
    return false;
  }
  return ReadAll(path, content, error, true);
}

bool ReadWholeFile(const std::string& path, std::string& content, std::string* error) {
  if (!server::Owns(path)) return ReadAll(path, content, error);
  if (!server::IsLog(path)) return server::ReadContent(path, content, error);
  std::vector<std::string> lines;
  if (!server::ReadLogLines(path, lines, error)) return false;
  content.clear();
  for (const std::string& line : lines) content += line + "\r\n";
  return true;
}

bool ForEachBlockOfLines(const std::string& path, const std::function<void(std::string_view)>& take,
                         std::string* error) {
  if (server::Owns(path)) {
    std::string content;
    if (!ReadWholeFile(path, content, error)) return false;
    const std::size_t end = content.rfind('\n');
    if (end != std::string::npos) take(std::string_view(content).substr(0, end + 1));
    return true;
  }
  const int fd = OpenRegular(path, O_RDONLY, error);
  if (fd < 0) return false;
  constexpr std::size_t kBlock = 1 << 20;
  std::string buffer(kBlock, '\0');
  std::size_t held = 0;  // the start of a line carried over from the last block
  for (;;) {
    if (held == buffer.size()) buffer.resize(buffer.size() * 2);  // one very long line
    const ssize_t n = read(fd, buffer.data() + held, buffer.size() - held);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      CloseQuietly(fd);
      return Failed(error, ErrorText(err));
    }
    if (n == 0) break;
    const std::size_t filled = held + static_cast<std::size_t>(n);
    const std::string_view bytes(buffer.data(), filled);
    const std::size_t end = bytes.rfind('\n');
    if (end == std::string_view::npos) {
      held = filled;
      continue;
    }
    take(bytes.substr(0, end + 1));
    held = filled - (end + 1);
    std::memmove(buffer.data(), buffer.data() + end + 1, held);
  }
  close(fd);
  return true;
}

bool ReadLines(const std::string& path, std::vector<std::string>& lines, std::string* error,
               Links links) {
  if (server::Owns(path) && server::IsLog(path)) return server::ReadLogLines(path, lines, error);
  std::string content;
  if (server::Owns(path) ? !server::ReadContent(path, content, error)
                         : !ReadAll(path, content, error, links == Links::Followed)) {
    return false;
  }
  std::string_view rest;
  SplitEnded(content, lines, rest);
  if (!rest.empty()) lines.emplace_back(rest);
  return true;
}

bool ReadEndedLines(const std::string& path, std::vector<std::string>& lines, std::string* error) {
  if (server::Owns(path) && server::IsLog(path)) return server::ReadLogLines(path, lines, error);
  std::string content;
  if (server::Owns(path) ? !server::ReadContent(path, content, error)
                         : !ReadAll(path, content, error)) {
    return false;
  }
  std::string_view rest;
  SplitEnded(content, lines, rest);
  return true;
}

bool ReadLastEndedLines(const std::string& path, std::size_t maxBytes,
                        std::vector<std::string>& lines, std::string* error) {
  if (server::Owns(path)) return server::ReadLogLines(path, lines, error, maxBytes);
  const int fd = OpenRegular(path, O_RDONLY, error);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    FailedErrno(error);
    CloseQuietly(fd);
    return false;
  }
  // One byte more than asked, to see whether the first byte starts a line.
  const auto size = static_cast<std::size_t>(st.st_size);
  const std::size_t from = size > maxBytes ? size - maxBytes - 1 : 0;
  std::string content;
  if (!ReadAt(fd, static_cast<off_t>(from), size - from, content)) {
    FailedErrno(error);
    CloseQuietly(fd);
    return false;
  }
  close(fd);
  std::string_view text(content), rest;
  if (from > 0) {
    const std::size_t first = text.find('\n');
    text.remove_prefix(first == std::string_view::npos ? text.size() : first + 1);
  }
  SplitEnded(text, lines, rest);
  return true;
}

bool WriteFileAtomic(const std::string& path, std::string_view content, std::string* error) {
  if (server::Owns(path)) return server::WriteContent(path, content, error);
  // Writers of one file take turns on its lock byte, as edit locks do.
  bool busy = false, created = false;
  const int fd = OpenLocked(path, O_RDWR | O_CREAT, kLogLockWait, error, busy, &created);
  if (fd < 0) {
    return busy ? Failed(error, "The file is being written by another workstation.") : false;
  }
  struct stat old {};
  bool synced = false;
  const int written = fstat(fd, &old) != 0
                          ? FailedFd(error, ErrorText(errno))
                          : RenameOver(path, content, old.st_mode & 07777, synced, error);
  // An empty file made only to take turns on goes again.
  if (written < 0 && created && SameFile(fd, path)) unlink(path.c_str());
  CloseQuietly(written);
  CloseQuietly(fd);
  return written >= 0 && synced;
}

bool WriteWholeFile(const std::string& path, std::string_view content, std::string* error) {
  if (server::Owns(path)) return server::WriteContent(path, content, error);
  const int fd = OpenRegular(path, O_WRONLY | O_CREAT, error);
  if (fd < 0) return false;
  if (ftruncate(fd, 0) != 0 || !WriteAll(fd, content)) {
    const int err = errno;
    CloseQuietly(fd);
    return Failed(error, ErrorText(err));
  }
  if (close(fd) != 0) return FailedErrno(error);
  return true;
}

bool CopyBytes(const std::string& source, const std::string& target, std::string* error) {
  std::string content;
  if (!ReadAll(source, content, error)) return false;
  return WriteFileAtomic(target, content, error);
}

void RemoveStaleTemporaries(const std::string& dir) {
  if (server::Owns(dir)) return;  // a server write leaves no temporary
  const std::time_t now = std::time(nullptr);
  const auto endsWith = [](const std::string& name, std::string_view end) {
    return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
  };
  for (const std::string& name : ListFiles(dir)) {
    if (!endsWith(name, ".PR.tmp") && !endsWith(name, ".TEM.tmp")) continue;
    const std::string path = Join(dir, name);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      unlink(path.c_str());  // the link only
      continue;
    }
    if (!S_ISREG(st.st_mode) || st.st_mtime > now - kFreshTemporarySeconds) continue;
    const int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    // A living save holds the lock byte of its temporary until it is renamed.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_mtime <= now - kFreshTemporarySeconds &&
        LockByte(fd, F_WRLCK) && SameFile(fd, path)) {
      unlink(path.c_str());
    }
    CloseQuietly(fd);
  }
}

std::unique_ptr<EditLock> EditLock::Take(const std::string& path, std::string* error,
                                         bool* heldElsewhere) {
  if (server::Owns(path)) {
    bool elsewhere = false;
    auto held = server::Lock::Take(path, error, elsewhere);
    if (heldElsewhere) *heldElsewhere = elsewhere;
    if (!held) return nullptr;
    std::unique_ptr<EditLock> lock(new EditLock(path, -1, held->MadeFile()));
    lock->server_ = std::move(held);
    return lock;
  }
  bool busy = false, made = false;
  const int fd =
      OpenLocked(path, O_RDWR | O_CREAT, std::chrono::milliseconds(0), error, busy, &made);
  if (heldElsewhere) *heldElsewhere = busy;
  if (fd < 0) {
    if (busy) Failed(error, "The file is in use by another workstation.");
    return nullptr;
  }
  // Left by a save that was killed; a link there goes too (unlink never
  // follows), anything else is left for Replace to refuse.
  const std::string temp = path + ".tmp";
  struct stat st {};
  if (lstat(temp.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) {
    unlink(temp.c_str());
  }
  return std::unique_ptr<EditLock>(new EditLock(path, fd, made));
}

EditLock::EditLock(std::string path, int fd, bool made)
    : path_(std::move(path)), fd_(fd), made_(made) {}

EditLock::~EditLock() {
  if (server_) return;  // the server lock goes with its member
  // Removed while still locked, so whoever opened it meanwhile finds, once it
  // holds the lock, that the path names no longer the file it locked.
  struct stat st {};
  if (made_ && fd_ >= 0 && fstat(fd_, &st) == 0 && st.st_size == 0 && SameFile(fd_, path_)) {
    unlink(path_.c_str());
  }
  CloseQuietly(fd_);
}

namespace {

// Whether the descriptor still holds the lock on the file the path names;
// false with the cause otherwise.
bool StillHeld(int fd, const std::string& path, std::string* cause) {
  struct stat held {
  }, named{};
  if (fd < 0) return Failed(cause, "The lock on the file was lost.");
  if (fstat(fd, &held) != 0 || lstat(path.c_str(), &named) != 0) {
    return Failed(cause, "The lock on the file was lost: " + ErrorText(errno));
  }
  if (!S_ISREG(named.st_mode))
    return Failed(cause, "The lock on the file was lost. " + FoundText(named.st_mode));
  if (held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
    return Failed(cause, "The lock on the file was lost: another file was put in its place.");
  }
  // Taking a lock one already holds succeeds; it fails when the lock was lost
  // (EIO on a network share) and someone else took it.
  if (!LockByte(fd, F_WRLCK)) {
    return Failed(cause, "The lock on the file was lost: " + ErrorText(errno));
  }
  return true;
}

}  // namespace

bool EditLock::Replace(std::string_view content, std::string* error) {
  if (server_) {
    if (!server_->Replace(content, error)) return false;
    made_ = false;
    return true;
  }
  if (!StillHeld(fd_, path_, error)) return false;
  struct stat old {};
  if (fstat(fd_, &old) != 0) return FailedErrno(error);
  bool synced = false;
  const int fd = RenameOver(path_, content, old.st_mode & 07777, synced, error);
  if (fd < 0) return false;
  CloseQuietly(fd_);
  fd_ = fd;
  made_ = false;
  return synced;
}

bool EditLock::Valid() const {
  if (server_) return server_->Valid();
  return StillHeld(fd_, path_, nullptr);
}

namespace {

// Opens a shared log (made with NewFileMode when missing) and takes its lock
// byte, waiting a few seconds at most. A last line without its end was left
// by a writer killed mid-write (no living writer holds the lock meanwhile)
// and is cut off, so the next line starts a line of its own; only the last
// byte is read unless it is not a line end. -1 with the cause in error;
// otherwise end is where the log now ends.
int OpenLog(const std::string& path, off_t& end, std::string* error) {
  bool busy = false;
  const int fd =
      OpenLocked(path, O_RDWR | O_APPEND | O_CREAT,
                 std::chrono::duration_cast<std::chrono::milliseconds>(kLogLockWait), error, busy);
  if (fd < 0) {
    return busy ? FailedFd(error, "The log is in use by another workstation.") : -1;
  }
  const auto fail = [&](int err) {
    LockByte(fd, F_UNLCK);
    CloseQuietly(fd);
    return FailedFd(error, ErrorText(err));
  };
  end = lseek(fd, 0, SEEK_END);
  if (end < 0) return fail(errno);
  if (end == 0) return fd;
  std::string back;
  if (!ReadAt(fd, end - 1, 1, back)) return fail(errno);
  if (back == "\n") return fd;
  off_t keep = 0;
  constexpr off_t kChunk = 4096;
  for (off_t at = end - 1; at > 0 && keep == 0; at -= kChunk) {
    const off_t from = std::max<off_t>(0, at - kChunk);
    if (!ReadAt(fd, from, static_cast<std::size_t>(at - from), back)) return fail(errno);
    const std::size_t lf = back.rfind('\n');
    if (lf != std::string::npos) keep = from + static_cast<off_t>(lf) + 1;
  }
  if (ftruncate(fd, keep) != 0) return fail(errno);
  end = keep;
  return fd;
}

// Appends text of whole lines at the end of a log opened by OpenLog in one
// write, synced, and lets the log go; a write cut short is taken back, since a
// part of a line would spoil the log for every reader.
bool AppendAndClose(int fd, off_t end, std::string_view whole, std::string* error) {
  int err = 0;
  std::size_t written = 0;
  while (err == 0 && written < whole.size()) {
    const ssize_t n = write(fd, whole.data() + written, whole.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      err = n < 0 ? errno : ENOSPC;
    }
  }
  // A line that cannot be synced is taken back too: a failed append appends
  // nothing, so the caller may append it again.
  if (err == 0 && !whole.empty() && fdatasync(fd) != 0) err = errno;
  const bool ok = err == 0;
  if (!ok) {
    const bool undone = written == 0 || ftruncate(fd, end) == 0;
    Failed(error, ErrorText(err) + (undone ? "" : " (the log ends with what was written)"));
  }
  LockByte(fd, F_UNLCK);
  CloseQuietly(fd);
  return ok;
}

bool AppendEnded(const std::string& path, std::string_view whole, std::string* error) {
  off_t end = 0;
  const int fd = OpenLog(path, end, error);
  return fd >= 0 && AppendAndClose(fd, end, whole, error);
}

bool HasLineBreak(std::string_view line) {
  return line.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

bool AppendLine(const std::string& path, std::string_view line, std::string* error) {
  if (server::Owns(path)) return server::AppendLines(path, {std::string(line)}, error);
  if (HasLineBreak(line)) return Failed(error, "A log line cannot hold a line break.");
  std::string whole(line);
  whole += "\r\n";
  return AppendEnded(path, whole, error);
}

bool AppendLines(const std::string& path, const std::vector<std::string>& lines,
                 std::string* error) {
  if (server::Owns(path)) return server::AppendLines(path, lines, error);
  std::string whole;
  for (const std::string& line : lines) {
    if (HasLineBreak(line)) return Failed(error, "A log line cannot hold a line break.");
    whole += line;
    whole += "\r\n";
  }
  return whole.empty() || AppendEnded(path, whole, error);
}

std::int64_t SizeOf(const std::string& path) {
  if (server::Owns(path)) return server::SizeOf(path);
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : 0;
}

bool AppendLinesOnce(const std::string& path, const std::vector<std::string>& lines,
                     std::string* error, std::int64_t from) {
  if (server::Owns(path)) return server::AppendLinesOnce(path, lines, from, error);
  for (const std::string& line : lines) {
    if (HasLineBreak(line)) return Failed(error, "A log line cannot hold a line break.");
  }
  if (lines.empty()) return true;
  off_t end = 0;
  const int fd = OpenLog(path, end, error);
  if (fd < 0) return false;
  // Read through the locked descriptor, so no line comes in between.
  const off_t start = std::clamp<off_t>(static_cast<off_t>(from), 0, end);
  std::string content;
  if (!ReadAt(fd, start, static_cast<std::size_t>(end - start), content)) {
    FailedErrno(error);
    LockByte(fd, F_UNLCK);
    CloseQuietly(fd);
    return false;
  }
  std::vector<std::string> held;
  std::string_view rest;
  SplitEnded(content, held, rest);
  std::map<std::string_view, int> there;
  for (const std::string& line : held) ++there[line];
  std::string whole;
  for (const std::string& line : lines) {
    if (auto it = there.find(line); it != there.end() && it->second > 0) {
      --it->second;
      continue;
    }
    whole += line;
    whole += "\r\n";
  }
  return AppendAndClose(fd, end, whole, error);
}

std::vector<std::string> ListFiles(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (!d) return names;
  while (const dirent* entry = readdir(d)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  return names;
}

bool MakeOwnerOnly(const std::string& path, std::string* error) {
  if (chmod(path.c_str(), 0600) == 0) return true;
  return FailedErrno(error);
}

std::unique_ptr<InUseMark> InUseMark::Take(const std::string& path, std::string* error) {
  const int fd = OpenRegular(path, O_RDONLY, error);
  if (fd < 0) return nullptr;
  if (!LockByte(fd, F_RDLCK, kInUseByte)) {
    FailedErrno(error);
    CloseQuietly(fd);
    return nullptr;
  }
  return std::unique_ptr<InUseMark>(new InUseMark(fd));
}

// The file is made and marked under a name of this process's own, then
// linked to the name asked for in one step that fails when the name is
// taken: nobody ever sees it there unmarked.
std::unique_ptr<InUseMark> InUseMark::Create(const std::string& path, std::string* error) {
  const std::string own = path + ".claim" + std::to_string(getpid());
  unlink(own.c_str());  // left by a killed process of the same number
  const int fd = open(own.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    FailedErrno(error);
    return nullptr;
  }
  const bool claimed = LockByte(fd, F_RDLCK, kInUseByte) && link(own.c_str(), path.c_str()) == 0;
  if (!claimed) FailedErrno(error);
  const int saved = errno;
  unlink(own.c_str());
  errno = saved;
  if (!claimed) {
    CloseQuietly(fd);
    return nullptr;
  }
  return std::unique_ptr<InUseMark>(new InUseMark(fd));
}

InUseMark::~InUseMark() {
  CloseQuietly(fd_);
}

bool RemoveIfUnused(const std::string& path) {
  const int fd = OpenRegular(path, O_RDWR, nullptr);
  if (fd < 0) return false;
  // A write lock is refused while any living process holds its read lock.
  const bool unused = LockByte(fd, F_WRLCK, kInUseByte) && SameFile(fd, path);
  const bool removed = unused && unlink(path.c_str()) == 0;
  CloseQuietly(fd);
  return removed;
}

namespace {

// The files removed when a signal ends the process, kept where a signal
// handler can reach them without allocating.
constexpr std::size_t kSignalFiles = 4, kSignalPathBytes = 4096;
char signalFiles[kSignalFiles][kSignalPathBytes];

}  // namespace

void RemoveOnSignal(int slot, const std::string& path) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= kSignalFiles) return;
  char* to = signalFiles[slot];
  to[0] = '\0';
  if (path.size() >= kSignalPathBytes) return;
  std::memcpy(to, path.c_str(), path.size() + 1);
}

void RemoveSignalFilesNow() {
  for (const char* path : signalFiles) {
    if (path[0] != '\0') unlink(path);
  }
}

}  // namespace fs
