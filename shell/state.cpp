// Resets the program to its state at start: each window is built anew from
// its design, the shared values are cleared, the window system forgets all.
#include "shell/state.h"

#include <memory>

#include "list/problist.h"
#include "list/select.h"
#include "list/pr_list.h"
#include "platform/forms.h"
#include "records/global.h"
#include "screens/pr.h"
#include "setup/config.h"
#include "shell/mainmenu.h"
#include "shell/sel_proj.h"
#include "shell/sel_user.h"
#include "shell/statbar.h"

namespace {

template <typename Window>
void Renew(Window& window) {
  std::destroy_at(&window);
  std::construct_at(&window);
}

}  // namespace

void ResetProgramState() {
  ui::ResetForTest();
  ResetProblemList();
  Renew(frmMainMenu);
  Renew(frmSelUser);
  Renew(frmSelProj);
  Renew(frmStatusBar);
  Renew(frmProbRpt);
  Renew(frmProbList);
  Renew(frmSelect);
  ResetGlobals();
  SetFailureHandler(nullptr);
}
