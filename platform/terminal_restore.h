// Putting the terminal back the way the shell had it, on every way out of the
// program: the driver's own close, exit() past it, std::terminate, and the
// signals that end or stop the process. The signal path only writes saved
// bytes and sets saved terminal modes, which is safe inside a handler.
//
// Order of use: Prepare (before curses takes the terminal), Arm (once it is
// set up), then Disarm (after curses has given it back).
#pragma once

#include <string>

namespace ui::term {

// Remembers the terminal modes of input descriptor inFd and the signal
// actions in force, before curses changes either.
void Prepare(int inFd);

// Installs the handlers. leave ends every mode the driver turned on (mouse,
// paste, key reporting, keypad, the alternate screen, a hidden cursor); enter
// turns them on again after the process was stopped and continued. The
// terminal modes in force now are the ones re-entered.
void Arm(int outFd, std::string leave, std::string enter);

// Puts the terminal back now, at most once per Arm. Async-signal-safe.
void RestoreNow();

// Puts the handlers back as Prepare found them.
void Disarm();

// True once the terminal has hung up (SIGHUP): input has ended.
bool HungUp();

// True, once, after the process was continued from a stop: the screen must
// be drawn again whole.
bool TakeRedraw();

}  // namespace ui::term
