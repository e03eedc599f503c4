// The About box frmAbout: the program's name and version, and the way to the
// help on the keys.
#pragma once

#include "platform/forms.h"

struct AboutForm : ui::Form {
  using Kind = ui::Kind;
  AboutForm();
  // Shows the box until its OK is pressed.
  void Show();

  // clang-format off
  //                       name        kind          row col h  w   tab caption
  ui::Control& Label1   = Add({"Label1",   Kind::Label,  1,  22, 1, 14, 1,  "Fixwell (TM)"});
  ui::Control& Label2   = Add({"Label2",   Kind::Label,  3,  23, 1, 14, 2,  "Version 1.31"});
  ui::Control& cmdKeys  = Add({"cmdKeys",  Kind::Button, 13, 9,  3, 12, 3,  "&Keys"});
  ui::Control& Command1 = Add({"Command1", Kind::Button, 13, 39, 3, 12, 0,  "OK"});
  // clang-format on
};

extern AboutForm frmAbout;

// Builds the About box anew, as at program start.
void ResetAbout();
