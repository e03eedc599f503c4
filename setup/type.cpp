// The list dialog for problem types and detection methods of the Setup menu.
// The routines below are entered from the menus; their work comes with the
// windows that do it.
#include "setup/type.h"

void ShowSetupProbTypes() {}

void ShowSetupDetect() {}
