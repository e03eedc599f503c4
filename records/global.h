// The program's shared values: who is signed on, which project is current,
// the command under way. Set by the start-up and the project change; read by
// every module. The windows are declared by their own modules.
#pragma once

#include <cstdint>
#include <string>

// The signed-on user's row of the User table (its password hash is read only
// to sign on and is not kept).
struct UserRow {
  std::string Name;  // blank-padded to 25 characters, as stored
  std::int16_t Standard = 0;
  std::int16_t AssignPR = 0;
  std::int16_t CLOSEPR = 0;
  std::int16_t Setup = 0;
};

// The current project's row of the Workflow table.
struct WorkflowRow {
  std::int16_t AllowWork = 0;
  std::int16_t WhenToClose = 0;
  std::int16_t placeholder1 = 0;
  std::int16_t placeholder2 = 0;
  std::int16_t placeholder3 = 0;
  std::int16_t placeholder4 = 0;
  std::int16_t placeholder5 = 0;
};

// WhenToClose values: the state at which a report is offered for closing.
inline constexpr std::int16_t kCloseWhenResolved = 4;
inline constexpr std::int16_t kCloseWhenVerified = 6;
inline constexpr std::int16_t kCloseSeparately = 8;

extern std::string HomeDir;      // FXWL_HOME, leading blanks and one trailing "/" removed
extern std::string SetupDbPath;  // HomeDir + "/FXWL.MDB"
extern std::string CurrentUser;
extern UserRow UserRecord;
extern std::string CurrentProject;
extern std::string ProjectDbPath;  // HomeDir + "/" + project + "/" + project + ".MDB"
extern WorkflowRow WorkflowOptions;
extern int CurrentAction;  // 0 viewing, 1..8 the state a command gives, 9 modify
extern bool SelectingAtStartup;

// The database of a project under the current HomeDir.
std::string ProjectDbPathOf(const std::string& project);
// The directory of a project under the current HomeDir.
std::string ProjectDirOf(const std::string& project);

// Puts every shared value back to its state at program start.
void ResetGlobals();
