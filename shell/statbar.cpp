// The status bar: long operations say what they are doing in it ("Loading",
// "Saving data") and clear it when done. It never takes the focus.
#include "shell/statbar.h"

#include <string>

StatusBarForm frmStatusBar;

StatusBarForm::StatusBarForm()
    // Desktop row 22 is screen row 23, the second-to-last.
    : ui::Form("frmStatusBar", "", 22, 0, 1, 80,
               {
                   // name       kind             row col h  w  tab caption
                   {"lblStatus", ui::Kind::Label, 0, 0, 1, 80, 0, ""},
               }),
      lblStatus((*this)["lblStatus"]) {
  border = false;
  foreColor = ui::color::Black;
  backColor = ui::color::Cyan;
}

void ShowStatus(std::string_view message) {
  if (message.empty()) {
    ui::Hide(frmStatusBar);
    return;
  }
  frmStatusBar.lblStatus.caption = std::string(message);
  ui::Show(frmStatusBar);
  ui::Refresh();
}
