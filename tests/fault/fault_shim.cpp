// A fault-injecting shim, loaded with LD_PRELOAD into a program under test.
// Once the program arms it, FIXWELL_FAULT says what befalls the file calls:
//   "write:3:EIO"  the third call of one family fails with that error (EIO,
//                  ENOSPC or EACCES), once. The families: write (write,
//                  pwrite, pwrite64), sync (fsync, fdatasync), rename
//                  (rename, renameat), open (open, open64, openat, openat64),
//                  unlink (unlink, unlinkat) and truncate (ftruncate,
//                  ftruncate64).
//   "kill:7"       the process is killed (SIGKILL) as it is about to make the
//                  seventh call that changes a file: a write, sync, rename,
//                  unlink or truncate, or an open that may create a file.
//                  Every state a crash can leave on disk lies between two
//                  such calls.
// The program finds fixwell_fault_arm, fixwell_fault_fired and
// fixwell_fault_calls with dlsym, so it also runs without the shim.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

enum Family { kNone, kWrite, kSync, kRename, kOpen, kUnlink, kTruncate, kKill };

struct Plan {
  Family family = kNone;
  int nth = 0;
  int error = EIO;
};

Plan plan;
bool armed = false;
bool fired = false;
int calls = 0;     // of the planned family (a failure), or of every changing call (a kill)
int changing = 0;  // the calls that change a file, since arming

Plan ReadPlan() {
  Plan p;
  const char* wanted = getenv("FIXWELL_FAULT");
  if (!wanted) return p;
  char family[16] = {0}, error[16] = {0};
  if (sscanf(wanted, "kill:%d", &p.nth) == 1) {
    p.family = kKill;
    return p;
  }
  if (sscanf(wanted, "%15[a-z]:%d:%15[A-Z]", family, &p.nth, error) != 3) return p;
  const struct {
    const char* name;
    Family family;
  } families[] = {{"write", kWrite}, {"sync", kSync},     {"rename", kRename},
                  {"open", kOpen},   {"unlink", kUnlink}, {"truncate", kTruncate}};
  for (const auto& f : families) {
    if (strcmp(family, f.name) == 0) p.family = f.family;
  }
  p.error = strcmp(error, "ENOSPC") == 0 ? ENOSPC : strcmp(error, "EACCES") == 0 ? EACCES : EIO;
  return p;
}

// True when this call is the one to fail; errno is then set. A planned kill
// does not return. changes: the call may change a file.
bool Fails(Family family, bool changes = true) {
  if (!armed) return false;
  if (changes) ++changing;
  if (fired) return false;
  if (plan.family == kKill) {
    if (changes && ++calls >= plan.nth) kill(getpid(), SIGKILL);
    return false;
  }
  if (family != plan.family) return false;
  if (++calls < plan.nth) return false;
  fired = true;
  errno = plan.error;
  return true;
}

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

// Arming starts the count afresh; disarming keeps it for fixwell_fault_calls.
void fixwell_fault_arm(int on) {
  armed = on != 0;
  if (!armed) return;
  plan = ReadPlan();
  calls = 0;
  changing = 0;
}

int fixwell_fault_fired() {
  return fired ? 1 : 0;
}

int fixwell_fault_calls() {
  return changing;
}

ssize_t write(int fd, const void* buf, size_t n) {
  static auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  // The program's own output (the worker's report) is no file call.
  if (fd <= 2) return real(fd, buf, n);
  return Fails(kWrite) ? -1 : real(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
  static auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return Fails(kWrite) ? -1 : real(fd, buf, n, at);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at) {
  static auto real = Real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  return Fails(kWrite) ? -1 : real(fd, buf, n, at);
}

int fsync(int fd) {
  static auto real = Real<int (*)(int)>("fsync");
  return Fails(kSync) ? -1 : real(fd);
}

int fdatasync(int fd) {
  static auto real = Real<int (*)(int)>("fdatasync");
  return Fails(kSync) ? -1 : real(fd);
}

int rename(const char* from, const char* to) {
  static auto real = Real<int (*)(const char*, const char*)>("rename");
  return Fails(kRename) ? -1 : real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  static auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
  return Fails(kRename) ? -1 : real(fromDir, from, toDir, to);
}

int unlink(const char* path) {
  static auto real = Real<int (*)(const char*)>("unlink");
  return Fails(kUnlink) ? -1 : real(path);
}

int unlinkat(int dir, const char* path, int flags) {
  static auto real = Real<int (*)(int, const char*, int)>("unlinkat");
  return Fails(kUnlink) ? -1 : real(dir, path, flags);
}

int ftruncate(int fd, off_t length) {
  static auto real = Real<int (*)(int, off_t)>("ftruncate");
  return Fails(kTruncate) ? -1 : real(fd, length);
}

int ftruncate64(int fd, off64_t length) {
  static auto real = Real<int (*)(int, off64_t)>("ftruncate64");
  return Fails(kTruncate) ? -1 : real(fd, length);
}

#define FIXWELL_OPEN(name, ...)                      \
  {                                                  \
    mode_t mode = 0;                                 \
    if (flags & (O_CREAT | O_TMPFILE)) {             \
      va_list args;                                  \
      va_start(args, flags);                         \
      mode = static_cast<mode_t>(va_arg(args, int)); \
      va_end(args);                                  \
    }                                                \
    if (Fails(kOpen, (flags & O_CREAT) != 0)) {      \
      return -1;                                     \
    }                                                \
    return real(__VA_ARGS__, flags, mode);           \
  }

int open(const char* path, int flags, ...) {
  static auto real = Real<int (*)(const char*, int, ...)>("open");
  FIXWELL_OPEN(open, path)
}

int open64(const char* path, int flags, ...) {
  static auto real = Real<int (*)(const char*, int, ...)>("open64");
  FIXWELL_OPEN(open64, path)
}

int openat(int dir, const char* path, int flags, ...) {
  static auto real = Real<int (*)(int, const char*, int, ...)>("openat");
  FIXWELL_OPEN(openat, dir, path)
}

int openat64(int dir, const char* path, int flags, ...) {
  static auto real = Real<int (*)(int, const char*, int, ...)>("openat64");
  FIXWELL_OPEN(openat64, dir, path)
}

}  // extern "C"
