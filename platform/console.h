// Plain console input for the command-line tools (not the full-screen program).
#pragma once

#include <string>

namespace console {

// True when standard input is a terminal.
bool IsTerminal();
// Asks for a secret on the terminal with echo off; false when there is no
// terminal or input ends.
bool AskSecret(const std::string& prompt, std::string& secret);
// Reads one line of standard input without its line end; false at end of input.
bool ReadLine(std::string& line);

}  // namespace console
