// The problem data form frmProbRpt. Shown by View and by the report commands
// at the top of the desktop; the text window fills the rows under it. Every
// field is designed disabled: a command opens the ones it needs. Its hidden
// lists hold the current project's setup and the states Modify offers.
//
// Choice fields (status, priority, problem type, detection method) show only
// entries of their hidden lists: a key steps the list and the field takes its
// entry. People fields take any text, and offer the user list. Each choice and
// people field has an arrow button beside it that opens its pick list.
#include "screens/pr.h"

#include <charconv>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/text.h"
#include "records/constant.h"
#include "records/fxwl.h"
#include "records/global.h"
#include "records/util.h"
#include "screens/editwin.h"
#include "screens/poplist.h"

ProbRptForm frmProbRpt;
// A plain pointer, constant-initialized, so that the shell may set it from
// the constructor of its own window whatever the order of construction.
const ui::Control* (*UserList)() = nullptr;

namespace {

ProbRptForm& f = frmProbRpt;

bool IsField(const ui::Control& control) {
  return control.kind == ui::Kind::TextBox || control.kind == ui::Kind::CheckBox;
}

void Form_Load() {
  f.top = 0;
  for (ui::Control* button : {&f.lblPriority, &f.lblProbType, &f.lblDetect, &f.lblStatus,
                              &f.lblInvestigator, &f.lblResolver, &f.lblVerifier}) {
    button->caption = kPickArrow;
  }
}

// Choice fields.

// F4 opens a pick list, as do the Down arrow with Shift, Ctrl or Alt held.
bool PickListKey(int keyCode, int shiftState) {
  return keyCode == ui::key::F4 ||
         (keyCode == ui::key::Down &&
          (shiftState & (ui::shift::Shift | ui::shift::Ctrl | ui::shift::Alt)) != 0);
}

// The field shows the entry the key moves its list to (none: empty). Tab only
// leaves the field: a text no entry holds stays until a key is typed in it.
void ChoiceKeyUp(ui::Control& field, ui::Control& list, int keyCode) {
  if (keyCode == ui::key::Tab) return;
  ListKeyNavigate(keyCode, list);
  const int i = list.ListIndex();
  field.SetText(i >= 0 ? list.List(i) : "");
}

void ChoiceOrPickKeyUp(ui::Control& field, ui::Control& list, int keyCode, int shiftState) {
  if (PickListKey(keyCode, shiftState)) return OpenPickListBelow(field, list);
  ChoiceKeyUp(field, list, keyCode);
}

void txtStatus_GotFocus() {
  SyncFieldWithList(f.txtStatus, f.lstStatus);
}
void txtStatus_KeyUp(int keyCode, int /*shiftState*/) {
  if (keyCode == ui::key::F4) return OpenPickListBelow(f.txtStatus, f.lstStatus);
  ChoiceKeyUp(f.txtStatus, f.lstStatus, keyCode);
}
void lblStatus_Click() {
  OpenPickListBelow(f.txtStatus, f.lstStatus);
}

void txtPriority_GotFocus() {
  SyncFieldWithList(f.txtPriority, f.lstPriority);
}
void txtPriority_KeyUp(int keyCode, int shiftState) {
  ChoiceOrPickKeyUp(f.txtPriority, f.lstPriority, keyCode, shiftState);
}
void lblPriority_Click() {
  OpenPickListBelow(f.txtPriority, f.lstPriority);
}
// The list's current entry changes with every key in the field and with its
// entering; a list that found no entry leaves the field's text alone.
void lstPriority_Click() {
  const int i = f.lstPriority.ListIndex();
  if (i >= 0) f.txtPriority.SetText(f.lstPriority.List(i));
}

void txtProbType_GotFocus() {
  SyncFieldWithList(f.txtProbType, f.lstProbType);
}
void txtProbType_KeyUp(int keyCode, int shiftState) {
  ChoiceOrPickKeyUp(f.txtProbType, f.lstProbType, keyCode, shiftState);
}
void lblProbType_Click() {
  OpenPickListBelow(f.txtProbType, f.lstProbType);
}

void txtDetect_GotFocus() {
  SyncFieldWithList(f.txtDetect, f.lstDetect);
}
void txtDetect_KeyUp(int keyCode, int shiftState) {
  ChoiceOrPickKeyUp(f.txtDetect, f.lstDetect, keyCode, shiftState);
}
void lblDetect_Click() {
  OpenPickListBelow(f.txtDetect, f.lstDetect);
}

// People fields: the names are typed freely; Down or F4 offers the users.

void OpenUserList(ui::Control& field) {
  const ui::Control* users = UserList != nullptr ? UserList() : nullptr;
  if (users != nullptr) OpenPickListAbove(field, *users);
}

void PersonKeyUp(ui::Control& field, int keyCode) {
  if (keyCode == ui::key::Down || keyCode == ui::key::F4) OpenUserList(field);
}

void txtInvestigator_KeyUp(int keyCode, int /*shiftState*/) {
  PersonKeyUp(f.txtInvestigator, keyCode);
}
void lblInvestigator_Click() {
  OpenUserList(f.txtInvestigator);
}
// The investigator usually resolves too: an empty resolver takes the name
// once it is given, when the field is left or a name is chosen from its pick
// list (Save may follow the choice at once).
void FillResolver() {
  if (text::CollateEqual(f.txtResolver.Text(), "")) f.txtResolver.SetText(f.txtInvestigator.Text());
}
// The pop-up opened for the field takes the focus only until a name is
// chosen: that is not leaving it.
void txtInvestigator_LostFocus() {
  if (!frmPop.Visible()) FillResolver();
}
// The pop-up writes the chosen name while it is still open.
void txtInvestigator_Change() {
  if (frmPop.Visible() && frmPop.field == &f.txtInvestigator) FillResolver();
}

void txtResolver_KeyUp(int keyCode, int /*shiftState*/) {
  PersonKeyUp(f.txtResolver, keyCode);
}
void lblResolver_Click() {
  OpenUserList(f.txtResolver);
}

void txtVerifier_KeyUp(int keyCode, int /*shiftState*/) {
  PersonKeyUp(f.txtVerifier, keyCode);
}
void lblVerifier_Click() {
  OpenUserList(f.txtVerifier);
}

// Hours. Typed as numbers, shown right-aligned in four characters; the
// shown text is the number as typed (12.5 stays 12.5), which a save reads
// rounded.

constexpr int kHoursWidth = 4;

// A number written plainly: "12.5", "7", "0", "-3".
std::string PlainNumber(double value) {
  if (value == 0) return "0";  // -0 too
  char digits[32];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, written.ptr);
}

