// REPORTS: the reports dialog frmReports. The user ticks any of the seven
// reports, gives the period of the transaction log and the number range of
// the printouts; Print checks them, asks for the destination and prints the
// ticked reports in their fixed order as one job.
#pragma once

#include <string>

#include "platform/forms.h"

struct ReportsForm : ui::Form {
  using Kind = ui::Kind;
  ReportsForm();

  // clang-format off
  //                              name               kind            row col h  w   tab caption
  ui::Control& chkStatus       = Add({"chkStatus",       Kind::CheckBox, 2,  3,  1, 19, 0,  "&Status summary"});
  ui::Control& chkWork         = Add({"chkWork",         Kind::CheckBox, 3,  3,  1, 19, 1,  "&Work remaining"});
  ui::Control& chkTranLog      = Add({"chkTranLog",      Kind::CheckBox, 4,  3,  1, 24, 2,  "&Transaction log from"});
  ui::Control& txtStartDate    = Add({"txtStartDate",    Kind::TextBox,  4,  28, 1, 9,  3,  ""});
  ui::Control& Label1          = Add({"Label1",          Kind::Label,    4,  38, 1, 5,  12, "until"});
  ui::Control& txtEndDate      = Add({"txtEndDate",      Kind::TextBox,  4,  44, 1, 9,  4,  ""});
  ui::Control& chkDetect       = Add({"chkDetect",       Kind::CheckBox, 5,  3,  1, 31, 5,  "&Detection method statistics"});
  ui::Control& chkRange        = Add({"chkRange",        Kind::CheckBox, 6,  3,  1, 23, 6,  "&Reports of problems"});
  // Five characters, one more than the layout first had, so that every
  // report number (up to 32767) can be given.
  ui::Control& txtFirstPR      = Add({"txtFirstPR",      Kind::TextBox,  6,  27, 1, 5,  7,  ""});
  ui::Control& Label2          = Add({"Label2",          Kind::Label,    6,  32, 1, 2,  11, "to"});
  ui::Control& txtLastPR       = Add({"txtLastPR",       Kind::TextBox,  6,  35, 1, 5,  8,  ""});
  ui::Control& chkSelected     = Add({"chkSelected",     Kind::CheckBox, 7,  3,  1, 37, 9,  "Reports of &All selected problems"});
  ui::Control& chkList         = Add({"chkList",         Kind::CheckBox, 8,  3,  1, 37, 10, "Report &List of selected problems"});
  ui::Control& cmdPrint        = Add({"cmdPrint",        Kind::Button,   11, 12, 3, 12, 13, "&Print"});
  ui::Control& cmdClose        = Add({"cmdClose",        Kind::Button,   11, 32, 3, 12, 14, "&Close"});
  ui::Control& lblPrintMessage = Add({"lblPrintMessage", Kind::Label,    15, 0,  1, 56, 15, ""});
  // clang-format on

  // The project whose reports the number fields were filled for.
  std::string numbersProject;
};

extern ReportsForm frmReports;

// Opens the dialog from the Reports menu: empty fields get today's date, the
// first report and the last one, then the dialog is shown until Close. The
// number fields are filled anew for a project other than the one they were
// filled for.
void ShowReportsDialog();

// The checks of Print in their order; the first that fails shows its
// message, puts the focus where it says and gives false.
bool CheckReportEntries();
// Prints the ticked reports to the destination chosen, in their fixed order,
// and ends the job. A failure is told with its cause; the reports after it
// are skipped and the destination is closed, so the next run starts clean.
void PrintRun();

// The report number a number field holds: as many characters as the field
// is wide, read as a number and rounded.
long ReportNumberIn(const ui::Control& field);

// Builds the reports dialog and the destination dialog anew and closes the
// print output, as at program start.
void ResetReports();
