// The program's shared values and the paths derived from them.
#include "records/global.h"

std::string HomeDir;
std::string SetupDbPath;
std::string CurrentUser;
UserRow UserRecord;
std::string CurrentProject;
std::string ProjectDbPath;
WorkflowRow WorkflowOptions;
int CurrentAction = 0;
bool SelectingAtStartup = false;

// HomeDir may be empty (FXWL_HOME of blanks only): paths then start at "/".
std::string ProjectDirOf(const std::string& project) {
  return HomeDir + "/" + project;
}

std::string ProjectDbPathOf(const std::string& project) {
  return ProjectDirOf(project) + "/" + project + ".MDB";
}

void ResetGlobals() {
  HomeDir.clear();
  SetupDbPath.clear();
  CurrentUser.clear();
  UserRecord = UserRow{};
  CurrentProject.clear();
  ProjectDbPath.clear();
  WorkflowOptions = WorkflowRow{};
  CurrentAction = 0;
  SelectingAtStartup = false;
}
