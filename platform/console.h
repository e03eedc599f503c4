// Plain console input for the command-line tools (not the full-screen program).
#pragma once

#include <string>

namespace console {

// True when standard input is a terminal.
bool IsTerminal();
// Asks for a secret on the terminal with echo off; false when there is no
// terminal or input ends. Echo comes back however the asking ends: the line
// given, an exception, or a signal that ends the tool (interrupt, quit,
// terminate, hang-up). The line is read from the terminal itself, not
// through std::cin, and no copy of it is left but the secret, which the
// caller wipes with password::Wipe.
bool AskSecret(const std::string& prompt, std::string& secret);
// Reads one line of standard input without its line end; false at end of input.
bool ReadLine(std::string& line);

}  // namespace console
