// The list dialog frmType. It edits a copy of the data form's problem types
// or detection methods (told by the caption of lblItem); OK replaces the data
// form's list and rewrites its table, Cancel drops the copy. Duplicates (in
// any letter case), empty entries and a 31st detection method are refused.
#include "setup/type.h"

#include <vector>

#include "platform/text.h"
#include "records/constant.h"
#include "records/global.h"
#include "records/util.h"
#include "screens/pr.h"
#include "setup/config.h"

TypeForm frmType;

namespace {

TypeForm& f = frmType;

constexpr int kMostDetectionMethods = 30;

bool EditsDetectionMethods() {
  return f.lblItem.caption == kDetectionMethodCaption;
}

void CopySelectedItem() {
  const int i = f.lstItem.ListIndex();
  if (i >= 0) f.txtItem.SetText(f.lstItem.List(i));
}

void cmdAdd_Click() {
  const std::string item = text::Trim(f.txtItem.Text());
  const std::string& caption = f.lblItem.caption;
  if (FindListItem(f.lstItem, item) >= 0) {
    ui::MsgBox(caption + " '" + text::Shown(item) + "' is already in the list");
  } else if (item.empty()) {
    ui::MsgBox(caption + " not specified");
  } else if (EditsDetectionMethods() && f.lstItem.ListCount() >= kMostDetectionMethods) {
    ui::MsgBox("List is full");
  } else {
    f.lstItem.AddItem(item);
    SelectListItem(f.lstItem, item);
    f.txtItem.SetText("");
    f.txtItem.SetFocus();
  }
}

void cmdDelete_Click() {
  const std::string item = text::TrimLeft(f.txtItem.Text());
  const std::string& caption = f.lblItem.caption;
  if (item.empty()) {
    ui::MsgBox(caption + " not specified");
    return;
  }
  const int i = FindListItem(f.lstItem, item);
  if (i < 0) {
    ui::MsgBox(caption + " '" + text::Shown(item) + "' is not in list");
    return;
  }
  f.lstItem.RemoveItem(i);
  f.txtItem.SetFocus();
}

std::vector<std::string> ItemsOf(const ui::Control& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.ListCount(); ++i) items.push_back(list.List(i));
  return items;
}

void cmdOK_Click() {
  const bool types = !EditsDetectionMethods();
  ui::Control& target = types ? frmProbRpt.lstProbType : frmProbRpt.lstDetect;
  const std::vector<std::string> before = ItemsOf(target);
  ShowStatus("Saving setup parameters");
  CopyList(f.lstItem, target);
  const bool saved = types ? WriteProblemTypes() : WriteDetectMethods();
  ShowStatus("");
  // A list that could not be written is not used either: the data form keeps
  // offering what the table holds, and the dialog stays for OK again.
  if (!saved) {
    ClearList(target);
    for (const std::string& item : before) target.AddItem(item);
    return;
  }
  ui::Hide(frmType);
}

void cmdCancel_Click() {
  ui::Hide(frmType);
}

void ShowFor(const ui::Control& list, const char* item, const char* windowCaption) {
  CopyList(list, f.lstItem);
  f.lblItem.caption = item;
  f.caption = windowCaption;
  f.txtItem.SetText("");
  f.txtItem.SetFocus();
  ui::Show(frmType, true);
}

}  // namespace

TypeForm::TypeForm() : ui::Form("frmType", "Select Problem Types", 2, 4, 20, 72) {
  lstItem.sorted = true;
  txtItem.maxLength = kTypeWidth;
  cmdCancel.cancelButton = true;
  lstItem.onMouseUp = [](int, int, int, int) { CopySelectedItem(); };
  // Moving through the list with the keys picks an entry as the mouse does;
  // Tab leaving the list does not overwrite a name typed meanwhile.
  lstItem.onKeyUp = [](int keyCode, int) {
    namespace key = ui::key;
    for (int moving : {key::Up, key::Down, key::PgUp, key::PgDn, key::Home, key::End}) {
      if (keyCode == moving) CopySelectedItem();
    }
  };
  cmdAdd.onClick = cmdAdd_Click;
  cmdDelete.onClick = cmdDelete_Click;
  cmdOK.onClick = cmdOK_Click;
  cmdCancel.onClick = cmdCancel_Click;
}

void ShowSetupProbTypes() {
  ShowFor(frmProbRpt.lstProbType, kProblemTypeCaption, "Problem Type Setup");
}

void ShowSetupDetect() {
  ShowFor(frmProbRpt.lstDetect, kDetectionMethodCaption, "Detection Method Setup");
}

void ResetType() {
  ui::Renew(frmType);
}
