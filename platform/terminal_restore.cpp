// Restoring the terminal from handlers; see terminal_restore.h.
//
// Invariants:
//   1. Everything a handler reads is set up before the handler is installed
//      and not changed while it is.
//   2. RestoreNow writes the leave sequence and sets the shell's modes once
//      per Arm (armed is cleared first), so a fatal signal that arrives while
//      the driver closes does not restore twice.
//   3. Fatal signals end the process with their default action after the
//      restore, so the exit status and core dump are what they would be.
#include "platform/terminal_restore.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <termios.h>
#include <unistd.h>

#include "platform/files.h"

namespace ui::term {
namespace {

// Signals that end the process (SIGINT cannot come from the keyboard in raw
// mode, but may be sent), then the two of job control, then the hang-up.
constexpr std::array kFatalSignals{SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,
                                   SIGABRT, SIGTERM, SIGQUIT, SIGINT};
constexpr std::array kAllSignals{SIGSEGV, SIGBUS, SIGFPE,  SIGILL,  SIGABRT, SIGTERM,
                                 SIGQUIT, SIGINT, SIGTSTP, SIGCONT, SIGHUP};

constexpr std::size_t kMaxSequence = 1024;

struct Saved {
  int inFd = 0, outFd = 1;
  termios shell{}, program{};
  bool haveShell = false;
  char leave[kMaxSequence] = {};
  std::size_t leaveLength = 0;
  char enter[kMaxSequence] = {};
  std::size_t enterLength = 0;
  std::array<struct sigaction, kAllSignals.size()> previous{};
  std::terminate_handler previousTerminate = nullptr;
};

Saved saved;
volatile std::sig_atomic_t armed = 0;
volatile std::sig_atomic_t hungUp = 0;
volatile std::sig_atomic_t redraw = 0;
std::atomic<bool> exitHookInstalled{false};

// Room for the handlers of a process whose stack has overflowed.
alignas(16) char alternateStack[64 * 1024];

void WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

void Copy(const std::string& from, char* to, std::size_t& length) {
  length = std::min(from.size(), kMaxSequence);
  std::memcpy(to, from.data(), length);
}

void SetAction(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

void OnFatal(int signal) {
  const int savedErrno = errno;
  RestoreNow();
  fs::RemoveSignalFilesNow();
  SetAction(signal, SIG_DFL, 0);
  // Blocked while this handler runs, so it ends the process on return; a
  // fault raises itself again when its instruction is retried.
  std::raise(signal);
  errno = savedErrno;
}

void OnStop(int) {
  const int savedErrno = errno;
  if (armed) {
    WriteAll(saved.outFd, saved.leave, saved.leaveLength);
    if (saved.haveShell) tcsetattr(saved.inFd, TCSANOW, &saved.shell);
  }
  SetAction(SIGTSTP, SIG_DFL, 0);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  std::raise(SIGTSTP);  // stops here until continued; OnContinue takes over the terminal
  SetAction(SIGTSTP, OnStop, 0);
  errno = savedErrno;
}

// Continued, after our own stop or someone else's SIGSTOP: the terminal's
// modes and screen are whatever the shell left.
void OnContinue(int) {
  const int savedErrno = errno;
  if (armed) {
    tcsetattr(saved.inFd, TCSANOW, &saved.program);
    WriteAll(saved.outFd, saved.enter, saved.enterLength);
    redraw = 1;
  }
  errno = savedErrno;
}

void OnHangUp(int) {
  hungUp = 1;
}

void OnExit() {
  RestoreNow();
}

[[noreturn]] void OnTerminate() {
  RestoreNow();
  if (saved.previousTerminate) saved.previousTerminate();
  std::abort();
}

}  // namespace

void Prepare(int inFd) {
  saved.inFd = inFd;
  saved.haveShell = tcgetattr(inFd, &saved.shell) == 0;
  for (std::size_t i = 0; i < kAllSignals.size(); ++i) {
    sigaction(kAllSignals[i], nullptr, &saved.previous[i]);
  }
}

void Arm(int outFd, std::string leave, std::string enter) {
  saved.outFd = outFd;
  if (tcgetattr(saved.inFd, &saved.program) != 0) saved.program = saved.shell;
  Copy(leave, saved.leave, saved.leaveLength);
  Copy(enter, saved.enter, saved.enterLength);
  hungUp = 0;
  redraw = 0;

  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    stack_t ours{};
    ours.ss_sp = alternateStack;
    ours.ss_size = sizeof alternateStack;
    sigaltstack(&ours, nullptr);
  }
  armed = 1;
  for (const int signal : kFatalSignals) SetAction(signal, OnFatal, SA_ONSTACK);
  // Without SA_RESTART, so that a read blocked when they come returns: to
  // draw the screen again after a stop, to end input after a hang-up.
  SetAction(SIGTSTP, OnStop, 0);
  SetAction(SIGCONT, OnContinue, 0);
  SetAction(SIGHUP, OnHangUp, 0);
  saved.previousTerminate = std::set_terminate(OnTerminate);
  if (!exitHookInstalled.exchange(true)) std::atexit(OnExit);
}

void RestoreNow() {
  if (!armed) return;
  armed = 0;
  WriteAll(saved.outFd, saved.leave, saved.leaveLength);
  if (saved.haveShell) tcsetattr(saved.inFd, TCSANOW, &saved.shell);
}

void Disarm() {
  armed = 0;
  for (std::size_t i = 0; i < kAllSignals.size(); ++i) {
    sigaction(kAllSignals[i], &saved.previous[i], nullptr);
  }
  std::set_terminate(saved.previousTerminate);
}

bool HungUp() {
  return hungUp != 0;
}

bool TakeRedraw() {
  if (!redraw) return false;
  redraw = 0;
  return true;
}

}  // namespace ui::term
