// The project dialog frmSelProj: the list of projects and the chosen name.
#pragma once

#include <string>

#include "platform/forms.h"

struct SelProjForm : ui::Form {
  using Kind = ui::Kind;
  SelProjForm();

  // At start-up a project must be chosen and the note about FXWL_PROJECT is
  // shown; from the Projects menu the dialog is cut above the note and Esc
  // closes it without a change.
  enum class Purpose { StartUp, Change };
  // Shows the dialog with the current project filled in; returns the project
  // OK chose, as the list spells it, or "" when Esc closed it.
  std::string Show(Purpose purpose, const std::string& current);

  // clang-format off
  //                          name           kind           row col h  w   tab caption
  ui::Control& lstProjects = Add({"lstProjects", Kind::ListBox, 3,  5,  9, 12, 0,  ""});
  ui::Control& cmdProjOK   = Add({"cmdProjOK",   Kind::Button,  9,  22, 3, 12, 1,  "&OK"});
  ui::Control& Label1      = Add({"Label1",      Kind::Label,   1,  5,  1, 12, 2,  "Project Name"});
  ui::Control& txtProject  = Add({"txtProject",  Kind::TextBox, 1,  18, 1, 8,  3,  ""});
  ui::Control& Label2      = Add({"Label2",      Kind::Label,   13, 1,  2, 38, 4,
                                  "Note: To select project automatically set environment variable FXWL_PROJECT."});
  // clang-format on

  Purpose purpose = Purpose::StartUp;
  std::string current;  // the project filled in when the list gets the focus
  std::string chosen;   // the project OK accepted
};

extern SelProjForm frmSelProj;

// The listed project equal to a name (collating comparison), or "" when none.
std::string ListedProject(const std::string& name);
// A listed name becomes a path only when it is a plain directory name, as a
// typed one must be: a row of the Project table that is not is refused with
// the message a typed name gets, and false.
bool CanOpenProject(const std::string& listed);

// Loads the current project's setup and opens its problem list, as after a
// project change.
void LoadProject();

// Builds the dialog anew, as at program start.
void ResetSelProj();
