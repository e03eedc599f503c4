// The users dialog frmAddUser: the User table listed with each user's
// privileges, and ADD, CHANGE and DELETE working on it directly, one row per
// button, with no OK or Cancel step. Changes reach a user's privileges at
// that user's next start; the pick lists of people follow when the dialog
// closes.
//
// Passwords: ADD stores the hash of the one typed, and needs one; CHANGE
// stores a typed one and otherwise keeps the stored hash. The field is
// masked, is emptied after every button and whenever another user is picked,
// and no password is kept, shown or written anywhere but as its hash.
//
// Each button's seek and change run as one write of the table, so two
// workstations never both add the same name; the messages come after the
// write, never while the table is held.
//
// A User table that cannot be read ends the program with one box titled
// "Fatal Error" that names the file and gives the reason below it, rather
// than the reason in a box of its own followed by the file in a second:
// deliberately, so the reason is on screen with the file it concerns.
#include "setup/adduser.h"

#include <functional>
#include <optional>

#include "platform/password.h"
#include "platform/tablestore.h"
#include "platform/text.h"
#include "records/constant.h"
#include "records/global.h"
#include "records/util.h"
#include "setup/config.h"

AddUserForm frmAddUser;

namespace {

AddUserForm& f = frmAddUser;

constexpr const char* kPasswordTitle = "Change Password";

// The list is selected by the program (after a button) without the effect of
// a user's click, which would overwrite the fields with the list line.
bool programSelects = false;

void SelectEntry(int i) {
  programSelects = true;
  f.lstUsers.SetListIndex(i);
  programSelects = false;
}

// Overwrites the masked field's text in place before emptying it.
void ClearPassword() {
  const std::string& typed = f.txtPassword.Text();
  if (!typed.empty()) f.txtPassword.SetText(std::string(typed.size(), ' '));
  f.txtPassword.SetText("");
}

// Clears a secret's buffer however the routine holding it ends.
struct SecretWiper {
  std::string& secret;
  ~SecretWiper() { password::Wipe(secret); }
};

std::int16_t Ticked(const ui::Control& box) {
  return static_cast<std::int16_t>(box.Value() != 0 ? 1 : 0);
}

void SetChecks(const UserRow& row) {
  f.chkStandard.SetValue(row.Standard != 0 ? 1 : 0);
  f.chkAssign.SetValue(row.AssignPR != 0 ? 1 : 0);
  f.chkClose.SetValue(row.CLOSEPR != 0 ? 1 : 0);
  f.chkSetup.SetValue(row.Setup != 0 ? 1 : 0);
}

std::string Padded(const std::string& name) {
  return text::PadRight(name, kNameWidth);
}

// The hash of the typed password, or "" when none is typed. A hash that
// cannot be made is told; nullopt then.
std::optional<std::string> TypedPasswordHash(const std::string& name) {
  if (f.txtPassword.Text().empty()) return std::string();
  if (const std::string weak = PasswordWeakness(name, f.txtPassword.Text()); !weak.empty()) {
    ui::MsgBox(weak);
    f.txtPassword.SetFocus();
    return std::nullopt;
  }
  std::string hash = password::Hash(f.txtPassword.Text());
  if (hash.empty()) {
    ui::MsgBox("The password cannot be stored: there is not enough memory to protect it.");
    return std::nullopt;
  }
  return hash;
}

// Runs one button's work on the User table in one write; false after a
// failure has been shown, with the fields as they were.
bool WithUserTable(const std::function<void(store::Table&)>& work) {
  try {
    auto table = store::Table::Open(SetupDbPath, UserTable(), store::Access::ReadWrite);
    table->SetIndex(kUserNameIndex);
    table->Write([&] { work(*table); });
    return true;
  } catch (const store::Error& e) {
    ShowFileError("The user list could not be changed in file ", SetupDbPath, e.description);
    return false;
  }
}

// The opening: every User row as a list line, in name order; the number of
// rows, or the end of the program when the table cannot be read.
long FillUserList() {
  long n = 0;
  try {
    auto table = store::Table::Open(SetupDbPath, UserTable(), store::Access::ReadOnly);
    if (!table->Exists()) throw store::Error(SetupDbPath, "The table User does not exist.");
    table->SetIndex(kUserNameIndex);
    n = table->RecordCount();
    ClearList(f.lstUsers);
    table->MoveFirst();
    for (long i = 0; i < n; ++i) {
      f.lstUsers.AddItem(UserLine(UserRowFrom(table->Read())));
      table->MoveNext();
    }
  } catch (const store::Error& e) {
    ShowFileError("Can't open file ", SetupDbPath, e.description, ui::Buttons::Ok, "Fatal Error");
    ui::EndProgram(1);
  }
  return n;
}

void lstUsers_Click() {
  const int i = f.lstUsers.ListIndex();
  if (programSelects || i < 0) return;
  const std::string& line = f.lstUsers.List(i);
  f.txtUserName.SetText(text::Left(line, kNameWidth));
  // The flag characters follow the padded name and its blank.
  int at = kNameWidth + 1;
  for (ui::Control* box : {&f.chkStandard, &f.chkAssign, &f.chkClose, &f.chkSetup}) {
    box->SetValue(text::Sub(line, at++, 1) != "." ? 1 : 0);
  }
  ClearPassword();
}

// Empties the password field when a button's work ends, whatever its end:
// a password typed for one user never waits in the field for the next button.
struct PasswordClearedAtEnd {
  PasswordClearedAtEnd() = default;
  PasswordClearedAtEnd(const PasswordClearedAtEnd&) = delete;
  PasswordClearedAtEnd& operator=(const PasswordClearedAtEnd&) = delete;
  ~PasswordClearedAtEnd() { ClearPassword(); }
};

// The name in the field without blanks around it; "" after telling that none
// was typed.
std::string TypedName() {
  std::string name = text::Trim(f.txtUserName.Text());
  if (name.empty()) ui::MsgBox("No user name specified.");
  return name;
}

void cmdAdd_Click() {
  const PasswordClearedAtEnd cleared;
  const std::string name = TypedName();
  if (name.empty()) return;
  const std::optional<std::string> hash = TypedPasswordHash(name);
  if (!hash) return;
  long n = 0;
  bool found = false;
  UserRow row;
  const bool done = WithUserTable([&](store::Table& table) {
    n = table.RecordCount();
    found = table.Seek(Padded(name));
    if (found) {
      row = UserRowFrom(table.Read());
    } else if (!hash->empty()) {
      row = {
          name, Ticked(f.chkStandard), Ticked(f.chkAssign), Ticked(f.chkClose), Ticked(f.chkSetup),
          *hash};
      table.Insert(UserRowOf(row));
    }
  });
  if (!done) return;
  if (found) {
    SetChecks(row);
    FindUserEntry(name);
    ui::MsgBox(text::Shown(name) + " is already in the user list.");
    return;
  }
  if (hash->empty()) {
    ui::MsgBox("A new user needs a password: type it in the Password field.");
    f.txtPassword.SetFocus();
    return;
  }
  f.lstUsers.AddItem(UserLine(row));
  FindUserEntry(name);
  f.txtSelectedUsers.SetText(std::to_string(n + 1));
  f.txtUserName.SetText("");
  ClearPassword();
  f.txtUserName.SetFocus();
}

void cmdChange_Click() {
  const PasswordClearedAtEnd cleared;
  const std::string name = TypedName();
  if (name.empty()) return;
  const std::optional<std::string> hash = TypedPasswordHash(name);
  if (!hash) return;
  bool found = false;
  bool ownSetupKept = false;
  UserRow row;
  const bool done = WithUserTable([&](store::Table& table) {
    found = table.Seek(Padded(name));
    if (!found) return;
    row = UserRowFrom(table.Read());
    // CHANGE stores the name as typed, so it may change its letter case.
    row.Name = name;
    row.Standard = Ticked(f.chkStandard);
    row.AssignPR = Ticked(f.chkAssign);
    row.CLOSEPR = Ticked(f.chkClose);
    row.Setup = Ticked(f.chkSetup);
    ownSetupKept = text::CollateEqual(name, CurrentUser) && row.Setup == 0;
    if (ownSetupKept) row.Setup = 1;
    if (!hash->empty()) row.PwHash = *hash;
    table.Update(UserRowOf(row));
  });
  if (!done) return;
  if (!found) {
    ui::MsgBox(text::Shown(name) + " is not in user list.");
    return;
  }
  ClearPassword();
  if (ownSetupKept) {
    f.chkSetup.SetValue(1);
    ui::MsgBox("You cannot change your own SETUP privilege.");
  }
  FindUserEntry(name);
  const int i = f.lstUsers.ListIndex();
  if (i >= 0) {
    f.lstUsers.SetList(i, UserLine(row));
  } else {
    // Added meanwhile by another workstation: listed now as the table holds it.
    f.lstUsers.AddItem(UserLine(row));
    FindUserEntry(name);
  }
}

void cmdDelete_Click() {
  const PasswordClearedAtEnd cleared;
  const std::string name = TypedName();
  if (name.empty()) return;
  if (text::CollateEqual(name, CurrentUser)) {
    ui::MsgBox("You cannot delete yourself from the user list.");
    return;
  }
  bool found = false;
  long n = 0;
  const bool done = WithUserTable([&](store::Table& table) {
    found = table.Seek(Padded(name));
    if (found) table.Delete();
    n = table.RecordCount();
  });
  if (!done) return;
  if (!found) {
    ui::MsgBox(text::Shown(name) + " is not in the user list.");
    return;
  }
  ClearPassword();
  FindUserEntry(name);
  if (f.lstUsers.ListIndex() >= 0) f.lstUsers.RemoveItem(f.lstUsers.ListIndex());
  SelectEntry(-1);
  f.txtSelectedUsers.SetText(std::to_string(n));
}

void cmdClose_Click() {
  ClearPassword();
  ui::Hide(frmAddUser);
}

// Asks a secret in a masked input box; nullopt when cancelled.
std::optional<std::string> AskSecret(const std::string& prompt) {
  return ui::InputBox(prompt, kPasswordTitle, "", true);
}

}  // namespace

