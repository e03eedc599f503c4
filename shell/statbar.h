// The one-line status bar frmStatusBar on the second-to-last screen row.
// ShowStatus (records/global.h) shows its line once AttachStatusBar has handed
// its routine in; the program does so at start, before anything is loaded.
#pragma once

#include "platform/forms.h"

struct StatusBarForm : ui::Form {
  using Kind = ui::Kind;
  StatusBarForm();
  ~StatusBarForm() override;
  StatusBarForm(const StatusBarForm&) = delete;
  StatusBarForm& operator=(const StatusBarForm&) = delete;

  // clang-format off
  //                        name         kind         row col h  w   tab caption
  ui::Control& lblStatus = Add({"lblStatus", Kind::Label, 0,  0,  1, 80, 0,  ""});
  // clang-format on
};

extern StatusBarForm frmStatusBar;

// Makes ShowStatus show its line on the bar. The program calls it by name:
// nothing else refers to the bar, and a module nobody names is left out of
// the program when it is linked.
void AttachStatusBar();
// Builds the status bar anew, hidden and attached, as at program start.
void ResetStatusBar();