void txtHours_GotFocus(std::size_t i) {
  ui::Control& hours = f.txtHours[i];
  hours.SetText(PlainNumber(NumberValue(hours.Text())));
  // Selected whole, so that what is typed replaces it.
  hours.SetSelStart(0);
  hours.SetSelLength(text::Length(hours.Text()));
}

// Only the first four characters count; ".125" reads 0.125 and is shown so,
// without a leading zero that would not fit.
void txtHours_LostFocus(std::size_t i) {
  ui::Control& hours = f.txtHours[i];
  std::string shown = PlainNumber(NumberValue(text::Left(hours.Text(), kHoursWidth)));
  const std::size_t zero = shown.front() == '-' ? 1 : 0;
  if (shown.size() > kHoursWidth && shown.compare(zero, 2, "0.") == 0) shown.erase(zero, 1);
  hours.SetText(text::PadLeft(shown, kHoursWidth));
}

// Dates: typing past the ninth character starts over at the front.

void txtOrigDate_KeyUp(int, int) {
  WrapCaretAndFit(f.txtOrigDate);
}
void txtInvDate_KeyUp(int, int) {
  WrapCaretAndFit(f.txtInvDate);
}
void txtResDate_KeyUp(int, int) {
  WrapCaretAndFit(f.txtResDate);
}
void txtVerDate_KeyUp(int, int) {
  WrapCaretAndFit(f.txtVerDate);
}

