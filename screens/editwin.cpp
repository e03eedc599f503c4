// The text window. Shown by View and the report commands; the Window menu
// switches the text it shows, and the shown text is stored back into the
// report's texts whenever the window lets go of it.
#include "screens/editwin.h"

EditWinForm frmEditWin;
std::string ShownTextSnapshot;

EditWinForm::EditWinForm() : ui::Form("frmEditWin", "", 11, 0, 14, 80) {
  txtInfo.multiLine = true;
  txtInfo.enabled = false;
}

void ResetTextWindow() {
  ui::Renew(frmEditWin);
  ShownTextSnapshot.clear();
}
