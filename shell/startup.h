// The start-up: from the first instruction to the problem list of one
// project, with the user signed on.
#pragma once

#include <cstdint>
#include <string>

// Runs the start-up in its order; returns with the main window in list mode.
// Ends the program (ui::ProgramEnd) on a fatal condition.
void StartUp();

// The preselections of the environment, leading blanks removed.
struct Preselection {
  std::string user;     // FXWL_USER
  std::string project;  // FXWL_PROJECT
};

// The steps, in the order StartUp runs them.
void CheckFreeMemory();
Preselection CheckEnvironment();  // sets HomeDir from FXWL_HOME
void SelectUser(const std::string& preselected);
void SignOn(const std::string& preselectedProject);
void SelectProject(const std::string& preselected);

inline constexpr std::int64_t kMemoryNeeded = 55000;
