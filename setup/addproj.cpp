// The project setup dialog frmAddProj. ADD makes a project (or lists again one
// whose database is still on disk, after asking), DELETE only takes a name
// off the list, Close writes the changes to the Project table and opens the
// current project's list. A project it adds or restores becomes current at once.
#include "setup/addproj.h"

#include <filesystem>
#include <system_error>

#include "list/pr_list.h"
#include "platform/files.h"
#include "platform/tablestore.h"
#include "platform/text.h"
#include "records/constant.h"
#include "records/fxwl.h"
#include "records/global.h"
#include "records/pending.h"
#include "records/util.h"
#include "setup/config.h"

AddProjForm frmAddProj;

namespace {

AddProjForm& f = frmAddProj;

constexpr const char* kNotPlainName =
    " is not a valid project name.\r\n"
    "A project name has 1 to 8 letters, digits, _ or -, and does not start with -.";

// Takes away what a failed creation made: the database (and the rollback
// journal a failed write may leave beside it), then the directory, made a
// moment ago, when nothing else is in it. Nothing is said: the failure has
// been told.
void RemoveHalfMadeProject(const std::string& dir) {
  fs::DeleteFile(ProjectDbPath);
  fs::DeleteFile(ProjectDbPath + "-journal");
  std::error_code ignored;
  std::filesystem::remove(dir, ignored);  // only an empty directory goes
}

// Lists a project that is made or restored: in its sorted place in the
// program's list, at the end of the dialog's.
void ListProject(const std::string& name) {
  if (f.shared != nullptr) f.shared->AddItem(name);
  f.lstProjects.AddItem(name, f.lstProjects.ListCount());
  f.txtProject.SetText("");
  std::erase(f.deleted, name);
  f.added.push_back(name);
}

// The Project table as it stands now, with this opening's changes made to
// it: a project another workstation listed meanwhile stays listed.
void WriteProjectChanges(ui::Control& projects) {
  if (f.added.empty() && f.deleted.empty()) return;
  ReadProjects(projects);
  for (const std::string& name : f.deleted) {
    for (int i; (i = FindListItem(projects, name)) >= 0;) projects.RemoveItem(i);
  }
  for (const std::string& name : f.added) {
    if (FindListItem(projects, name) < 0) projects.AddItem(name);
  }
  WriteProjects(projects);
}

// The current project's lists and workflow options: a restored project's own,
// or the previous project's again after a failed ADD, so a project's reports
// are never shown with another project's lists.
void LoadProjectSetup() {
  ReadPriorities();
  ReadProblemTypes();
  ReadDetectMethods();
  ReadWorkflowOptions();
}

// The database of a name not listed is on disk: it is listed again when the
// user says so and it is a database of the store; anything else stays as it
// is. true when the project was restored.
bool OfferRestore(const std::string& name) {
  if (ui::MsgBox(text::Shown(ProjectDbPath) + " already exists.\r\nDo you want to restore it?",
                 ui::Buttons::OkCancel) != ui::Answer::Ok) {
    return false;
  }
  std::string whyNot;
  if (!store::IsDatabase(ProjectDbPath, &whyNot)) {
    ShowFileError("Cannot restore the project database ", ProjectDbPath, whyNot);
    return false;
  }
  ListProject(name);
  LoadProjectSetup();
  return true;
}

// ADD: the name is checked before any path is made of it; a refused or
// failed ADD leaves the current project as it was.
void cmdAdd_Click() {
  const std::string name = text::Upper(text::Trim(f.txtProject.Text()));
  if (name.empty()) {
    ui::MsgBox("No project name specified.", ui::Buttons::Ok, "Error");
    return;
  }
  if (!IsValidProjectName(name)) {
    ui::MsgBox(text::Shown(name) + kNotPlainName, ui::Buttons::Ok, "Error");
    f.txtProject.SetFocus();
    return;
  }
  const std::string previous = CurrentProject;
  SetCurrentProject(name);
  if (FindListItem(f.lstProjects, name) >= 0) {
    ui::MsgBox("Project " + name + " already exists.");
    SetCurrentProject(previous);
  } else if (fs::FileExists(ProjectDbPath)) {
    if (!OfferRestore(name)) SetCurrentProject(previous);
  } else if (CreateProject()) {
    ListProject(name);
  } else {
    // The creation may have put the new project's defaults in the lists.
    SetCurrentProject(previous);
    if (!previous.empty()) LoadProjectSetup();
    return;
  }
  f.txtProject.SetFocus();
}

void cmdDelete_Click() {
  const std::string name = text::Upper(text::Trim(f.txtProject.Text()));
  if (name.empty()) {
    ui::MsgBox("No project name specified.");
    return;
  }
  if (name == text::Upper(CurrentProject)) {
    ui::MsgBox("Can't delete current project.");
    return;
  }
  const int i = FindListItem(f.lstProjects, name);
  if (i < 0) {
    ui::MsgBox(text::Shown(name) + " is not an existing project.");
    f.txtProject.SetFocus();
    return;
  }
  f.lstProjects.RemoveItem(i);
  f.lstProjects.SetListIndex(-1);
  std::erase(f.added, name);
  f.deleted.push_back(name);
  if (f.shared != nullptr) {
    const int j = FindListItem(*f.shared, name);
    if (j >= 0) f.shared->RemoveItem(j);
    f.shared->SetListIndex(-1);
  }
  f.txtProject.SetFocus();
}

// At the start-up no project may be current yet: the start-up then asks
// again, and there is no list to open.
void cmdClose_Click() {
  f.txtProject.SetText("");
  f.txtProject.SetFocus();
  ui::Hide(frmAddProj);
  ShowStatus("Saving setup parameters");
  if (f.shared != nullptr) WriteProjectChanges(*f.shared);
  ShowStatus("");
  if (!CurrentProject.empty()) OpenProblemList();
}

void lstProjects_Click() {
  const int i = f.lstProjects.ListIndex();
  if (i >= 0) f.txtProject.SetText(f.lstProjects.List(i));
}

}  // namespace

