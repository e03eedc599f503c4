// RPTSUBS3: the transaction log of a period, the detection statistics, the
// printouts of a range of report numbers and of every selected report, and
// the list of the selected reports. They read the dates and numbers of the
// reports dialog as its checks passed them; each ends with a form feed line
// and leaves the job open. A failure that ends the run (the print output's
// error, PrintFailure for the log) goes to the caller, the print run.
#pragma once

void PrintTransactionLog();
void PrintDetectionStatistics();
void PrintReportRange();
void PrintSelectedReports();
void PrintReportList();
