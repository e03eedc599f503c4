// The list dialog frmType of the Setup menu: the current project's problem
// types or its detection methods, one dialog serving both lists.
#pragma once

#include <string>

#include "platform/forms.h"

struct TypeForm : ui::Form {
  using Kind = ui::Kind;
  TypeForm();

  // clang-format off
  //                          name         kind           row col h   w   tab caption
  ui::Control& txtItem   = Add({"txtItem",   Kind::TextBox, 3,  37, 1,  30, 0,  ""});
  ui::Control& lstItem   = Add({"lstItem",   Kind::ListBox, 1,  2,  16, 33, 1,  ""});
  ui::Control& cmdAdd    = Add({"cmdAdd",    Kind::Button,  5,  38, 3,  12, 2,  "&ADD"});
  ui::Control& cmdDelete = Add({"cmdDelete", Kind::Button,  5,  54, 3,  12, 3,  "&DELETE"});
  ui::Control& lblItem   = Add({"lblItem",   Kind::Label,   2,  37, 1,  30, 4,  "New List Item"});
  ui::Control& cmdOK     = Add({"cmdOK",     Kind::Button,  9,  38, 3,  12, 5,  "&Ok"});
  ui::Control& cmdCancel = Add({"cmdCancel", Kind::Button,  9,  54, 3,  12, 6,  "&Cancel"});
  // clang-format on
};

extern TypeForm frmType;

// The captions of lblItem that tell which list the dialog edits.
inline constexpr const char* kProblemTypeCaption = "Problem Type";
inline constexpr const char* kDetectionMethodCaption = "Detection Method";

// The Problem Types and Detection Methods entries of the Setup menu: each
// copies its list into the dialog and shows it until OK has saved the list
// or Cancel closed it.
void ShowSetupProbTypes();
void ShowSetupDetect();

// Builds the dialog anew, as at program start.
void ResetType();
