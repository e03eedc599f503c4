// Console input for the tools: a password asked with echo off, a line read.
#include "platform/console.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <iterator>

#include "platform/password.h"

namespace console {
namespace {

// The signals that end a tool while it waits at the prompt. Each puts the
// terminal's settings back first: the shell does not, and its user would go on
// typing unseen.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Set before the handlers are installed, and read only by them.
termios savedTerminal{};

extern "C" void RestoreEchoAndEnd(int signal) {
  tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  // The handler was reset to the default on entry, and the signal is held
  // until it returns: raised again, it ends the tool as it would have.
  raise(signal);
}

// Echo off for its lifetime, given back on every way out: return, exception
// or one of the ending signals.
class EchoOff {
 public:
  explicit EchoOff(const termios& saved) {
    savedTerminal = saved;
    struct sigaction restore {};
    restore.sa_handler = RestoreEchoAndEnd;
    restore.sa_flags = SA_RESETHAND;
    sigemptyset(&restore.sa_mask);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      sigaction(kEndingSignals[i], nullptr, &previous_[i]);
      if (previous_[i].sa_handler != SIG_IGN) {  // an ignored signal (nohup) stays ignored
        sigaction(kEndingSignals[i], &restore, nullptr);
      }
    }
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;
  ~EchoOff() {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      sigaction(kEndingSignals[i], &previous_[i], nullptr);
    }
  }

 private:
  struct sigaction previous_[std::size(kEndingSignals)]{};
};

// Reads one line from the terminal past the stream's buffers, into a secret
// that grows only through password::Reserve, so no copy of the typed text is
// left behind.
bool ReadSecretLine(std::string& secret) {
  password::Wipe(secret);
  password::Reserve(secret, 256);
  char c = 0;
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return !secret.empty();  // input ended: a last line without its end counts
    if (c == '\n') break;
    if (secret.size() == secret.capacity()) password::Reserve(secret, 2 * secret.capacity());
    secret.push_back(c);
  }
  if (!secret.empty() && secret.back() == '\r') secret.pop_back();
  return true;
}

}  // namespace

bool IsTerminal() {
  return isatty(STDIN_FILENO) == 1;
}

bool AskSecret(const std::string& prompt, std::string& secret) {
  if (!IsTerminal()) return false;
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return false;
  std::fputs(prompt.c_str(), stderr);
  std::fflush(stderr);
  bool ok = false;
  {
    const EchoOff quiet(saved);
    ok = ReadSecretLine(secret);
  }
  std::fputs("\n", stderr);
  return ok;
}

bool ReadLine(std::string& line) {
  if (!std::getline(std::cin, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace console
