// The project dialog frmSelProj: the list of projects and the chosen name.
#pragma once

#include <string>

#include "platform/forms.h"

struct SelProjForm : ui::Form {
  SelProjForm();
  ui::Control& lstProjects;
  ui::Control& cmdProjOK;
  ui::Control& Label1;
  ui::Control& txtProject;
  ui::Control& Label2;
};

extern SelProjForm frmSelProj;

// The listed project equal to a name (collating comparison), or "" when none.
std::string ListedProject(const std::string& name);

// Loads the current project's setup and opens its problem list, as after a
// project change.
void LoadProject();
