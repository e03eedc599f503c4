// The problem data form frmProbRpt. Shown by View and by the report commands
// below the menu bar; the text window fills the rows under it. Its hidden
// value lists hold the current project's setup.
#include "screens/pr.h"

ProbRptForm frmProbRpt;

ProbRptForm::ProbRptForm()
    : ui::Form("frmProbRpt", "Problem Report", 0, 0, 17, 80,
               {
                   // name         kind              row col  h   w  tab caption
                   {"lstPriority", ui::Kind::ListBox, 0, 0, 6, 14, 90, ""},
                   {"lstProbType", ui::Kind::ListBox, 0, 0, 6, 32, 91, ""},
                   {"lstDetect", ui::Kind::ListBox, 0, 0, 6, 32, 92, ""},
               }),
      lstPriority((*this)["lstPriority"]),
      lstProbType((*this)["lstProbType"]),
      lstDetect((*this)["lstDetect"]) {
  for (ui::Control* list : {&lstPriority, &lstProbType, &lstDetect}) {
    list->sorted = true;
    list->visible = false;
    list->tabStop = false;
  }
}
