// The project dialog frmSelProj. The start-up shows it when neither
// FXWL_PROJECT nor a single project decides; the Projects menu shows it cut to
// 15 rows to change the current project. OK makes a listed project current.
#include "shell/sel_proj.h"

#include "list/pr_list.h"
#include "platform/text.h"
#include "records/global.h"
#include "records/util.h"
#include "setup/config.h"
#include "shell/statbar.h"

SelProjForm frmSelProj;

namespace {

void lstProjects_GotFocus() {
  if (!CurrentProject.empty()) {
    frmSelProj.txtProject.SetText(CurrentProject);
    SelectListItem(frmSelProj.lstProjects, CurrentProject);
  } else if (frmSelProj.lstProjects.ListCount() > 0) {
    frmSelProj.lstProjects.SetListIndex(0);
    frmSelProj.txtProject.SetText(frmSelProj.lstProjects.List(0));
  }
}

void CopySelectedProject() {
  const int i = frmSelProj.lstProjects.ListIndex();
  if (i >= 0) frmSelProj.txtProject.SetText(frmSelProj.lstProjects.List(i));
}

// The project becomes current only as the list spells it: a typed name never
// turns into a path on its own.
void cmdProjOK_Click() {
  const std::string project = ListedProject(frmSelProj.txtProject.Text());
  if (project.empty()) {
    ui::MsgBox(text::MakeValidUtf8(text::Upper(text::Trim(frmSelProj.txtProject.Text()))) +
               " is not a valid project name.");
    frmSelProj.txtProject.SetFocus();
    return;
  }
  CurrentProject = project;
  ProjectDbPath = ProjectDbPathOf(CurrentProject);
  frmSelProj.lstProjects.SetFocus();
  ui::Hide(frmSelProj);
  if (SelectingAtStartup) return;
  LoadProject();
}

// Opened from the Projects menu, Esc leaves the current project as it is; at
// start-up a project must be chosen.
void Form_KeyUp(int keyCode, int /*shiftState*/) {
  if (keyCode == ui::key::Esc && !SelectingAtStartup) ui::Hide(frmSelProj);
}

void lstProjects_DblClick() {
  CopySelectedProject();
  cmdProjOK_Click();
}

}  // namespace

std::string ListedProject(const std::string& name) {
  const std::string wanted = text::Trim(name);
  if (wanted.empty()) return "";
  for (int i = 0; i < frmSelProj.lstProjects.ListCount(); ++i) {
    if (text::CollateEqual(frmSelProj.lstProjects.List(i), wanted)) {
      return frmSelProj.lstProjects.List(i);
    }
  }
  return "";
}

void LoadProject() {
  ShowStatus("Loading");
  ReadPriorities();
  ReadProblemTypes();
  ReadDetectMethods();
  ReadWorkflowOptions();
  OpenProblemList();
  ShowStatus("");
}

constexpr const char* kNote =
    "Note: To select project automatically set environment variable FXWL_PROJECT.";

SelProjForm::SelProjForm()
    : ui::Form("frmSelProj", "Select Project", 3, 18, 18, 42,
               {
                   // clang-format off
                   // name         kind               row col h w   tab caption
                   {"lstProjects", ui::Kind::ListBox, 3, 5,  9, 12, 0, ""},
                   {"cmdProjOK",   ui::Kind::Button,  9, 22, 3, 12, 1, "&OK"},
                   {"Label1",      ui::Kind::Label,   1, 5,  1, 12, 2, "Project Name"},
                   {"txtProject",  ui::Kind::TextBox, 1, 18, 1, 8,  3, ""},
                   {"Label2",      ui::Kind::Label,  13, 1,  2, 38, 4, kNote},
                   // clang-format on
               }),
      lstProjects((*this)["lstProjects"]),
      cmdProjOK((*this)["cmdProjOK"]),
      Label1((*this)["Label1"]),
      txtProject((*this)["txtProject"]),
      Label2((*this)["Label2"]) {
  lstProjects.sorted = true;
  txtProject.maxLength = 8;
  cmdProjOK.defaultButton = true;
  lstProjects.onGotFocus = lstProjects_GotFocus;
  lstProjects.onClick = CopySelectedProject;
  lstProjects.onKeyUp = [](int, int) { CopySelectedProject(); };
  lstProjects.onDblClick = lstProjects_DblClick;
  cmdProjOK.onClick = cmdProjOK_Click;
  keyPreview = true;
  onKeyUp = Form_KeyUp;
}
