// Resets the program to its state at start: each module that owns state puts
// it back (its windows built anew from their designs, its values cleared),
// and the window system forgets all.
#include "shell/state.h"

#include "list/pr_list.h"
#include "list/problist.h"
#include "list/select.h"
#include "platform/forms.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "records/util.h"
#include "reports/reports.h"
#include "screens/editwin.h"
#include "screens/help.h"
#include "screens/poplist.h"
#include "screens/pr.h"
#include "screens/template.h"
#include "setup/addproj.h"
#include "setup/adduser.h"
#include "setup/priority.h"
#include "setup/type.h"
#include "shell/about.h"
#include "shell/mainmenu.h"
#include "shell/sel_proj.h"
#include "shell/sel_user.h"
#include "shell/statbar.h"
#include "workflow/workflow.h"

void ResetProgramState() {
  ui::ResetForTest();
  ResetLocalCopy();
  ResetProblemList();
  ResetReport();
  ResetMainWindow();
  ResetSelUser();
  ResetSelProj();
  ResetStatusBar();
  ResetAbout();
  ResetHelp();
  ResetDataForm();
  ResetTextWindow();
  ResetPopList();
  ResetTemplate();
  ResetListWindow();
  ResetSelect();
  ResetReports();
  ResetAddProj();
  ResetAddUser();
  ResetPriority();
  ResetType();
  ResetWorkFlow();
  ResetGlobals();
  SetFileErrorHandler(nullptr);
}