AddUserForm::AddUserForm() : ui::Form("frmAddUser", "User Setup", 0, 0, 24, 80) {
  lstUsers.sorted = true;
  txtUserName.maxLength = kNameWidth;
  txtPassword.password = true;
  txtSelectedUsers.enabled = false;
  cmdClose.cancelButton = true;
  lstUsers.onClick = lstUsers_Click;
  cmdAdd.onClick = cmdAdd_Click;
  cmdChange.onClick = cmdChange_Click;
  cmdDelete.onClick = cmdDelete_Click;
  cmdClose.onClick = cmdClose_Click;
}

void AddUserForm::Show() {
  const long n = FillUserList();
  txtUserName.SetText("");
  ClearPassword();
  chkStandard.SetValue(1);
  chkAssign.SetValue(0);
  chkClose.SetValue(0);
  chkSetup.SetValue(0);
  txtSelectedUsers.SetText(std::to_string(n));
  txtUserName.SetFocus();
  ui::Show(*this, true);
}

void ShowSetupUsers() {
  frmAddUser.Show();
}

std::string UserLine(const UserRow& row) {
  return text::PadRight(text::TrimRight(row.Name), kNameWidth) + PrivilegeFlags(row);
}

void FindUserEntry(const std::string& name) {
  for (int i = 0; i < f.lstUsers.ListCount(); ++i) {
    if (text::CollateEqual(text::Left(f.lstUsers.List(i), kNameWidth), name)) {
      SelectEntry(i);
      return;
    }
  }
  SelectEntry(-1);
}

