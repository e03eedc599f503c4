// The program's shared values and the paths derived from them.
#include "records/global.h"

#include "platform/home.h"
#include "platform/text.h"

// Holds the values the modules share and derives the paths from them when they are set, so SetHome
// has to run before SetCurrentProject: ProjectDbPath keeps the HomeDir of that call.
std::string HomeDir;
std::string SetupDbPath;
std::string CurrentUser;
UserRow UserRecord;
std::string CurrentProject;
std::string ProjectDbPath;
WorkflowRow WorkflowOptions;
Action CurrentAction = Action::Viewing;

namespace {

using StatusRoutine = void (*)(std::string_view);
// Null before any constructor runs, so ShowStatus can be called even during start-up
// initialization.
constinit StatusRoutine StatusLine = nullptr;

}  // namespace

std::string HomeDirFrom(std::string_view value) {
  return home::Use(text::TrimLeft(value));
}

// HomeDir may be empty (FXWL_HOME of blanks only): paths then start at "/".
void SetHome(std::string_view value) {
  HomeDir = HomeDirFrom(value);
  SetupDbPath = HomeDir + "/FXWL.MDB";
}

void SetCurrentProject(const std::string& project) {
  CurrentProject = project;
  // No project gives an empty path; ProjectDbPathOf would turn it into HomeDir + "//.MDB".
  ProjectDbPath = project.empty() ? std::string() : ProjectDbPathOf(project);
}

std::string ProjectDirOf(const std::string& project) {
  return HomeDir + "/" + project;
}

std::string ProjectDbPathOf(const std::string& project) {
  return ProjectDirOf(project) + "/" + project + ".MDB";
}

void ShowStatus(std::string_view message) {
  if (StatusLine != nullptr) StatusLine(message);
}

void SetStatusLine(void (*show)(std::string_view message)) {
  StatusLine = show;
}

// The routine set by SetStatusLine stays in place, so ShowStatus goes on working after a reset.
void ResetGlobals() {
  HomeDir.clear();
  SetupDbPath.clear();
  CurrentUser.clear();
  UserRecord = UserRow{};
  SetCurrentProject("");
  WorkflowOptions = WorkflowRow{};
  CurrentAction = Action::Viewing;
}