AddProjForm::AddProjForm() : ui::Form("frmAddProj", "Setup Projects", 3, 8, 20, 63) {
  cmdAdd.onClick = cmdAdd_Click;
  cmdDelete.onClick = cmdDelete_Click;
  cmdClose.onClick = cmdClose_Click;
  lstProjects.onClick = lstProjects_Click;
  // Typing past the field's eighth character starts over at its front.
  txtProject.onKeyUp = [](int, int) { WrapCaretAndFit(frmAddProj.txtProject); };
}

void ShowSetupProjects(ui::Control& projects) {
  f.shared = &projects;
  f.added.clear();
  f.deleted.clear();
  CopyList(projects, f.lstProjects);
  f.lstProjects.SetListIndex(-1);
  f.txtProject.SetFocus();
  ui::Show(frmAddProj, true);
}

void RemoveMadeProject() {
  RemoveHalfMadeProject(ProjectDirOf(CurrentProject));
}

bool CreateProject() {
  if (!IsValidProjectName(CurrentProject)) {
    ui::MsgBox(text::Shown(CurrentProject) + kNotPlainName, ui::Buttons::Ok, "Error");
    return false;
  }
  const std::string dir = ProjectDirOf(CurrentProject);
  std::string cause;
  const fs::PathKind kind = fs::KindOf(dir, &cause);
  if (kind != fs::PathKind::Missing) {
    // Another project's files may be there: nothing is made over them.
    if (kind == fs::PathKind::File) cause = "A file of that name exists.";
    if (kind == fs::PathKind::Folder) cause = "A folder of that name exists already.";
    if (cause.empty()) cause = "Something of that name exists already.";
    ShowFileError("Cannot create project directory ", dir, cause);
    return false;
  }
  if (!fs::MakeDir(dir, &cause)) {
    ShowFileError("Cannot create project directory ", dir, cause);
    return false;
  }
  bool made = false;
  try {
    // Every table a save writes is made here, by whoever adds the project, so
    // the workstations need no right to make tables (on a server home).
    const auto reports = store::Table::Open(ProjectDbPath, PrDataTable(), store::Access::ReadWrite);
    store::Table::OpenBeside(*reports, PendingTable());
    store::Table::OpenBeside(*reports, ChangesTable());
    made = true;
  } catch (const store::Error& e) {
    ShowFileError("Cannot create project database ", ProjectDbPath, e.description);
  }
  // The writers tell their own failure; the first one stops the rest.
  if (made) {
    SetDefaultSetup();
    made =
        WritePriorities() && WriteProblemTypes() && WriteDetectMethods() && WriteWorkflowOptions();
  }
  if (!made) RemoveHalfMadeProject(dir);
  return made;
}

void ResetAddProj() {
  ui::Renew(frmAddProj);
}