void ChangeOwnPassword() {
  UserRow row;
  if (!ReadUserRow(CurrentUser, row)) {
    ui::MsgBox(text::Shown(text::Trim(CurrentUser)) + " is not in the user list.");
    return;
  }
  const std::string name = text::TrimRight(row.Name);
  std::optional<std::string> old = AskSecret("Old password of " + text::Shown(name) + ":");
  if (!old) return;
  SecretWiper oldWiper{*old};
  switch (password::Check(row.PwHash, *old)) {
    case password::Verdict::Match:
      break;
    case password::Verdict::Mismatch:
      ui::MsgBox("The password is not correct; it is unchanged.");
      return;
    case password::Verdict::Unusable:
      ui::MsgBox("The stored password of " + text::Shown(name) + " cannot be used.\r\n" +
                 "Ask a user with Setup privilege to set it again.");
      return;
  }
  std::optional<std::string> fresh = AskSecret("New password:");
  if (!fresh) return;
  SecretWiper freshWiper{*fresh};
  if (const std::string weak = PasswordWeakness(name, *fresh); !weak.empty()) {
    ui::MsgBox(weak + " It is unchanged.");
    return;
  }
  std::optional<std::string> again = AskSecret("Repeat the new password:");
  if (!again) return;
  SecretWiper againWiper{*again};
  if (*again != *fresh) {
    ui::MsgBox("The two passwords differ; the password is unchanged.");
    return;
  }
  const std::string hash = password::Hash(*fresh);
  if (hash.empty()) {
    ui::MsgBox("The password cannot be stored: there is not enough memory to protect it.");
    return;
  }
  PasswordStored stored = PasswordStored::Missing;
  try {
    stored = StoreUserPassword(name, hash, false);
  } catch (const store::Error& e) {
    ShowFileError("The password could not be stored in file ", SetupDbPath, e.description);
    return;
  }
  if (stored == PasswordStored::Missing) {
    ui::MsgBox(text::Shown(name) + " is not in the user list.");
    return;
  }
  ui::MsgBox("Your password has been changed.");
}

void ResetAddUser() {
  ui::Renew(frmAddUser);
  programSelects = false;
}
