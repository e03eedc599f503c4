// The workflow options dialog frmWorkFlow. Every opening sets the controls
// from WorkflowOptions, so a change dropped by Cancel is not shown again; OK
// writes the two options into the project's Workflow row (the reserved
// columns as they were read) and the next command follows them.
#include "workflow/workflow.h"

#include <cstdint>

#include "records/constant.h"
#include "records/global.h"
#include "setup/config.h"

WorkFlowForm frmWorkFlow;

namespace {

WorkFlowForm& f = frmWorkFlow;

void cmdOk_Click() {
  const WorkflowRow before = WorkflowOptions;
  WorkflowOptions.AllowWork = static_cast<std::int16_t>(f.chkAllowWork.Value() != 0 ? 1 : 0);
  WorkflowOptions.WhenToClose = f.optCloseResolved.Value() != 0   ? kCloseWhenResolved
                                : f.optCloseVerified.Value() != 0 ? kCloseWhenVerified
                                                                  : kCloseSeparately;
  ShowStatus("Saving setup parameters");
  const bool saved = WriteWorkflowOptions();
  ShowStatus("");
  // Options that could not be written are not applied either: the commands
  // keep following what the table holds, and the dialog stays for OK again.
  if (!saved) {
    WorkflowOptions = before;
    return;
  }
  ui::Hide(frmWorkFlow);
}

void cmdCancel_Click() {
  ui::Hide(frmWorkFlow);
}

}  // namespace

WorkFlowForm::WorkFlowForm() : ui::Form("frmWorkFlow", "Workflow Setup", 4, 9, 18, 63) {
  cmdOk.defaultButton = true;
  cmdCancel.cancelButton = true;
  cmdOk.onClick = cmdOk_Click;
  cmdCancel.onClick = cmdCancel_Click;
}

void WorkFlowForm::Show() {
  chkAllowWork.SetValue(WorkflowOptions.AllowWork != 0 ? 1 : 0);
  ui::Control& set = WorkflowOptions.WhenToClose == kCloseWhenResolved   ? optCloseResolved
                     : WorkflowOptions.WhenToClose == kCloseWhenVerified ? optCloseVerified
                                                                         : optRequireVC;
  for (ui::Control* option : {&optCloseResolved, &optCloseVerified, &optRequireVC}) {
    option->SetValue(option == &set ? 1 : 0);
  }
  chkAllowWork.SetFocus();
  ui::Show(*this, true);
}

void ShowSetupWorkflow() {
  frmWorkFlow.Show();
}

void ResetWorkFlow() {
  ui::Renew(frmWorkFlow);
}
