// The About box: the program's name and version, closed by OK. Keys shows
// the help on the keys of the problem list, where About is offered, and of
// every window.
#include "shell/about.h"

#include "screens/help.h"

AboutForm frmAbout;

AboutForm::AboutForm() : ui::Form("frmAbout", "About", 2, 10, 20, 62) {
  Command1.defaultButton = true;
  Command1.cancelButton = true;
  Command1.onClick = [] { ui::Hide(frmAbout); };
  cmdKeys.onClick = [] { ShowHelp(HelpPage::ProblemList); };
}

void AboutForm::Show() {
  ui::Show(*this, true);
}

void ResetAbout() {
  ui::Renew(frmAbout);
}
