// The one-line status bar frmStatusBar on the second-to-last screen row.
#pragma once

#include <string_view>

#include "platform/forms.h"

struct StatusBarForm : ui::Form {
  StatusBarForm();
  ui::Control& lblStatus;
};

extern StatusBarForm frmStatusBar;

// Shows a progress message in the status bar; an empty text hides the bar.
void ShowStatus(std::string_view message);
