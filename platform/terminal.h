// The terminal driver: shows the window system's 80x25 screen in a real
// terminal with ncursesw and turns its keys, mouse, pastes and resizes into
// events. The terminal is restored on every way out: normal exit, a fatal
// signal, a crash.
//
// What the user sees of it: the screen is centred in a larger terminal; a
// smaller one shows a notice with both sizes and the program waits, taking no
// input but resizes, until the terminal is big enough. While the program is
// busy the caret is hidden (a terminal has no hourglass pointer). A hang-up
// or the end of input is Event::Type::Quit; SIGTSTP leaves the terminal to the
// shell and the screen is drawn again on SIGCONT.
#pragma once

#include <memory>
#include <string>

#include "platform/driver.h"

namespace ui {

// True when standard input and output are a terminal the program can use.
bool HaveTerminal();

// Takes over the terminal; nullptr with a message in error when it cannot.
// One driver at a time.
std::unique_ptr<Driver> OpenTerminal(std::string& error);

}  // namespace ui
