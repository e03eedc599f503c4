// The one-line status bar frmStatusBar on the second-to-last screen row.
// ShowStatus (records/global.h) shows its line: the bar hands its routine in
// when it is made.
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

// Builds the status bar anew, hidden, as at program start.
void ResetStatusBar();
