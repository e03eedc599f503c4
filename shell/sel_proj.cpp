// The project dialog frmSelProj. The start-up shows it when neither
// FXWL_PROJECT nor a single project decides; the Projects menu shows it cut to
// 15 rows to change the current project. OK chooses a listed project.
#include "shell/sel_proj.h"

#include "list/pr_list.h"
#include "platform/text.h"
#include "records/constant.h"
#include "records/global.h"
#include "records/util.h"
#include "setup/config.h"

SelProjForm frmSelProj;

namespace {

constexpr int kStartUpHeight = 18;
constexpr int kChangeHeight = 15;  // cuts off the note meant for the start-up

void lstProjects_GotFocus() {
  if (!frmSelProj.current.empty()) {
    frmSelProj.txtProject.SetText(frmSelProj.current);
    SelectListItem(frmSelProj.lstProjects, frmSelProj.current);
  } else if (frmSelProj.lstProjects.ListCount() > 0) {
    frmSelProj.lstProjects.SetListIndex(0);
    frmSelProj.txtProject.SetText(frmSelProj.lstProjects.List(0));
  }
}

void CopySelectedProject() {
  const int i = frmSelProj.lstProjects.ListIndex();
  if (i >= 0) frmSelProj.txtProject.SetText(frmSelProj.lstProjects.List(i));
}

// The project is chosen only as the list spells it: a typed name never turns
// into a path on its own.
void cmdProjOK_Click() {
  const std::string project = ListedProject(frmSelProj.txtProject.Text());
  if (project.empty()) {
    ui::MsgBox(text::Shown(text::Upper(text::Trim(frmSelProj.txtProject.Text()))) +
               " is not a valid project name.");
  }
  if (project.empty() || !CanOpenProject(project)) {
    frmSelProj.txtProject.SetFocus();
    return;
  }
  frmSelProj.chosen = project;
  frmSelProj.current = project;
  frmSelProj.lstProjects.SetFocus();
  ui::Hide(frmSelProj);
}

void Form_KeyUp(int keyCode, int /*shiftState*/) {
  if (keyCode == ui::key::Esc && frmSelProj.purpose == SelProjForm::Purpose::Change) {
    ui::Hide(frmSelProj);
  }
}

void lstProjects_DblClick() {
  CopySelectedProject();
  cmdProjOK_Click();
}

}  // namespace

SelProjForm::SelProjForm() : ui::Form("frmSelProj", "Select Project", 3, 18, kStartUpHeight, 42) {
  lstProjects.sorted = true;
  txtProject.maxLength = kProjectNameWidth;
  cmdProjOK.defaultButton = true;
  lstProjects.onGotFocus = lstProjects_GotFocus;
  lstProjects.onClick = CopySelectedProject;
  lstProjects.onKeyUp = [](int, int) { CopySelectedProject(); };
  lstProjects.onDblClick = lstProjects_DblClick;
  cmdProjOK.onClick = cmdProjOK_Click;
  keyPreview = true;
  onKeyUp = Form_KeyUp;
}

std::string SelProjForm::Show(Purpose shownFor, const std::string& currentProject) {
  purpose = shownFor;
  current = currentProject;
  chosen.clear();
  height = purpose == Purpose::Change ? kChangeHeight : kStartUpHeight;
  ui::Show(*this, true);
  return chosen;
}

std::string ListedProject(const std::string& name) {
  const int i = FindListItem(frmSelProj.lstProjects, text::Trim(name));
  return i < 0 || text::Trim(name).empty() ? "" : frmSelProj.lstProjects.List(i);
}

bool CanOpenProject(const std::string& listed) {
  if (IsValidProjectName(listed)) return true;
  ui::MsgBox(text::Shown(listed) + " is not a valid project name.");
  return false;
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

void ResetSelProj() {
  ui::Renew(frmSelProj);
}
