// The reports dialog.
// The routines below are entered from the menus; their work comes with the
// windows that do it.
#include "reports/reports.h"

void ShowReportsDialog() {}

