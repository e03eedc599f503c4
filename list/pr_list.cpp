// The problem list model. The report table is PR_Data of this workstation's
// local copy of the project database; the list is computed from it on demand.
#include "list/pr_list.h"

void OpenProblemList() {}

void CloseProblemList() {}
