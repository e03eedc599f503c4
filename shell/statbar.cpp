// The status bar: long operations say what they are doing in it ("Loading",
// "Saving data") and clear it when done. It never takes the focus.
#include "shell/statbar.h"

#include <string>
#include <string_view>

#include "records/global.h"

StatusBarForm frmStatusBar;

namespace {

// Shows a progress message at once; an empty text hides the bar.
void ShowStatusBar(std::string_view message) {
  if (message.empty()) {
    ui::Hide(frmStatusBar);
    return;
  }
  frmStatusBar.lblStatus.caption = std::string(message);
  ui::Show(frmStatusBar);
  ui::Refresh();
}

}  // namespace

// Desktop row 22 is screen row 23, the second-to-last.
StatusBarForm::StatusBarForm() : ui::Form("frmStatusBar", "", 22, 0, 1, 80) {
  border = false;
  foreColor = ui::color::Black;
  backColor = ui::color::Cyan;
}

// Nothing may show on the bar once it is gone.
StatusBarForm::~StatusBarForm() {
  SetStatusLine(nullptr);
}

void AttachStatusBar() {
  SetStatusLine(ShowStatusBar);
}

void ResetStatusBar() {
  ui::Renew(frmStatusBar);
  AttachStatusBar();
}
