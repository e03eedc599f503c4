// The project setup dialog and the making of a new project. Until the dialog
// exists, projects are added with the setup tool, and the dialog says so.
#include "setup/addproj.h"

#include "platform/files.h"
#include "platform/forms.h"
#include "platform/tablestore.h"
#include "records/fxwl.h"
#include "records/global.h"
#include "records/util.h"
#include "setup/config.h"

void ShowSetupProjects() {
  ui::MsgBox(
      "Projects are added with the setup tool:\r\n"
      "fixwell-setup --home DIR --project NAME");
}

bool CreateProject() {
  const std::string dir = ProjectDirOf(CurrentProject);
  std::string error;
  if (!fs::MakeDir(dir, &error)) {
    ShowFileError("Cannot create the project directory ", dir, error);
    return false;
  }
  try {
    store::Table::Open(ProjectDbPath, PrDataTable(), store::Access::ReadWrite);
  } catch (const store::Error& e) {
    fs::DeleteFile(ProjectDbPath);
    ShowFileError("Cannot create the project database ", ProjectDbPath, e.description);
    return false;
  }
  // The writers show their own failures; the database is then incomplete and
  // is removed so a later attempt starts afresh.
  SetDefaultSetup();
  if (!WritePriorities() || !WriteProblemTypes() || !WriteDetectMethods() ||
      !WriteWorkflowOptions()) {
    fs::DeleteFile(ProjectDbPath);
    return false;
  }
  return true;
}
