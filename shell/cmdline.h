// The command line: fixwell [global options] SUBCOMMAND ..., the screens'
// rules from a shell. Without a subcommand the program starts its screens.
#pragma once

namespace cmdline {

// Whether the arguments ask for the command line rather than the screens.
bool Wanted(int argc, char** argv);
// Runs it; the exit status (records/scripting.h).
int Run(int argc, char** argv);

}  // namespace cmdline
