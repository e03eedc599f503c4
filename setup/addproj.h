// The project setup dialog frmAddProj, and the making of a new project, which
// the setup tools share with it.
#pragma once

#include <string>
#include <vector>

#include "platform/forms.h"

struct AddProjForm : ui::Form {
  using Kind = ui::Kind;
  AddProjForm();

  // clang-format off
  //                           name           kind           row col h  w   tab caption
  ui::Control& Label2      = Add({"Label2",      Kind::Label,   4,  18, 1, 12, 0, "Project &Name"});
  ui::Control& txtProject  = Add({"txtProject",  Kind::TextBox, 4,  31, 1, 8,  1, ""});
  ui::Control& cmdAdd      = Add({"cmdAdd",      Kind::Button,  7,  18, 3, 12, 2, "&Add"});
  ui::Control& cmdDelete   = Add({"cmdDelete",   Kind::Button,  7,  32, 3, 12, 3, "&Delete"});
  ui::Control& cmdClose    = Add({"cmdClose",    Kind::Button,  7,  46, 3, 12, 4, "&Close"});
  ui::Control& lstProjects = Add({"lstProjects", Kind::ListBox, 3,  3,  8, 12, 5, ""});
  ui::Control& Label1      = Add({"Label1",      Kind::Label,   1,  4,  2, 10, 6, "Existing Projects"});
  ui::Control& Label3      = Add({"Label3",      Kind::Label,   12, 3,  4, 55, 7,
                                  "NOTE: Deleting a project only removes the project name from the list "
                                  "-- it does not delete any files. You must delete them manually. If you "
                                  "do not delete them, you may add the project back later."});
  // clang-format on

  // The program's project list (frmSelProj.lstProjects, sorted), handed in
  // by the shell that owns it; ADD and DELETE change it with the dialog's own.
  ui::Control* shared = nullptr;
  // The names this opening added (or restored) and deleted, which Close
  // applies to the Project table as it stands then.
  std::vector<std::string> added, deleted;
};

extern AddProjForm frmAddProj;

// Shows the projects dialog modally with a copy of the program's project
// list, from the Setup menu or from the start-up while no project exists. A
// project it adds or restores becomes the current one; Close writes its
// changes to the Project table, keeping what other workstations changed there
// meanwhile, and opens the current project's problem list.
void ShowSetupProjects(ui::Control& projects);

// Makes the current project (CurrentProject, a plain directory name): its
// directory, its database with an empty PR_Data and the four indexes, and the
// setup tables with the values of a new project, which become the in-memory
// lists. A directory that exists already is not used. false after the one
// failure has been shown; whatever was made by then is removed again.
bool CreateProject();
// Takes away the project CreateProject has just made for the current project
// (its database, and its directory when nothing else is in it), when what
// should follow the creation failed.
void RemoveMadeProject();

// Builds the dialog anew, as at program start.
void ResetAddProj();
