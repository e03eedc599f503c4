// A PostgreSQL server of the tests' own: a fresh cluster made with initdb in a
// temporary folder, listening only on a Unix socket in that folder, stopped
// and removed at the end. The server refuses to run as root, so as root the
// cluster belongs to the postgres user (or nobody) and is run as that user.
// Where no server can be made (no binaries, no such user), Start says why and
// the caller skips.
#pragma once

#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pg_test {

namespace stdfs = std::filesystem;

// The folder of the newest installed server's programs; empty when none is.
inline std::string ServerBinaries() {
  std::string best;
  std::error_code ec;
  for (const auto& entry : stdfs::directory_iterator("/usr/lib/postgresql", ec)) {
    const std::string bin = (entry.path() / "bin").string();
    if (stdfs::exists(bin + "/initdb") && stdfs::exists(bin + "/pg_ctl") && bin > best) best = bin;
  }
  return best;
}

// Runs a program (as another user when uid is given) with its output in log;
// its exit status, or -1 when it could not be started.
inline int RunProgram(const std::vector<std::string>& args, std::optional<uid_t> uid,
                      std::optional<gid_t> gid, const std::string& log) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (gid && setgid(*gid) != 0) _exit(126);
    if (uid && setuid(*uid) != 0) _exit(126);
    if (!log.empty() && freopen(log.c_str(), "a", stdout) == nullptr) _exit(126);
    dup2(1, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Cluster {
 public:
  Cluster() = default;
  Cluster(const Cluster&) = delete;
  Cluster& operator=(const Cluster&) = delete;
  ~Cluster() { Stop(); }

  // Makes and starts the cluster; false with the reason in whyNot.
  bool Start(std::string& whyNot) {
    bin_ = ServerBinaries();
    if (bin_.empty()) return Refused(whyNot, "no PostgreSQL server is installed");
    char dirTemplate[] = "/tmp/fixwell-pg-XXXXXX";
    if (mkdtemp(dirTemplate) == nullptr) return Refused(whyNot, "no temporary folder");
    dir_ = dirTemplate;
    if (geteuid() == 0) {
      const passwd* user = getpwnam("postgres");
      if (user == nullptr) user = getpwnam("nobody");
      if (user == nullptr) return Refused(whyNot, "no unprivileged user to run the server as");
      uid_ = user->pw_uid;
      gid_ = user->pw_gid;
      if (chown(dir_.c_str(), *uid_, *gid_) != 0)
        return Refused(whyNot, "cannot hand over " + dir_);
    }
    const std::string log = dir_ + "/server.log";
    if (RunProgram({bin_ + "/initdb", "-D", dir_ + "/data", "-A", "trust", "-U", kRole, "-E",
                    "UTF8", "--no-sync", "--locale=C.UTF-8"},
                   uid_, gid_, log) != 0) {
      return Refused(whyNot, "initdb failed (see " + log + ")");
    }
    const std::string options = "-k " + dir_ + " -c listen_addresses='' -c fsync=on";
    if (RunProgram(
            {bin_ + "/pg_ctl", "-D", dir_ + "/data", "-o", options, "-l", log, "-w", "start"}, uid_,
            gid_, log) != 0) {
      return Refused(whyNot, "the server did not start (see " + log + ")");
    }
    started_ = true;
    if (RunProgram({bin_ + "/createdb", "-h", dir_, "-U", kRole, kDatabase}, uid_, gid_, log) !=
        0) {
      return Refused(whyNot, "createdb failed (see " + log + ")");
    }
    return true;
  }

  // A connection URI of the test database, in the form a home is given.
  std::string Uri(const std::string& database = kDatabase) const {
    return "postgresql:///" + database + "?host=" + dir_ + "&user=" + kRole;
  }
  const std::string& SocketDir() const { return dir_; }

  // Only the process that started the server stops it: a forked child's
  // exit runs this destructor too.
  void Stop() {
    if (owner_ != getpid()) return;
    if (started_) {
      RunProgram({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-w", "stop"}, uid_,
                 gid_, "/dev/null");
      started_ = false;
    }
    if (!dir_.empty()) {
      std::error_code ec;
      stdfs::remove_all(dir_, ec);
      dir_.clear();
    }
  }

  static constexpr const char* kRole = "fixwell";
  static constexpr const char* kDatabase = "fixwell_test";

 private:
  static bool Refused(std::string& whyNot, const std::string& reason) {
    whyNot = reason;
    return false;
  }

  std::string bin_, dir_;
  std::optional<uid_t> uid_;
  std::optional<gid_t> gid_;
  bool started_ = false;
  pid_t owner_ = getpid();
};

// One cluster for a whole test program, started on first use and stopped when
// the program ends; nullptr, with the reason in whyNot, when none can be made.
inline Cluster* SharedCluster(std::string& whyNot) {
  static std::string reason;
  static const std::unique_ptr<Cluster> cluster = [] {
    auto c = std::make_unique<Cluster>();
    if (!c->Start(reason)) c.reset();
    return c;
  }();
  whyNot = reason;
  return cluster.get();
}

// True once ready() is; false if it is not within five seconds. The server
// ends a closed or killed session's backend, and frees what it held, only when
// it reads the closed socket, a moment after the client has gone.
template <typename Ready>
bool Eventually(Ready ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace pg_test
