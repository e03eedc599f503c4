// The terminal driver: shows the window system's 80x25 screen in a real
// terminal with ncursesw and turns its keys, mouse, pastes and resizes into
// events. The terminal is restored on every way out: normal exit, a fatal
// signal, a crash.
#pragma once

#include <memory>
#include <string>

#include "platform/driver.h"

namespace ui {

// True when standard input and output are a terminal the program can use.
bool HaveTerminal();

// Takes over the terminal; nullptr with a message in error when it cannot.
std::unique_ptr<Driver> OpenTerminal(std::string& error);

}  // namespace ui
