// The pick-list pop-up frmPop. OpenPickListBelow and OpenPickListAbove
// (records/fxwl.h) fill, place and show it for a field; here it is closed
// again: Enter, Tab or a click on an entry choose, Esc or the focus moving
// elsewhere (a click outside) close it without a choice.
#include "screens/poplist.h"

PopForm frmPop;

namespace {

void Close() {
  ui::Hide(frmPop);
}

// The field takes the chosen text before the focus returns to it, so that a
// field that follows a hidden list finds the new text when it gets the focus.
void Choose() {
  const ui::Control& lst = frmPop.lst;
  const int i = lst.ListIndex();
  ui::Control* field = frmPop.field;
  if (field != nullptr) field->SetText(i >= 0 ? lst.List(i) : "");
  Close();
  if (field != nullptr) field->SetFocus();
}

void lst_KeyUp(int keyCode, int /*shiftState*/) {
  if (keyCode == ui::key::Enter || keyCode == ui::key::Tab) return Choose();
  if (keyCode == ui::key::Esc) return Close();
}

// A release on an entry chooses it; one on the scroll column only scrolled.
void lst_MouseUp(int button, int /*shiftState*/, int row, int col) {
  const ui::Control& lst = frmPop.lst;
  const bool scrolls = lst.ListCount() > lst.height;
  if (button != 1 || (scrolls && col == lst.width - 1)) return;
  if (row < 0 || lst.topIndex + row >= lst.ListCount()) return;
  Choose();
}

}  // namespace

// Drawn with a frame and no title: the field it belongs to stays in sight
// beside it. OpenPickList sizes the list to fill the frame.
PopForm::PopForm() : ui::Form("frmPop", "", 7, 27, 12, 18) {
  lst.sorted = true;
  lst.onKeyUp = lst_KeyUp;
  lst.onMouseUp = lst_MouseUp;
  lst.onLostFocus = Close;
}

void ResetPopList() {
  ui::Renew(frmPop);
}
