// The program's shared values: who is signed on, which project is current,
// the command under way. Set by the start-up and the project change through
// the setters below, which keep each derived path with its value; read by
// every module. The windows are declared by their own modules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/constant.h"

// A row of the User table. The signed-on user's row is kept in UserRecord
// without its password hash, which is read only to sign on.
struct UserRow {
  std::string Name;  // blank-padded to 25 characters, as stored
  std::int16_t Standard = 0;
  std::int16_t AssignPR = 0;
  std::int16_t CLOSEPR = 0;
  std::int16_t Setup = 0;
  std::string PwHash;  // the salted hash of the user's password
};

// The current project's row of the Workflow table.
struct WorkflowRow {
  std::int16_t AllowWork = 0;
  std::int16_t WhenToClose = 0;  // kCloseWhenResolved, kCloseWhenVerified or kCloseSeparately
  std::int16_t placeholder1 = 0;
  std::int16_t placeholder2 = 0;
  std::int16_t placeholder3 = 0;
  std::int16_t placeholder4 = 0;
  std::int16_t placeholder5 = 0;
};

extern std::string HomeDir;      // FXWL_HOME, leading blanks and one trailing "/" removed
extern std::string SetupDbPath;  // HomeDir + "/FXWL.MDB"
extern std::string CurrentUser;
extern UserRow UserRecord;
extern std::string CurrentProject;
extern std::string ProjectDbPath;  // HomeDir + "/" + project + "/" + project + ".MDB"
extern WorkflowRow WorkflowOptions;
extern Action CurrentAction;

// HomeDir from a value of FXWL_HOME (or a tool's --home): leading blanks and
// one trailing "/" removed, the case kept (file names are case-sensitive
// here); SetupDbPath follows.
void SetHome(std::string_view value);
std::string HomeDirFrom(std::string_view value);
// Makes a project current; ProjectDbPath follows.
void SetCurrentProject(const std::string& project);

// The database of a project under the current HomeDir.
std::string ProjectDbPathOf(const std::string& project);
// The directory of a project under the current HomeDir.
std::string ProjectDirOf(const std::string& project);

// The status bar's line: long operations say what they are doing ("Loading",
// "Saving data") and clear it with an empty text. The status bar of the main
// window hands in the routine that shows it; until then nothing is shown, as
// in the tools.
void ShowStatus(std::string_view message);
void SetStatusLine(void (*show)(std::string_view message));

// Puts every shared value back to its state at program start.
void ResetGlobals();
