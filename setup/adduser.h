// The users dialog frmAddUser of the Setup menu, and the change of one's own
// password that every user may make.
#pragma once

#include <string>

#include "platform/forms.h"
#include "records/global.h"

struct AddUserForm : ui::Form {
  using Kind = ui::Kind;
  AddUserForm();

  // Fills the list from the User table and shows the dialog until Close. The
  // caller hides the list-mode menu titles around it and reads the user list
  // of the pick lists afresh afterwards.
  void Show();

  // clang-format off
  //                              name                kind            row col h   w   tab caption
  ui::Control& Label1           = Add({"Label1",           Kind::Label,    1,  1,  1,  30, 0,  "&User List"});
  ui::Control& lstUsers         = Add({"lstUsers",         Kind::ListBox,  2,  1,  19, 34, 1,  ""});
  ui::Control& Label2           = Add({"Label2",           Kind::Label,    3,  37, 1,  9,  2,  "User &Name"});
  ui::Control& txtUserName      = Add({"txtUserName",      Kind::TextBox,  3,  47, 1,  25, 3,  ""});
  // The password to set: needed by ADD; CHANGE without one keeps the stored one.
  ui::Control& lblPassword      = Add({"lblPassword",      Kind::Label,    4,  37, 1,  9,  3,  "&Password"});
  ui::Control& txtPassword      = Add({"txtPassword",      Kind::TextBox,  4,  47, 1,  25, 4,  ""});
  ui::Control& Label3           = Add({"Label3",           Kind::Label,    5,  37, 1,  12, 4,  "PRIVILEGES:"});
  ui::Control& chkStandard      = Add({"chkStandard",      Kind::CheckBox, 6,  39, 1,  37, 5,  "&Originate, Investigate, Resolve,"});
  ui::Control& Label4           = Add({"Label4",           Kind::Label,    7,  43, 1,  15, 6,  "Verify, Modify"});
  ui::Control& chkAssign        = Add({"chkAssign",        Kind::CheckBox, 8,  39, 1,  12, 7,  "&Assign"});
  ui::Control& chkClose         = Add({"chkClose",         Kind::CheckBox, 9,  39, 1,  12, 8,  "&Close"});
  ui::Control& chkSetup         = Add({"chkSetup",         Kind::CheckBox, 10, 39, 1,  12, 9,  "&Setup"});
  ui::Control& cmdClose         = Add({"cmdClose",         Kind::Button,   9,  65, 3,  12, 18, "C&lose"});
  ui::Control& cmdAdd           = Add({"cmdAdd",           Kind::Button,   13, 37, 3,  12, 10, "A&DD"});
  ui::Control& cmdChange        = Add({"cmdChange",        Kind::Button,   13, 51, 3,  12, 11, "C&HANGE"});
  ui::Control& cmdDelete        = Add({"cmdDelete",        Kind::Button,   13, 65, 3,  12, 12, "DELE&TE"});
  ui::Control& lblPasswordNote  = Add({"lblPasswordNote",  Kind::Label,    16, 37, 2,  40, 13,
                                       "ADD needs a password; CHANGE without one keeps the old one."});
  ui::Control& txtSelectedUsers = Add({"txtSelectedUsers", Kind::TextBox,  19, 45, 1,  4,  17, ""});
  ui::Control& Label7           = Add({"Label7",           Kind::Label,    19, 50, 1,  27, 15, "users have been selected."});
  // clang-format on
};

extern AddUserForm frmAddUser;

// The Users entry of the Setup menu: the dialog's opening and its run.
void ShowSetupUsers();

// The user list line of a User row: the name padded to 25 characters, then
// its PrivilegeFlags.
std::string UserLine(const UserRow& row);

// Selects the first entry of the dialog's list whose first 25 characters equal
// the name (collating comparison), or no entry.
void FindUserEntry(const std::string& name);

// The signed-on user sets a new password: the old one is asked first, the new
// one twice. Nothing changes on a wrong old password, a cancel, an empty or a
// differing new one; each is told.
void ChangeOwnPassword();

// Builds the dialog anew, as at program start.
void ResetAddUser();
