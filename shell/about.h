// The About box frmAbout.
#pragma once

#include "platform/forms.h"

struct AboutForm : ui::Form {
  AboutForm();
  ui::Control& Command1;
};

extern AboutForm frmAbout;

// Shows the About box until its OK is pressed.
void ShowAbout();
