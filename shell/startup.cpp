// The start-up, in this order: list mode and the main window; enough free
// memory; FXWL_HOME and the setup database; the user (FXWL_USER, the only
// user, or the user dialog) and the user's password; the Setup menu by
// privilege (without it only the change of one's own password); the project
// (FXWL_PROJECT, the only project, or the project dialog); the project's
// value lists and workflow options; the problem list.
// Nothing here writes to a database.
#include "shell/startup.h"

#include <future>
#include <optional>
#include <utility>

#include "list/pr_list.h"
#include "list/problist.h"
#include "platform/files.h"
#include "platform/password.h"
#include "platform/text.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "records/util.h"
#include "setup/addproj.h"
#include "setup/config.h"
#include "shell/mainmenu.h"
#include "shell/sel_proj.h"
#include "shell/sel_user.h"

namespace {

constexpr int kSignOnTries = 3;

std::string EnvValue(const char* name) {
  return fs::Env(name).value_or("");
}

// Each fatal message names the section of the user guide that answers it
// (installed as /usr/share/doc/fixwell/guide.md).
[[noreturn]] void Fatal(const std::string& message, const char* guideSection) {
  ui::MsgBox(message + "\r\n(guide: \"" + guideSection + "\")", ui::Buttons::Ok, "FATAL ERROR");
  ui::EndProgram(1);
}

constexpr const char* kWhereHomeIs = "Where Fixwell finds its home";
constexpr const char* kMakingAHome = "Making a home";
constexpr const char* kWontStart = "When Fixwell will not start";

}  // namespace

void CheckFreeMemory() {
  const std::int64_t available = fs::AvailableMemory();
  if (available >= kMemoryNeeded) return;
  ui::MsgBox("You don't have enough free conventional memory\r\nto run Fixwell.  You need " +
             std::to_string(kMemoryNeeded - available) + " more bytes.");
  ui::EndProgram(1);
}

Preselection CheckEnvironment() {
  const std::string home = EnvValue("FXWL_HOME");
  if (home.empty()) {
    Fatal(
        "The FXWL_HOME environment variable is not set.\r\n"
        "See installation instructions for help.",
        kWhereHomeIs);
  }
  SetHome(home);
  std::string cause;
  switch (fs::KindOf(SetupDbPath, &cause)) {
    case fs::PathKind::File:
      break;
    case fs::PathKind::Missing:
      Fatal("File " + text::Shown(SetupDbPath) +
                " does not exist.\r\nSee setup instructions for help.",
            kMakingAHome);
    case fs::PathKind::Folder:
      Fatal("File " + text::Shown(SetupDbPath) + " cannot be used: it is a folder.", kWontStart);
    case fs::PathKind::Other:
      Fatal("File " + text::Shown(SetupDbPath) + " cannot be used: it is no plain file.",
            kWontStart);
    case fs::PathKind::Unreachable:
      Fatal("File " + text::Shown(SetupDbPath) + " cannot be reached.\r\n\r\n" + text::Shown(cause),
            kWontStart);
  }
  return {text::TrimLeft(EnvValue("FXWL_USER")), text::TrimLeft(EnvValue("FXWL_PROJECT"))};
}

void SelectUser(const std::string& preselected) {
  ui::Control& users = frmSelUser.lstUsers;
  ReadUsers(users);
  CurrentUser = preselected;
  if (!CurrentUser.empty()) {
    SelectListItem(users, CurrentUser);
    if (users.ListIndex() < 0) {
      ui::MsgBox(text::Shown(CurrentUser) + " is not a valid user name.");
      CurrentUser.clear();
    }
  }
  if (users.ListCount() == 1) {
    users.SetListIndex(0);
    CurrentUser = users.List(0);
  } else if (CurrentUser.empty()) {
    CurrentUser = frmSelUser.Show();
  }
}

// The project the start-up will open without asking (FXWL_PROJECT naming a
// listed project, or the only one), found without a word; "" when it must be
// asked or told.
std::string ProjectKnownBeforeSignOn(const std::string& preselected) {
  ui::Control& projects = frmSelProj.lstProjects;
  ReadProjects(projects);
  const std::string wanted = text::Upper(preselected);
  const std::string project = !wanted.empty()             ? ListedProject(wanted)
                              : projects.ListCount() == 1 ? projects.List(0)
                                                          : "";
  return IsValidProjectName(project) ? project : "";
}

