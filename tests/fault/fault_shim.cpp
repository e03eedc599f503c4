// A fault-injecting shim, loaded with LD_PRELOAD into a program under test:
// the Nth call of one family of file calls after the program arms the shim
// fails with a chosen error, once. FIXWELL_FAULT="write:3:EIO" makes the third
// write (write, pwrite, pwrite64) fail with EIO; the other families are sync
// (fsync, fdatasync), rename (rename, renameat) and open (open, open64,
// openat, openat64). The program finds fixwell_fault_arm and
// fixwell_fault_fired with dlsym, so it also runs without the shim.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

enum Family { kNone, kWrite, kSync, kRename, kOpen };

struct Plan {
  Family family = kNone;
  int nth = 0;
  int error = EIO;
};

Plan plan;
bool armed = false;
bool fired = false;
int calls = 0;

Plan ReadPlan() {
  Plan p;
  const char* spec = getenv("FIXWELL_FAULT");
  if (!spec) return p;
  char family[16] = {0}, error[16] = {0};
  if (sscanf(spec, "%15[a-z]:%d:%15[A-Z]", family, &p.nth, error) != 3) return p;
  if (strcmp(family, "write") == 0) p.family = kWrite;
  if (strcmp(family, "sync") == 0) p.family = kSync;
  if (strcmp(family, "rename") == 0) p.family = kRename;
  if (strcmp(family, "open") == 0) p.family = kOpen;
  p.error = strcmp(error, "ENOSPC") == 0 ? ENOSPC : strcmp(error, "EACCES") == 0 ? EACCES : EIO;
  return p;
}

// True when this call is the one to fail; errno is then set.
bool Fails(Family family) {
  if (!armed || fired || family != plan.family) return false;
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

void fixwell_fault_arm(int on) {
  plan = ReadPlan();
  armed = on != 0;
  calls = 0;
}

int fixwell_fault_fired() {
  return fired ? 1 : 0;
}

ssize_t write(int fd, const void* buf, size_t n) {
  static auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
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

#define FIXWELL_OPEN(name, ...)                      \
  {                                                  \
    mode_t mode = 0;                                 \
    if (flags & (O_CREAT | O_TMPFILE)) {             \
      va_list args;                                  \
      va_start(args, flags);                         \
      mode = static_cast<mode_t>(va_arg(args, int)); \
      va_end(args);                                  \
    }                                                \
    if (Fails(kOpen)) return -1;                     \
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
