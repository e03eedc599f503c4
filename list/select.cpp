// The select-and-sort dialog frmSelect, over the whole screen. Every box starts
// clear and every field empty, so the first list shows every report in number
// order. The pick-list labels beside the fields open their lists.
#include "list/select.h"

SelectForm frmSelect;

namespace {

using ui::Kind;

constexpr const char* kPickArrow = "\u2193 ";  // a down arrow and a blank
constexpr const char* kSortKeys[] = {"Number", "Priority", "Status", "Date"};

}  // namespace

SelectForm::SelectForm()
    : ui::Form("frmSelect", "Select and Sort  ", 0, 0, 25, 80,
               {
                   // clang-format off
                   // name           kind            row col h w   tab caption                         index
                   {"chkStatus",     Kind::CheckBox, 1, 6,  1, 19, 0,  "PRs with &status",             0},
                   {"Label3",        Kind::Label,    1, 26, 1, 28, 34, "matching any selected status"},
                   {"chkStatus",     Kind::CheckBox, 2, 10, 1, 12, 1,  "New",                          1},
                   {"chkStatus",     Kind::CheckBox, 3, 10, 1, 12, 2,  "Assigned",                     2},
                   {"chkStatus",     Kind::CheckBox, 4, 10, 1, 16, 3,  "Investigated",                 3},
                   {"chkStatus",     Kind::CheckBox, 2, 28, 1, 13, 4,  "Resolved",                     4},
                   {"chkStatus",     Kind::CheckBox, 3, 28, 1, 12, 5,  "Verified",                     6},
                   {"chkStatus",     Kind::CheckBox, 4, 28, 1, 12, 6,  "Failed",                       5},
                   {"chkStatus",     Kind::CheckBox, 2, 43, 1, 14, 7,  "Postponed",                    7},
                   {"chkStatus",     Kind::CheckBox, 3, 43, 1, 12, 8,  "Closed",                       8},
                   {"cmdInvert",     Kind::Button,   2, 59, 3, 12, 9,  "&Invert"},
                   {"chkAssignedTo", Kind::CheckBox, 6, 6,  1, 20, 10, "PRs &assigned to:"},
                   {"txtAssignedTo", Kind::TextBox,  6, 26, 1, 25, 11, ""},
                   {"lblAssignedTo", Kind::Label,    6, 51, 1, 2,  29, kPickArrow},
                   {"chkNeedWork",   Kind::CheckBox, 7, 10, 1, 22, 12, "and that need &work"},
                   {"chkOrigBy",     Kind::CheckBox, 9, 6,  1, 22, 13, "PRs originated &by:"},
                   {"txtOrigBy",     Kind::TextBox,  9, 28, 1, 25, 14, ""},
                   {"lblOrigBy",     Kind::Label,    9, 53, 1, 2,  30, kPickArrow},
                   // clang-format on
                   {"chkPriority", Kind::CheckBox, 11, 6, 1, 42, 15,
                    "PRs with &priority at least as high as:"},
                   // clang-format off
                   {"txtPriority", Kind::TextBox,  11, 48, 1, 11, 16, ""},
                   {"lblPriority", Kind::Label,    11, 59, 1, 2,  24, kPickArrow},
                   {"chkType",     Kind::CheckBox, 13, 6,  1, 16, 17, "PRs of &type:"},
                   {"txtType",     Kind::TextBox,  13, 22, 1, 30, 18, ""},
                   {"lblType",     Kind::Label,    13, 52, 1, 2,  25, kPickArrow},
                   {"chkContains", Kind::CheckBox, 15, 6,  1, 23, 19, "PR contains strin&g:"},
                   {"txtContains", Kind::TextBox,  15, 29, 1, 23, 20, ""},
                   {"Label2",      Kind::Label,    15, 53, 1, 8,  28, "in title"},
                   {"chkInText",   Kind::CheckBox, 16, 10, 1, 14, 21, "or in te&xt"},
                   {"Label1",      Kind::Label,    18, 5,  1, 8,  23, "Sort By:"},
                   {"txtSortKey",  Kind::TextBox,  18, 13, 1, 8,  22, ""},
                   {"lblSortKey",  Kind::Label,    18, 21, 1, 2,  27, kPickArrow},
                   {"cmdOk",       Kind::Button,   18, 28, 3, 12, 31, "&Ok"},
                   {"cmdCancel",   Kind::Button,   18, 43, 3, 12, 32, "&Cancel"},
                   {"cmdAll",      Kind::Button,   18, 59, 3, 12, 33, "Select A&ll"},
                   {"lstSortKey",  Kind::ListBox,  19, 12, 5, 12, 26, ""},
                   // clang-format on
               }),
      chkStatus{&at("chkStatus", 0), &at("chkStatus", 1), &at("chkStatus", 2),
                &at("chkStatus", 3), &at("chkStatus", 4), &at("chkStatus", 5),
                &at("chkStatus", 6), &at("chkStatus", 7), &at("chkStatus", 8)},
      Label3((*this)["Label3"]),
      cmdInvert((*this)["cmdInvert"]),
      chkAssignedTo((*this)["chkAssignedTo"]),
      txtAssignedTo((*this)["txtAssignedTo"]),
      lblAssignedTo((*this)["lblAssignedTo"]),
      chkNeedWork((*this)["chkNeedWork"]),
      chkOrigBy((*this)["chkOrigBy"]),
      txtOrigBy((*this)["txtOrigBy"]),
      lblOrigBy((*this)["lblOrigBy"]),
      chkPriority((*this)["chkPriority"]),
      txtPriority((*this)["txtPriority"]),
      lblPriority((*this)["lblPriority"]),
      chkType((*this)["chkType"]),
      txtType((*this)["txtType"]),
      lblType((*this)["lblType"]),
      chkContains((*this)["chkContains"]),
      txtContains((*this)["txtContains"]),
      Label2((*this)["Label2"]),
      chkInText((*this)["chkInText"]),
      Label1((*this)["Label1"]),
      txtSortKey((*this)["txtSortKey"]),
      lblSortKey((*this)["lblSortKey"]),
      cmdOk((*this)["cmdOk"]),
      cmdCancel((*this)["cmdCancel"]),
      cmdAll((*this)["cmdAll"]),
      lstSortKey((*this)["lstSortKey"]) {
  txtSortKey.SetText("Number");
  lstSortKey.visible = false;
  lstSortKey.tabStop = false;
  for (const char* key : kSortKeys) lstSortKey.AddItem(key);
  cmdOk.defaultButton = true;
  cmdCancel.cancelButton = true;
}
