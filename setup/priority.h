// The priorities dialog frmPriority of the Setup menu: the current project's
// up to six priority names, one per numbered field.
#pragma once

#include "platform/forms.h"

struct PriorityForm : ui::Form {
  using Kind = ui::Kind;
  PriorityForm();

  // Fills the fields from the data form's priority list and shows the dialog
  // until OK has saved the list or Cancel closed it.
  void Show();

  // clang-format off
  //                                  name         kind           row col h  w   tab caption
  ui::ControlArray<6> Label1      = AddArray({
      {"Label1",      Kind::Label,   2,  4,  1, 1,  0,  "1"},
      {"Label1",      Kind::Label,   4,  4,  1, 1,  1,  "2"},
      {"Label1",      Kind::Label,   6,  4,  1, 1,  2,  "3"},
      {"Label1",      Kind::Label,   2,  21, 1, 1,  3,  "4"},
      {"Label1",      Kind::Label,   4,  21, 1, 1,  4,  "5"},
      {"Label1",      Kind::Label,   6,  21, 1, 1,  5,  "6"},
  });
  ui::ControlArray<6> txtPriority = AddArray({
      {"txtPriority", Kind::TextBox, 2,  6,  1, 9,  6,  ""},
      {"txtPriority", Kind::TextBox, 4,  6,  1, 9,  7,  ""},
      {"txtPriority", Kind::TextBox, 6,  6,  1, 9,  8,  ""},
      {"txtPriority", Kind::TextBox, 2,  23, 1, 9,  9,  ""},
      {"txtPriority", Kind::TextBox, 4,  23, 1, 9,  10, ""},
      {"txtPriority", Kind::TextBox, 6,  23, 1, 9,  11, ""},
  });
  ui::Control& cmdOK              = Add({"cmdOK",     Kind::Button,  8,  5,  3, 12, 12, "&Ok"});
  ui::Control& cmdCancel          = Add({"cmdCancel", Kind::Button,  8,  21, 3, 12, 13, "&Cancel"});
  // clang-format on
};

extern PriorityForm frmPriority;

// The Priorities entry of the Setup menu.
void ShowSetupPriorities();

// Builds the dialog anew, as at program start.
void ResetPriority();
