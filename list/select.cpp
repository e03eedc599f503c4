// The select-and-sort dialog frmSelect, over the whole screen. Every box starts
// clear and every field empty, so the first list shows every report in number
// order. The pick-list labels beside the fields open their lists.
#include "list/select.h"

#include "records/constant.h"

SelectForm frmSelect;

namespace {

constexpr const char* kSortKeys[] = {"Number", "Priority", "Status", "Date"};

}  // namespace

SelectForm::SelectForm() : ui::Form("frmSelect", "Select and Sort  ", 0, 0, 25, 80) {
  txtSortKey.SetText("Number");
  lstSortKey.visible = false;
  lstSortKey.tabStop = false;
  for (const char* key : kSortKeys) lstSortKey.AddItem(key);
  txtAssignedTo.maxLength = kNameWidth;
  txtOrigBy.maxLength = kNameWidth;
  txtType.maxLength = kTypeWidth;
  cmdOk.defaultButton = true;
  cmdCancel.cancelButton = true;
}

void ResetSelect() {
  ui::Renew(frmSelect);
}
