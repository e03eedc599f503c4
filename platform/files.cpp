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
// Rewrites. A locked file is rewritten as path + ".tmp", synced, locked,
// renamed over the path and the directory synced: at every instant the path
// names either the old or the new file whole, and the new one is locked
// before it appears. Only the holder of the lock on the path writes its
// temporary file, so the next holder may remove one left by a killed save.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <thread>

namespace fs {
namespace {

constexpr off_t kLockByte = off_t{1} << 30;
// The byte that marks a file as in use by a running process: beyond the lock
// bytes a database keeps at 1 GiB, so the two never meet.
constexpr off_t kInUseByte = off_t{1} << 31;
constexpr int kStaleRetries = 20;
constexpr auto kLogLockWait = std::chrono::seconds(5);
constexpr auto kLogLockPoll = std::chrono::milliseconds(5);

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

std::string ErrorText(int err) {
  return std::strerror(err);
}

bool Failed(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

bool FailedErrno(std::string* error) {
  return Failed(error, ErrorText(errno));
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

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool SyncDir(const std::string& path) {
  const int dir = open(DirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  const bool ok = fsync(dir) == 0 || errno == EINVAL;  // some file systems cannot sync folders
  CloseQuietly(dir);
  return ok;
}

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

bool Busy(int err) {
  return err == EAGAIN || err == EACCES;
}

// Whether the descriptor still names the file at the path.
bool SameFile(int fd, const std::string& path) {
  struct stat held {
  }, named{};
  if (fstat(fd, &held) != 0 || stat(path.c_str(), &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Opens a file and takes its lock byte, waiting up to the given time (zero:
// not at all), and makes sure the locked descriptor names the file at the
// path. -1 with errno on failure; EAGAIN when another holds the lock.
int OpenLocked(const std::string& path, int flags, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (int stale = 0;;) {
    const int fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    if (!LockByte(fd, F_WRLCK)) {
      const int err = errno;
      CloseQuietly(fd);
      if (!Busy(err) || std::chrono::steady_clock::now() >= deadline) {
        errno = Busy(err) ? EAGAIN : err;
        return -1;
      }
      std::this_thread::sleep_for(kLogLockPoll);
      continue;
    }
    if (SameFile(fd, path)) return fd;
    // A save renamed a new file over the one we opened; lock that one.
    CloseQuietly(fd);
    if (++stale > kStaleRetries) {
      errno = EAGAIN;
      return -1;
    }
  }
}

// Writes content to a new file beside path, locks it and renames it over
// path, so that the new file appears locked. Returns its descriptor once it
// is in place (synced false when the folder could not be synced), or -1 with
// the cause in error while the old file is still in place.
int RenameOver(const std::string& path, std::string_view content, mode_t mode, bool& synced,
               std::string* error) {
  const std::string temp = path + ".tmp";
  const int fd = open(temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    FailedErrno(error);
    return -1;
  }
  const bool ok = (mode == 0 || fchmod(fd, mode) == 0) && WriteAll(fd, content) && fsync(fd) == 0 &&
                  LockByte(fd, F_WRLCK) && rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    FailedErrno(error);
    CloseQuietly(fd);
    unlink(temp.c_str());
    return -1;
  }
  synced = SyncDir(path);
  if (!synced) FailedErrno(error);
  return fd;
}

bool ReadAll(const std::string& path, std::string& content, std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FailedErrno(error);
  content.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      CloseQuietly(fd);
      return Failed(error, ErrorText(err));
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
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

PathKind KindOf(const std::string& path, std::string* cause) {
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
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDir(const std::string& path, std::string* error) {
  if (mkdir(path.c_str(), 0777) == 0) return true;
  if (errno == EEXIST && DirExists(path)) return true;
  return FailedErrno(error);
}

bool DeleteFile(const std::string& path, std::string* error) {
  if (unlink(path.c_str()) == 0) return true;
  return FailedErrno(error);
}

bool RenameFile(const std::string& from, const std::string& to, std::string* error) {
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  return FailedErrno(error);
}

bool CreateNewFile(const std::string& path, std::string* error, bool ownerOnly) {
  const int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666);
  if (fd < 0) return FailedErrno(error);
  close(fd);
  return true;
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

bool ReadLines(const std::string& path, std::vector<std::string>& lines, std::string* error) {
  std::string content;
  if (!ReadAll(path, content, error)) return false;
  std::string_view rest;
  SplitEnded(content, lines, rest);
  if (!rest.empty()) lines.emplace_back(rest);
  return true;
}

bool ReadEndedLines(const std::string& path, std::vector<std::string>& lines, std::string* error) {
  std::string content;
  if (!ReadAll(path, content, error)) return false;
  std::string_view rest;
  SplitEnded(content, lines, rest);
  return true;
}

bool ReadLastEndedLines(const std::string& path, std::size_t maxBytes,
                        std::vector<std::string>& lines, std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FailedErrno(error);
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    FailedErrno(error);
    CloseQuietly(fd);
    return false;
  }
  // One byte more than asked, to see whether the first byte starts a line.
  const auto size = static_cast<std::size_t>(st.st_size);
  const std::size_t from = size > maxBytes ? size - maxBytes - 1 : 0;
  std::string content(size - from, '\0');
  std::size_t got = 0;
  while (got < content.size()) {
    const ssize_t n =
        pread(fd, content.data() + got, content.size() - got, static_cast<off_t>(from + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      FailedErrno(error);
      CloseQuietly(fd);
      return false;
    }
    if (n == 0) break;  // shortened meanwhile
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  content.resize(got);
  std::string_view text(content), rest;
  if (from > 0) {
    const std::size_t first = text.find('\n');
    text.remove_prefix(first == std::string_view::npos ? text.size() : first + 1);
  }
  SplitEnded(text, lines, rest);
  return true;
}

bool WriteFileAtomic(const std::string& path, std::string_view content, std::string* error) {
  // Writers of one file take turns on its temporary file.
  const std::string temp = path + ".tmp";
  const int guard = OpenLocked(temp, O_RDWR | O_CREAT, kLogLockWait);
  if (guard < 0) {
    return Failed(error, errno == EAGAIN ? "The file is being written by another workstation."
                                         : ErrorText(errno));
  }
  struct stat old {};
  const mode_t mode = stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0;
  // Written through the locked descriptor itself: renaming it over the path
  // releases the turn together with the close.
  const bool ok = ftruncate(guard, 0) == 0 && (mode == 0 || fchmod(guard, mode) == 0) &&
                  WriteAll(guard, content) && fsync(guard) == 0 &&
                  rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    FailedErrno(error);
    unlink(temp.c_str());
    CloseQuietly(guard);
    return false;
  }
  const bool synced = SyncDir(path);
  if (!synced) FailedErrno(error);
  close(guard);
  return synced;
}

bool CopyBytes(const std::string& source, const std::string& target, std::string* error) {
  std::string content;
  if (!ReadAll(source, content, error)) return false;
  return WriteFileAtomic(target, content, error);
}

std::unique_ptr<EditLock> EditLock::Take(const std::string& path, std::string* error) {
  const int fd = OpenLocked(path, O_RDWR | O_CREAT, std::chrono::milliseconds(0));
  if (fd < 0) {
    Failed(error,
           errno == EAGAIN ? "The file is in use by another workstation." : ErrorText(errno));
    return nullptr;
  }
  unlink((path + ".tmp").c_str());  // left by a save that was killed
  return std::unique_ptr<EditLock>(new EditLock(path, fd));
}

EditLock::~EditLock() {
  CloseQuietly(fd_);
}

bool EditLock::Replace(std::string_view content, std::string* error) {
  if (!Valid()) return Failed(error, "The lock on the file was lost.");
  struct stat old {};
  const mode_t mode = fstat(fd_, &old) == 0 ? (old.st_mode & 07777) : 0;
  bool synced = false;
  const int fd = RenameOver(path_, content, mode, synced, error);
  if (fd < 0) return false;
  CloseQuietly(fd_);
  fd_ = fd;
  return synced;
}

bool EditLock::Valid() const {
  // Taking a lock one already holds succeeds; it fails when the lock was lost
  // (EIO on a network share) and someone else took it.
  return fd_ >= 0 && SameFile(fd_, path_) && LockByte(fd_, F_WRLCK);
}

namespace {

// Appends text of whole lines to a shared log in one write under its lock
// byte, synced; a write cut short is taken back, since a part of a line would
// spoil the log for every reader.
bool AppendEnded(const std::string& path, std::string_view whole, std::string* error) {
  const int fd = OpenLocked(path, O_WRONLY | O_APPEND | O_CREAT,
                            std::chrono::duration_cast<std::chrono::milliseconds>(kLogLockWait));
  if (fd < 0) {
    return Failed(error,
                  errno == EAGAIN ? "The log is in use by another workstation." : ErrorText(errno));
  }
  const off_t end = lseek(fd, 0, SEEK_END);
  int err = end < 0 ? errno : 0;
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
  if (err == 0 && fdatasync(fd) != 0) err = errno;
  const bool ok = err == 0;
  if (!ok) {
    const bool undone = written == 0 || ftruncate(fd, end) == 0;
    Failed(error, ErrorText(err) + (undone ? "" : " (the log ends with what was written)"));
  }
  LockByte(fd, F_UNLCK);
  CloseQuietly(fd);
  return ok;
}

bool HasLineBreak(std::string_view line) {
  return line.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

bool AppendLine(const std::string& path, std::string_view line, std::string* error) {
  if (HasLineBreak(line)) return Failed(error, "A log line cannot hold a line break.");
  std::string whole(line);
  whole += "\r\n";
  return AppendEnded(path, whole, error);
}

bool AppendLines(const std::string& path, const std::vector<std::string>& lines,
                 std::string* error) {
  std::string whole;
  for (const std::string& line : lines) {
    if (HasLineBreak(line)) return Failed(error, "A log line cannot hold a line break.");
    whole += line;
    whole += "\r\n";
  }
  return whole.empty() || AppendEnded(path, whole, error);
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
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    FailedErrno(error);
    return nullptr;
  }
  if (!LockByte(fd, F_RDLCK, kInUseByte)) {
    FailedErrno(error);
    CloseQuietly(fd);
    return nullptr;
  }
  return std::unique_ptr<InUseMark>(new InUseMark(fd));
}

InUseMark::~InUseMark() {
  CloseQuietly(fd_);
}

bool RemoveIfUnused(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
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
