// The user dialog frmSelUser: the list of users, the chosen name, OK and EXIT.
#pragma once

#include <string>

#include "platform/forms.h"

struct SelUserForm : ui::Form {
  using Kind = ui::Kind;
  SelUserForm();
  // Shows the dialog over the whole screen until a listed user is chosen and
  // returns the name as typed, blanks trimmed; EXIT ends the program.
  std::string Show();

  // clang-format off
  //                        name         kind           row col h   w   tab caption
  ui::Control& Label1    = Add({"Label1",    Kind::Label,   1,  2,  1,  15, 2,  "User List"});
  ui::Control& lstUsers  = Add({"lstUsers",  Kind::ListBox, 2,  2,  20, 30, 0,  ""});
  ui::Control& Label2    = Add({"Label2",    Kind::Label,   6,  37, 1,  9,  3,  "User Name"});
  ui::Control& txtUser   = Add({"txtUser",   Kind::TextBox, 6,  47, 1,  25, 1,  ""});
  ui::Control& cmdUserOk = Add({"cmdUserOk", Kind::Button,  9,  37, 3,  12, 4,  "OK"});
  ui::Control& cmdExit   = Add({"cmdExit",   Kind::Button,  9,  52, 3,  12, 6,  "EXIT"});
  ui::Control& Label3    = Add({"Label3",    Kind::Label,   13, 37, 2,  35, 5,
                                "Note: to select user automatically set environment variable FXWL_USER."});
  // clang-format on

  std::string chosen;  // the name OK accepted
};

extern SelUserForm frmSelUser;

// Builds the dialog anew, as at program start.
void ResetSelUser();
