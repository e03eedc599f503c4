// The About box: the program's name and version, closed by OK.
#include "shell/about.h"

AboutForm frmAbout;

AboutForm::AboutForm()
    : ui::Form("frmAbout", "About", 2, 10, 20, 62,
               {
                   // clang-format off
                   // name      kind              row col h  w   tab caption
                   {"Label1",   ui::Kind::Label,  1,  22, 1, 14, 1, "Fixwell (TM)"},
                   {"Label2",   ui::Kind::Label,  3,  23, 1, 14, 2, "Version 1.31"},
                   {"Command1", ui::Kind::Button, 13, 39, 3, 12, 0, "OK"},
                   // clang-format on
               }),
      Command1((*this)["Command1"]) {
  Command1.defaultButton = true;
  Command1.cancelButton = true;
  Command1.onClick = [] { ui::Hide(frmAbout); };
}

void ShowAbout() {
  ui::Show(frmAbout, true);
}
