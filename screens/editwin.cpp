// The text window. Shown by View and the report commands; the Window menu
// switches the text it shows, and the shown text is stored back into the
// report's texts whenever the window lets go of it.
#include "screens/editwin.h"

EditWinForm frmEditWin;
std::string ShownTextSnapshot;

EditWinForm::EditWinForm()
    : ui::Form("frmEditWin", "", 11, 0, 14, 80,
               {
                   // name     kind                 row col  h   w  tab caption
                   {"txtInfo", ui::Kind::TextBox, 0, 0, 12, 78, 0, ""},
               }),
      txtInfo((*this)["txtInfo"]) {
  txtInfo.multiLine = true;
  txtInfo.enabled = false;
}
