// The start-up, in this order: list mode and the main window; enough free
// memory; FXWL_HOME and the setup database; the user (FXWL_USER, the only
// user, or the user dialog) and the user's password; the Setup menu by
// privilege; the project (FXWL_PROJECT, the only project, or the project
// dialog); the project's value lists and workflow options; the problem list.
// Nothing here writes to a database.
#include "shell/startup.h"

#include <optional>

#include "list/pr_list.h"
#include "list/problist.h"
#include "platform/files.h"
#include "platform/password.h"
#include "platform/text.h"
#include "records/global.h"
#include "records/util.h"
#include "setup/addproj.h"
#include "setup/config.h"
#include "shell/mainmenu.h"
#include "shell/sel_proj.h"
#include "shell/sel_user.h"
#include "shell/statbar.h"

namespace {

// The preselections of the environment, leading blanks removed.
std::string EnvUser;
std::string EnvProject;

constexpr int kSignOnTries = 3;

std::string EnvValue(const char* name) {
  return fs::Env(name).value_or("");
}

[[noreturn]] void Fatal(const std::string& message) {
  ui::MsgBox(message, ui::Buttons::Ok, "FATAL ERROR");
  ui::EndProgram(1);
}

}  // namespace

std::string HomeDirFrom(const std::string& value) {
  std::string home = text::TrimLeft(value);
  if (!home.empty() && home.back() == '/') home.pop_back();
  return home;
}

void CheckFreeMemory() {
  const std::int64_t available = fs::AvailableMemory();
  if (available >= kMemoryNeeded) return;
  ui::MsgBox("You don't have enough free conventional memory\r\nto run Fixwell.  You need " +
             std::to_string(kMemoryNeeded - available) + " more bytes.");
  ui::EndProgram(1);
}

void CheckEnvironment() {
  const std::string home = EnvValue("FXWL_HOME");
  if (home.empty()) {
    Fatal(
        "The FXWL_HOME environment variable is not set.\r\n"
        "See installation instructions for help.");
  }
  HomeDir = HomeDirFrom(home);
  SetupDbPath = HomeDir + "/FXWL.MDB";
  if (!fs::FileExists(SetupDbPath)) {
    Fatal("File " + text::MakeValidUtf8(SetupDbPath) +
          " does not exist.\r\nSee setup instructions for help.");
  }
  EnvUser = text::TrimLeft(EnvValue("FXWL_USER"));
  EnvProject = text::TrimLeft(EnvValue("FXWL_PROJECT"));
}

void SelectUser() {
  ReadUsers();
  CurrentUser = EnvUser;
  if (!CurrentUser.empty()) {
    SelectListItem(frmSelUser.lstUsers, CurrentUser);
    if (frmSelUser.lstUsers.ListIndex() < 0) {
      ui::MsgBox(text::MakeValidUtf8(CurrentUser) + " is not a valid user name.");
      CurrentUser.clear();
    }
  }
  if (frmSelUser.lstUsers.ListCount() == 1) {
    frmSelUser.lstUsers.SetListIndex(0);
    CurrentUser = frmSelUser.lstUsers.List(0);
  } else if (CurrentUser.empty()) {
    ui::Show(frmSelUser, true);
  }
}

// Asks the chosen user's password and compares it with the stored hash; three
// wrong answers, or a user without a password, end the program.
void SignOn() {
  std::string hash;
  if (!ReadUserRow(CurrentUser, UserRecord, hash)) {
    ui::MsgBox(text::MakeValidUtf8(text::Trim(CurrentUser)) + " is not a valid user name.");
    ui::EndProgram(1);
  }
  const std::string name = text::MakeValidUtf8(text::TrimRight(UserRecord.Name));
  if (hash.empty()) {
    ui::MsgBox("User " + name + " has no password yet.\r\n" +
               "Ask a user with Setup privilege to set one.");
    ui::EndProgram(1);
  }
  for (int attempt = 1; attempt <= kSignOnTries; ++attempt) {
    std::optional<std::string> secret =
        ui::InputBox("Password of " + name + ":", "Sign On", "", true);
    if (!secret) ui::EndProgram(1);
    const bool valid = password::Verify(hash, *secret);
    password::Wipe(*secret);
    if (valid) return;
    if (attempt < kSignOnTries) {
      ui::MsgBox("The password is not correct.");
    } else {
      ui::MsgBox("The password is not correct.\r\nSign-on has failed three times.");
    }
  }
  ui::EndProgram(1);
}

void SelectProject() {
  ReadProjects();
  CurrentProject.clear();
  const std::string wanted = text::Upper(EnvProject);
  if (!wanted.empty()) {
    CurrentProject = ListedProject(wanted);
    SelectListItem(frmSelProj.lstProjects, CurrentProject.empty() ? wanted : CurrentProject);
    if (CurrentProject.empty()) {
      ui::MsgBox(text::MakeValidUtf8(wanted) + " is not a valid project name.");
    }
  }
  if (frmSelProj.lstProjects.ListCount() == 0) {
    while (CurrentProject.empty()) {
      if (ui::MsgBox("There are no projects defined.\r\nCreate a project?",
                     ui::Buttons::OkCancel) != ui::Answer::Ok) {
        ui::EndProgram(0);
      }
      ShowSetupProjects();
    }
  } else if (frmSelProj.lstProjects.ListCount() == 1) {
    CurrentProject = frmSelProj.lstProjects.List(0);
  } else if (CurrentProject.empty()) {
    SelectingAtStartup = true;
    ui::Show(frmSelProj, true);
    SelectingAtStartup = false;
  }
  ProjectDbPath = ProjectDbPathOf(CurrentProject);
}

void StartUp() {
  EnterListMode();
  OnViewRequested = ShowReport;
  ui::SetMainWindow(frmMainMenu);
  ui::Show(frmMainMenu);
  CheckFreeMemory();
  ShowStatus("Loading");
  CheckEnvironment();
  SelectUser();
  SignOn();
  if (UserRecord.Setup == 0) frmMainMenu.menuSetup.enabled = false;
  SelectProject();
  ReadPriorities();
  ReadProblemTypes();
  ReadDetectMethods();
  ReadWorkflowOptions();
  OpenProblemList();
  ShowStatus("");
}
