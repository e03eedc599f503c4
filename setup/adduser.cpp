// The users dialog of the Setup menu.
// The routines below are entered from the menus; their work comes with the
// windows that do it.
#include "setup/adduser.h"

void ShowSetupUsers() {}
