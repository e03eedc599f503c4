// The problem report printout.
// The routines below are entered from the menus; their work comes with the
// windows that do it.
#include "reports/rptsubs1.h"

void PrintProblemReport() {}

