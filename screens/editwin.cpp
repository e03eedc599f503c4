// The text window. Shown by View and the report commands; the Window menu
// switches the text it shows, and the shown text is stored back into the
// report's texts whenever the window lets go of it: when it loses the focus,
// when Tab moves on, when the Window menu opens and before a save. While a
// report is only viewed nothing typed reaches the text.
#include "screens/editwin.h"

#include "platform/forms.h"
#include "records/constant.h"
#include "records/fxwl.h"
#include "records/global.h"
#include "screens/pr.h"

EditWinForm frmEditWin;
std::string ShownTextSnapshot;
// Plain pointers, constant-initialized: set before any constructor of another
// file runs, so the main window may hand its routines in from its own.
void (*OnTextFocus)(bool focused) = nullptr;
bool (*TextOffered)(std::string_view caption) = nullptr;

namespace {

// The entry of ReportTexts a caption names; nullptr for any other caption.
std::string* TextOfCaption(std::string_view caption) {
  if (caption == kDescriptionCaption) return &ReportTexts.Description;
  if (caption == kInvestigationCaption) return &ReportTexts.Investigation;
  if (caption == kResolutionCaption) return &ReportTexts.Resolution;
  if (caption == kVerificationCaption) return &ReportTexts.Verification;
  return nullptr;
}

// The texts in the order Tab passes them, with the field a command other
// than Modify goes on to from each.
struct TabStop {
  const char* caption;
  const char* next;  // the text shown next while viewing or modifying
  int hoursField;    // the actual hours the command opened; -1: the title
};
constexpr TabStop kTabStops[] = {
    {kDescriptionCaption, kInvestigationCaption, -1},
    {kInvestigationCaption, kResolutionCaption, 3},
    {kResolutionCaption, kVerificationCaption, 4},
    {kVerificationCaption, kDescriptionCaption, 5},
};

bool Offered(std::string_view caption) {
  return TextOffered == nullptr || TextOffered(caption);
}

// Tab goes on to the next text while viewing (round to the Description) and
// in Modify (up to the Verification); every other command goes to the field
// of the data form that belongs with its text.
void TabOn() {
  const bool viewing = CurrentAction == Action::Viewing;
  const bool modifying = CurrentAction == Action::Modify;
  for (const TabStop& stop : kTabStops) {
    if (frmEditWin.caption != stop.caption) continue;
    if (viewing || modifying) {
      const bool last = std::string_view(stop.next) == kDescriptionCaption;
      if ((last && viewing) || (!last && Offered(stop.next))) return ShowTextOf(stop.next);
      return frmProbRpt.txtTitle.SetFocus();
    }
    if (stop.hoursField < 0) return frmProbRpt.txtTitle.SetFocus();
    return frmProbRpt.txtHours[static_cast<std::size_t>(stop.hoursField)].SetFocus();
  }
}

void txtInfo_GotFocus() {
  if (OnTextFocus != nullptr) OnTextFocus(true);
  ShownTextSnapshot = frmEditWin.txtInfo.Text();
}

void txtInfo_LostFocus() {
  if (OnTextFocus != nullptr) OnTextFocus(false);
  StoreShownText();
}

void txtInfo_KeyPress(int& keyAscii) {
  if (CurrentAction == Action::Viewing) keyAscii = 0;
}

// The field takes the tab as a character; it is taken out again here, by
// putting back the text as it was before the key.
void txtInfo_KeyUp(int keyCode, int /*shiftState*/) {
  if (keyCode == ui::key::Tab) {
    frmEditWin.txtInfo.SetText(ShownTextSnapshot);
    StoreShownText();
    TabOn();
  }
  ShownTextSnapshot = frmEditWin.txtInfo.Text();
}

void Form_Resize() {
  if (frmEditWin.height - 2 > 0) frmEditWin.txtInfo.height = frmEditWin.height - 2;
}

}  // namespace

EditWinForm::EditWinForm() : ui::Form("frmEditWin", "", 11, 0, 14, 80) {
  txtInfo.multiLine = true;
  txtInfo.enabled = false;
  txtInfo.onGotFocus = txtInfo_GotFocus;
  txtInfo.onLostFocus = txtInfo_LostFocus;
  txtInfo.onKeyPress = txtInfo_KeyPress;
  txtInfo.onKeyUp = txtInfo_KeyUp;
  onResize = Form_Resize;
}

void StoreShownText() {
  if (std::string* entry = TextOfCaption(frmEditWin.caption)) *entry = frmEditWin.txtInfo.Text();
}

void ShowTextOf(std::string_view caption) {
  const std::string* entry = TextOfCaption(caption);
  if (!entry) return;
  frmEditWin.caption = std::string(caption);
  frmEditWin.txtInfo.SetText(*entry);
  ShownTextSnapshot = frmEditWin.txtInfo.Text();
}

void ResetTextWindow() {
  ui::Renew(frmEditWin);
  ShownTextSnapshot.clear();
}
