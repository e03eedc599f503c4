// The About box: the program's name and version, closed by OK.
#include "shell/about.h"

AboutForm frmAbout;

AboutForm::AboutForm() : ui::Form("frmAbout", "About", 2, 10, 20, 62) {
  Command1.defaultButton = true;
  Command1.cancelButton = true;
  Command1.onClick = [] { ui::Hide(frmAbout); };
}

void AboutForm::Show() {
  ui::Show(*this, true);
}

void ResetAbout() {
  ui::Renew(frmAbout);
}
