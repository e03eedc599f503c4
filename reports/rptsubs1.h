// The problem report printout.
#pragma once

void PrintProblemReport();
