// The start-up: from the first instruction to the problem list of one
// project, with the user signed on.
#pragma once

#include <cstdint>
#include <string>

// Runs the start-up in its order; returns with the main window in list mode.
// Ends the program (ui::ProgramEnd) on a fatal condition.
void StartUp();

// The steps, in the order StartUp runs them.
void CheckFreeMemory();
void CheckEnvironment();
void SelectUser();
void SignOn();
void SelectProject();

// HomeDir from the value of FXWL_HOME: leading blanks and one trailing "/"
// removed, the case kept (file names are case-sensitive here).
std::string HomeDirFrom(const std::string& value);

inline constexpr std::int64_t kMemoryNeeded = 55000;
