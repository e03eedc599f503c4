// The user dialog frmSelUser. The start-up shows it over the whole screen when
// neither FXWL_USER nor a single user decides who signs on; OK accepts a
// listed name, EXIT ends the program.
#include "shell/sel_user.h"

#include "platform/text.h"
#include "records/constant.h"
#include "records/util.h"
#include "screens/pr.h"

SelUserForm frmSelUser;

namespace {

void lstUsers_GotFocus() {
  if (frmSelUser.lstUsers.ListCount() > 0) {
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
  if (FindListItem(frmSelUser.lstUsers, name) < 0) {
    ui::MsgBox(text::Shown(name) + " is not a valid user name.");
    frmSelUser.txtUser.SetFocus();
    return;
  }
  frmSelUser.chosen = name;
  ui::Hide(frmSelUser);
}

void lstUsers_DblClick() {
  CopySelectedUser();
  cmdUserOk_Click();
}

}  // namespace

SelUserForm::SelUserForm() : ui::Form("frmSelUser", "Fixwell", 0, 0, 25, 80) {
  lstUsers.sorted = true;
  txtUser.maxLength = kNameWidth;
  cmdUserOk.defaultButton = true;
  lstUsers.onGotFocus = lstUsers_GotFocus;
  lstUsers.onClick = CopySelectedUser;
  lstUsers.onKeyUp = [](int, int) { CopySelectedUser(); };
  lstUsers.onDblClick = lstUsers_DblClick;
  cmdUserOk.onClick = cmdUserOk_Click;
  cmdExit.onClick = [] { ui::EndProgram(0); };
  // The data form's people fields pick their names from this list.
  UserList = []() -> const ui::Control* { return &frmSelUser.lstUsers; };
}

std::string SelUserForm::Show() {
  chosen.clear();
  ui::Show(*this, true);
  return chosen;
}

void ResetSelUser() {
  ui::Renew(frmSelUser);
}
