// The user dialog frmSelUser. The start-up shows it over the whole screen when
// neither FXWL_USER nor a single user decides who signs on; OK sets
// CurrentUser to a listed name, EXIT ends the program.
#include "shell/sel_user.h"

#include "platform/text.h"
#include "records/global.h"
#include "records/util.h"

SelUserForm frmSelUser;

namespace {

void lstUsers_GotFocus() {
  if (!CurrentUser.empty()) {
    frmSelUser.txtUser.SetText(CurrentUser);
    SelectListItem(frmSelUser.lstUsers, CurrentUser);
  } else if (frmSelUser.lstUsers.ListCount() > 0) {
    frmSelUser.lstUsers.SetListIndex(0);
    frmSelUser.txtUser.SetText(frmSelUser.lstUsers.List(0));
  }
}

void CopySelectedUser() {
  const int i = frmSelUser.lstUsers.ListIndex();
  if (i >= 0) frmSelUser.txtUser.SetText(frmSelUser.lstUsers.List(i));
}

// Only a listed user may sign on: an unknown name is refused here and the
// dialog stays, so the start-up always ends with a User row to read.
void cmdUserOk_Click() {
  const std::string name = text::Trim(frmSelUser.txtUser.Text());
  if (name.empty()) {
    ui::MsgBox("Enter a user name.");
    frmSelUser.txtUser.SetFocus();
    return;
  }
  if (!IsListedUser(name)) {
    ui::MsgBox(text::MakeValidUtf8(name) + " is not a valid user name.");
    frmSelUser.txtUser.SetFocus();
    return;
  }
  CurrentUser = name;
  ui::Hide(frmSelUser);
}

void lstUsers_DblClick() {
  CopySelectedUser();
  cmdUserOk_Click();
}

}  // namespace

bool IsListedUser(const std::string& name) {
  for (int i = 0; i < frmSelUser.lstUsers.ListCount(); ++i) {
    if (text::CollateEqual(frmSelUser.lstUsers.List(i), name)) return true;
  }
  return false;
}

constexpr const char* kNote =
    "Note: to select user automatically set environment variable FXWL_USER.";

SelUserForm::SelUserForm()
    : ui::Form("frmSelUser", "Fixwell", 0, 0, 25, 80,
               {
                   // clang-format off
                   // name       kind               row col h  w   tab caption
                   {"Label1",    ui::Kind::Label,   1, 2,  1,  15, 2, "User List"},
                   {"lstUsers",  ui::Kind::ListBox, 2, 2,  20, 30, 0, ""},
                   {"Label2",    ui::Kind::Label,   6, 37, 1,  9,  3, "User Name"},
                   {"txtUser",   ui::Kind::TextBox, 6, 47, 1,  25, 1, ""},
                   {"cmdUserOk", ui::Kind::Button,  9, 37, 3,  12, 4, "OK"},
                   {"cmdExit",   ui::Kind::Button,  9, 52, 3,  12, 6, "EXIT"},
                   {"Label3",    ui::Kind::Label,  13, 37, 2,  35, 5, kNote},
                   // clang-format on
               }),
      Label1((*this)["Label1"]),
      lstUsers((*this)["lstUsers"]),
      Label2((*this)["Label2"]),
      txtUser((*this)["txtUser"]),
      cmdUserOk((*this)["cmdUserOk"]),
      cmdExit((*this)["cmdExit"]),
      Label3((*this)["Label3"]) {
  lstUsers.sorted = true;
  txtUser.maxLength = 25;
  cmdUserOk.defaultButton = true;
  lstUsers.onGotFocus = lstUsers_GotFocus;
  lstUsers.onClick = CopySelectedUser;
  lstUsers.onKeyUp = [](int, int) { CopySelectedUser(); };
  lstUsers.onDblClick = lstUsers_DblClick;
  cmdUserOk.onClick = cmdUserOk_Click;
  cmdExit.onClick = [] { ui::EndProgram(0); };
}
