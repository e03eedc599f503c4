// The print output binding on Linux: a port as a device or file path, or a
// print command on the far end of a pipe; a typed file name as a new file.
//
// Output is gathered in a buffer and written in large blocks, so a job of
// many reports costs few system calls; the buffer is emptied at the end of
// the document, and a failure found while emptying it is a failure of the
// line that filled it.
//
// A print command runs as /bin/sh -c COMMAND with the document on its
// standard input; what it says on its standard output and error goes to a
// file in memory, not to the screen, and is quoted when it fails. Writes to
// its pipe are made with SIGPIPE blocked, so a command that stops reading
// early is a failure with its cause, not the end of the program.
#include "platform/printout.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/files.h"
#include "platform/text.h"

extern char** environ;

namespace printout {

Error::Error(std::string destinationName, std::string why)
    : std::runtime_error(destinationName + ": " + why),
      destination(std::move(destinationName)),
      cause(std::move(why)) {}

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 16;
constexpr std::size_t kWordsShown = 300;  // of a failing command's own output

// The open destination and the job under way.
struct Output {
  std::string name;      // as set: "LPT1" or a file name
  int fd = -1;           // the device, file or pipe written
  pid_t command = -1;    // the print command reading the pipe
  int words = -1;        // the file in memory that takes the command's output
  bool created = false;  // this job made the file of a file destination
  std::string buffer;
};
Output out;

std::string ErrorText(int err) {
  return std::strerror(err);
}

// The port number of LPT1 to LPT3, 0 for a file name.
int PortOf(std::string_view name) {
  if (name.size() != 4 || text::Upper(name.substr(0, 3)) != "LPT") return 0;
  const char digit = name[3];
  return digit >= '1' && digit <= '3' ? digit - '0' : 0;
}

std::string PortVariable(int port) {
  return "FXWL_LPT" + std::to_string(port);
}

bool IsCommand(std::string_view target) {
  return !target.empty() && target.front() == '|';
}

std::string CommandOf(std::string_view target) {
  return text::Trim(target.substr(1));
}

// The first words a command wrote, on one line.
std::string WordsOfCommand() {
  if (out.words < 0) return "";
  std::string said(kWordsShown, '\0');
  const ssize_t n = pread(out.words, said.data(), said.size(), 0);
  said.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  for (char& c : said) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  return text::Trim(text::MakeValidUtf8(said));
}

// Waits for the print command; its failure as the user reads it, or "" when
// it ended with status 0.
std::string WaitForCommand() {
  int status = 0;
  pid_t done;
  do {
    done = waitpid(out.command, &status, 0);
  } while (done < 0 && errno == EINTR);
  out.command = -1;
  std::string failure;
  if (done < 0) {
    failure = "could not be waited for: " + ErrorText(errno);
  } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    failure = "ended with status " + std::to_string(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    failure = "was ended by signal " + std::to_string(WTERMSIG(status));
  }
  if (!failure.empty()) {
    const std::string said = WordsOfCommand();
    if (!said.empty()) failure += ": " + said;
  }
  if (out.words >= 0) close(out.words);
  out.words = -1;
  return failure;
}

// Closes whatever is open, waiting for a print command to finish. The job's
// own file stays known, so a later line appends to it.
void CloseQuietly() {
  if (out.fd >= 0) close(out.fd);
  out.fd = -1;
  if (out.command > 0) WaitForCommand();
  if (out.words >= 0) close(out.words);
  out.words = -1;
  out.buffer.clear();
}

[[noreturn]] void Fail(const std::string& cause) {
  CloseQuietly();
  throw Error(out.name, cause);
}

std::string Quoted(const std::string& command) {
  return "The print command \"" + command + "\" ";
}

void StartCommand(const std::string& command) {
  if (command.empty()) Fail("no print command follows the \"|\"");
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0)
    Fail(Quoted(command) + "could not be started: " + ErrorText(errno));
  out.words = memfd_create("fixwell-print", MFD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
  const int said = out.words >= 0 ? out.words : open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (said >= 0) {
    posix_spawn_file_actions_adddup2(&actions, said, 1);
    posix_spawn_file_actions_adddup2(&actions, said, 2);
  }
  // The command starts with the signals a shell's commands expect.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP}) sigaddset(&defaults, sig);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::string shell = "sh", dashC = "-c", line = command;
  char* argv[] = {shell.data(), dashC.data(), line.data(), nullptr};
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (said >= 0 && said != out.words) close(said);
  close(pipeFds[0]);
  if (rc != 0) {
    close(pipeFds[1]);
    Fail(Quoted(command) + "could not be started: " + ErrorText(rc));
  }
  out.command = pid;
  out.fd = pipeFds[1];
}

void OpenPort(int port) {
  const std::string target = Target(out.name);
  if (IsCommand(target)) return StartCommand(CommandOf(target));
  // A path the environment names may be a file still to be made; the
  // default devices are never made.
  const bool named = fs::Env(PortVariable(port)).has_value();
  const int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | (named ? O_CREAT : 0);
  out.fd = open(target.c_str(), flags, 0666);
  if (out.fd < 0) {
    std::string cause = target + ": " + ErrorText(errno);
    if (!named) {
      cause += ". " + PortVariable(port) +
               " may name another device, a file or a print command (\"|lp\").";
    }
    Fail(cause);
  }
}

// A typed file name: an existing device or pipe is written as it is; a file
// is made anew, never replaced (the dialog deleted an old one it may write
// over), unless this job made it already.
void OpenFile() {
  struct stat st {};
  const bool exists = stat(out.name.c_str(), &st) == 0;
  int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
  if (exists && !S_ISREG(st.st_mode)) {
    // written as it stands
  } else if (out.created) {
    flags |= O_APPEND;
  } else {
    flags |= O_CREAT | O_EXCL;
  }
  out.fd = open(out.name.c_str(), flags, 0666);
  if (out.fd < 0 && errno == EEXIST) {
    Fail("The file " + out.name +
         " was made by another program after it was chosen; "
         "it was not written over.");
  }
  if (out.fd < 0) Fail(out.name + ": " + ErrorText(errno));
  if (flags & O_CREAT) out.created = true;
}

void Open() {
  if (out.name.empty()) throw Error("NULL FILE", "No print destination has been chosen.");
  if (const int port = PortOf(out.name); port != 0) {
    OpenPort(port);
  } else {
    OpenFile();
  }
}

// Writes the whole block; a pipe whose reader has gone gives EPIPE here, the
// signal it raises taken back.
void WriteAll(std::string_view data) {
  sigset_t pipeOnly, old, pending;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &old);
  sigpending(&pending);
  const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
  int err = 0;
  while (!data.empty()) {
    const ssize_t n = write(out.fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      break;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  if (err == EPIPE && !alreadyPending) {
    const timespec zero{0, 0};
    while (sigtimedwait(&pipeOnly, nullptr, &zero) == SIGPIPE) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (err == 0) return;
  if (out.command > 0) {
    const std::string command = CommandOf(Target(out.name));
    close(out.fd);
    out.fd = -1;
    std::string ended = WaitForCommand();
    if (ended.empty()) ended = "ended with status 0";
    Fail(Quoted(command) + "stopped reading before the end of the document; it " + ended);
  }
  Fail(ErrorText(err));
}

void Flush() {
  if (out.buffer.empty()) return;
  WriteAll(out.buffer);
  out.buffer.clear();
}

void Append(std::string_view text, bool lineEnd) {
  if (out.fd < 0) Open();
  out.buffer.append(text);
  if (lineEnd) out.buffer.append(text::kCrLf);
  if (out.buffer.size() >= kBlock) Flush();
}

}  // namespace

void SetDestination(std::string_view name) {
  Abandon();
  out.name = std::string(name);
  if (PortOf(out.name) != 0) out.name = text::Upper(out.name);
}

std::string FilePath(std::string_view typed) {
  return PortOf(typed) != 0 ? "./" + std::string(typed) : std::string(typed);
}

const std::string& Destination() {
  return out.name;
}

std::string Target(std::string_view name) {
  const int port = PortOf(name);
  if (port == 0) return std::string(name);
  if (std::optional<std::string> named = fs::Env(PortVariable(port))) return *named;
  return "/dev/lp" + std::to_string(port - 1);
}

void PrintLine(std::string_view text) {
  Append(text, true);
}

void Print(std::string_view text) {
  Append(text, false);
}

void NewPage() {
  PrintLine("\f");
}

void EndDocument() {
  if (out.fd < 0) {
    out.created = false;
    return;
  }
  Flush();
  const int fd = out.fd;
  out.fd = -1;
  if (close(fd) != 0 && errno != EINTR) Fail(ErrorText(errno));
  if (out.command > 0) {
    const std::string command = CommandOf(Target(out.name));
    const std::string ended = WaitForCommand();
    if (!ended.empty()) Fail(Quoted(command) + ended);
  }
  CloseQuietly();
  out.created = false;
}

void Abandon() {
  try {
    Flush();
  } catch (const Error&) {
    // abandoned: the failure that led here is the one told
  }
  CloseQuietly();
  out.created = false;
}

bool IsOpen() {
  return out.fd >= 0;
}

bool CanWriteFile(const std::string& path, std::string* cause) {
  const auto failed = [cause](const std::string& why) {
    if (cause) *cause = why;
    return false;
  };
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return failed("It is a folder.");
    if (access(path.c_str(), W_OK) != 0) return failed(ErrorText(errno));
    return true;
  }
  if (errno != ENOENT) return failed(ErrorText(errno));
  const std::size_t slash = path.find_last_of('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  if (stat(folder.c_str(), &st) != 0) return failed(folder + ": " + ErrorText(errno));
  if (!S_ISDIR(st.st_mode)) return failed(folder + " is not a folder.");
  if (access(folder.c_str(), W_OK | X_OK) != 0) return failed(folder + ": " + ErrorText(errno));
  return true;
}

void Reset() {
  Abandon();
  out.name.clear();
}

}  // namespace printout
