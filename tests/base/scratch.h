// Helpers of the binding tests: a private folder per test, whole-file reads
// and writes, and child processes that report by their exit status.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace scratch {

// A fresh folder, removed with everything in it at the end of the test.
class Folder {
 public:
  Folder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/fixwell-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// The bytes and modification time of a file, to show that nothing wrote it.
struct Snapshot {
  std::string bytes;
  timespec mtime{};
  static Snapshot Of(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return {ReadFile(path), st.st_mtim};
  }
  bool operator==(const Snapshot& o) const {
    return bytes == o.bytes && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

// Runs body in a child process; the child's exit status is body's result
// (0 for success), or 99 when it throws.
inline pid_t Spawn(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    int status = 99;
    try {
      status = body();
    } catch (...) {
    }
    _exit(status);
  }
  return pid;
}

// Waits for a child; its exit status, or 128 + the signal that ended it.
inline int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

// A pipe for telling another process that something happened, without sleeps.
class Signal {
 public:
  Signal() {
    if (pipe(fds_) != 0) ADD_FAILURE() << "pipe failed";
  }
  ~Signal() {
    CloseRead();
    CloseWrite();
  }
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  void Raise() {
    const char c = 1;
    if (write(fds_[1], &c, 1) != 1) ADD_FAILURE() << "signal write failed";
  }
  // Blocks until raised; false when the other side closed without raising.
  bool Await() {
    char c;
    return read(fds_[0], &c, 1) == 1;
  }
  // Whether the writing side was closed (or raised), without blocking.
  bool Closed() {
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    char c;
    return read(fds_[0], &c, 1) >= 0;
  }
  void CloseRead() {
    if (fds_[0] >= 0) close(fds_[0]);
    fds_[0] = -1;
  }
  void CloseWrite() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

}  // namespace scratch