// Asks the chosen user's password and compares it with the stored hash; three
// wrong answers, a user without a password, or one whose stored hash is
// refused, end the program.
void SignOn(const std::string& preselectedProject) {
  if (!ReadUserRow(CurrentUser, UserRecord)) {
    ui::MsgBox(text::Shown(text::Trim(CurrentUser)) + " is not a valid user name.");
    ui::EndProgram(1);
  }
  const std::string hash = std::move(UserRecord.PwHash);
  UserRecord.PwHash.clear();
  const std::string name = text::Shown(text::TrimRight(UserRecord.Name));
  if (hash.empty()) {
    ui::MsgBox("User " + name + " has no password yet.\r\n" +
               "Ask a user with Setup privilege to set one.");
    ui::EndProgram(1);
  }
  // No password could match a hash outside the policy: asking would only use
  // up the user's tries.
  if (!password::Usable(hash)) {
    ui::MsgBox("The stored password of " + name + " cannot be used.\r\n" +
               "Ask a user with Setup privilege to set it again.");
    ui::EndProgram(1);
  }
  bool prepared = false;
  for (int attempt = 1; attempt <= kSignOnTries; ++attempt) {
    std::optional<std::string> secret =
        ui::InputBox("Password of " + name + ":", "Sign On", "", true);
    if (!secret) ui::EndProgram(1);
    // Wiped on every way out, after the check below has let go of it.
    struct Wiper {
      std::string& secret;
      ~Wiper() { password::Wipe(secret); }
    } wiper{*secret};
    // The check takes a deliberate tenth of a second or more: meanwhile the
    // local copy of a project known already is made, shown to nobody yet.
    std::future<password::Verdict> checking =
        std::async(std::launch::async, [&] { return password::Check(hash, *secret); });
    if (!prepared) {
      prepared = true;
      const std::string project = ProjectKnownBeforeSignOn(preselectedProject);
      if (!project.empty()) PrepareLocalCopy(ProjectDbPathOf(project));
    }
    if (checking.get() == password::Verdict::Match) return;
    if (attempt < kSignOnTries) {
      ui::MsgBox("The password is not correct.");
    } else {
      ui::MsgBox("The password is not correct.\r\nSign-on has failed three times.");
    }
  }
  ui::EndProgram(1);
}

// The project of the environment, when it is listed and may be opened.
std::string PreselectedProject(const std::string& preselected) {
  const std::string wanted = text::Upper(preselected);
  if (wanted.empty()) return "";
  const std::string project = ListedProject(wanted);
  SelectListItem(frmSelProj.lstProjects, project.empty() ? wanted : project);
  if (project.empty()) {
    ui::MsgBox(text::Shown(wanted) + " is not a valid project name.");
    return "";
  }
  return CanOpenProject(project) ? project : "";
}

// While no project exists the user may add one; the Project table is read
// again each time, so a project added meanwhile by the setup tool is found.
void SelectProject(const std::string& preselected) {
  ui::Control& projects = frmSelProj.lstProjects;
  ReadProjects(projects);
  std::string project = PreselectedProject(preselected);
  while (project.empty()) {
    if (projects.ListCount() == 0) {
      if (ui::MsgBox("There are no projects defined.\r\nCreate a project?",
                     ui::Buttons::OkCancel) != ui::Answer::Ok) {
        ui::EndProgram(0);
      }
      ShowSetupProjects(projects);  // makes the project it adds current
      project = CurrentProject;
      if (project.empty()) ReadProjects(projects);
    } else if (projects.ListCount() == 1) {
      project = projects.List(0);
      if (!CanOpenProject(project)) ui::EndProgram(1);
    } else {
      project = frmSelProj.Show(SelProjForm::Purpose::StartUp, "");
    }
  }
  SetCurrentProject(project);
}

void StartUp() {
  EnterListMode();
  OnViewRequested = ShowReport;
  ui::SetMainWindow(frmMainMenu);
  ui::Show(frmMainMenu);
  CheckFreeMemory();
  ShowStatus("Loading");
  const Preselection preselected = CheckEnvironment();
  SelectUser(preselected.user);
  SignOn(preselected.project);
  OfferSetupMenu(UserRecord.Setup != 0);
  SelectProject(preselected.project);
  LoadProject();
}
