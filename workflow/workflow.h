// The workflow options dialog frmWorkFlow of the Setup menu: whether work may
// start on a report before it is assigned, and when reports close.
#pragma once

#include "platform/forms.h"

struct WorkFlowForm : ui::Form {
  using Kind = ui::Kind;
  WorkFlowForm();

  // Sets the controls from WorkflowOptions and shows the dialog until OK has
  // saved the options or Cancel closed it.
  void Show();

  // clang-format off
  //                                 name                kind            row col h  w   tab caption
  ui::Control& chkAllowWork     = Add({"chkAllowWork",     Kind::CheckBox, 3,  5,  1, 39, 0, "Allow work on PRs before assignment"});
  ui::Control& optCloseResolved = Add({"optCloseResolved", Kind::Option,   5,  5,  1, 50, 4, "Automatically close PRs when they are resolved"});
  ui::Control& optCloseVerified = Add({"optCloseVerified", Kind::Option,   6,  5,  1, 51, 5, "Automatically close PRs when they are verified"});
  ui::Control& optRequireVC     = Add({"optRequireVC",     Kind::Option,   7,  5,  1, 52, 3, "Require PRs to be resolved, verified and closed"});
  ui::Control& Label1           = Add({"Label1",           Kind::Label,    8,  9,  1, 18, 6, "in separate steps"});
  ui::Control& cmdOk            = Add({"cmdOk",            Kind::Button,   11, 14, 3, 12, 1, "&Ok"});
  ui::Control& cmdCancel        = Add({"cmdCancel",        Kind::Button,   11, 34, 3, 12, 2, "&Cancel"});
  // clang-format on
};

extern WorkFlowForm frmWorkFlow;

// The Workflow entry of the Setup menu.
void ShowSetupWorkflow();

// Builds the dialog anew, as at program start.
void ResetWorkFlow();
