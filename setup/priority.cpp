// The priorities dialog of the Setup menu.
// The routines below are entered from the menus; their work comes with the
// windows that do it.
#include "setup/priority.h"

void ShowSetupPriorities() {}