// The last stop of the tab order, below the rows in sight: the focus goes on
// into the text window when that is open. In Modify it first shows the first
// text the Window menu offers.
void txtLast_GotFocus() {
  ui::Control& info = frmEditWin.txtInfo;
  if (!info.enabled) return;
  if (CurrentAction == Action::Modify) {
    for (const char* caption :
         {kDescriptionCaption, kInvestigationCaption, kResolutionCaption, kVerificationCaption}) {
      if (TextOffered == nullptr || TextOffered(caption)) {
        ShowTextOf(caption);
        break;
      }
    }
  }
  info.SetFocus();
}

void WireHandlers() {
  f.onLoad = Form_Load;
  f.txtStatus.onGotFocus = txtStatus_GotFocus;
  f.txtStatus.onKeyUp = txtStatus_KeyUp;
  f.lblStatus.onClick = lblStatus_Click;
  f.txtPriority.onGotFocus = txtPriority_GotFocus;
  f.txtPriority.onKeyUp = txtPriority_KeyUp;
  f.lblPriority.onClick = lblPriority_Click;
  f.lstPriority.onClick = lstPriority_Click;
  f.txtProbType.onGotFocus = txtProbType_GotFocus;
  f.txtProbType.onKeyUp = txtProbType_KeyUp;
  f.lblProbType.onClick = lblProbType_Click;
  f.txtDetect.onGotFocus = txtDetect_GotFocus;
  f.txtDetect.onKeyUp = txtDetect_KeyUp;
  f.lblDetect.onClick = lblDetect_Click;
  f.txtInvestigator.onKeyUp = txtInvestigator_KeyUp;
  f.txtInvestigator.onLostFocus = txtInvestigator_LostFocus;
  f.txtInvestigator.onChange = txtInvestigator_Change;
  f.lblInvestigator.onClick = lblInvestigator_Click;
  f.txtResolver.onKeyUp = txtResolver_KeyUp;
  f.lblResolver.onClick = lblResolver_Click;
  f.txtVerifier.onKeyUp = txtVerifier_KeyUp;
  f.lblVerifier.onClick = lblVerifier_Click;
  for (std::size_t i = 0; i < f.txtHours.size(); ++i) {
    f.txtHours[i].onGotFocus = [i] { txtHours_GotFocus(i); };
    f.txtHours[i].onLostFocus = [i] { txtHours_LostFocus(i); };
  }
  f.txtOrigDate.onKeyUp = txtOrigDate_KeyUp;
  f.txtInvDate.onKeyUp = txtInvDate_KeyUp;
  f.txtResDate.onKeyUp = txtResDate_KeyUp;
  f.txtVerDate.onKeyUp = txtVerDate_KeyUp;
  f.txtLast.onGotFocus = txtLast_GotFocus;
}

}  // namespace

ProbRptForm::ProbRptForm() : ui::Form("frmProbRpt", "Problem Data", 0, 0, 23, 80) {
  for (const auto& control : controls()) {
    if (IsField(*control)) control->enabled = false;
  }
  for (ui::Control* list : {&lstPriority, &lstProbType, &lstDetect, &lstStatus}) {
    list->sorted = list != &lstStatus;
    list->visible = false;
    list->tabStop = false;
  }
  // The fields that hold a stored text column take no more than it holds.
  txtTitle.maxLength = kTitleWidth;
  txtProbType.maxLength = kTypeWidth;
  txtDetect.maxLength = kDetectWidth;
  for (ui::Control* person :
       {&txtOriginator, &txtInvestigator, &txtResolver, &txtVerifier, &txtCloser}) {
    person->maxLength = kNameWidth;
  }
  // Numbers above 9999 show all five digits, as in the file names and the log.
  txtNumber.width = 5;
  WireHandlers();
}

std::vector<ui::Control*> DataFormFields() {
  std::vector<ui::Control*> fields;
  for (const auto& control : frmProbRpt.controls()) {
    if (IsField(*control)) fields.push_back(control.get());
  }
  return fields;
}

void ResetDataForm() {
  ui::Renew(frmProbRpt);
}
