// The template window of the Setup menu.
// The routines below are entered from the menus; their work comes with the
// windows that do it.
#include "screens/template.h"

void ShowSetupTemplates() {}
