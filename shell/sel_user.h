// The user dialog frmSelUser: the list of users, the chosen name, OK and EXIT.
#pragma once

#include "platform/forms.h"

struct SelUserForm : ui::Form {
  SelUserForm();
  ui::Control& Label1;
  ui::Control& lstUsers;
  ui::Control& Label2;
  ui::Control& txtUser;
  ui::Control& cmdUserOk;
  ui::Control& cmdExit;
  ui::Control& Label3;
};

extern SelUserForm frmSelUser;

// Finds the User row for a name (collating comparison, as the list shows it).
bool IsListedUser(const std::string& name);
