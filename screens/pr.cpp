// The problem data form frmProbRpt. Shown by View and by the report commands
// at the top of the desktop; the text window fills the rows under it. Every
// field is designed disabled: a command opens the ones it needs. Its hidden
// lists hold the current project's setup and the states Modify offers.
#include "screens/pr.h"

#include "records/constant.h"

ProbRptForm frmProbRpt;

namespace {

bool IsField(const ui::Control& control) {
  return control.kind == ui::Kind::TextBox || control.kind == ui::Kind::CheckBox;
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
