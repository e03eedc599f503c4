// REPORTS: the reports dialog frmReports and the print run. The dialog is
// opened modally by the Reports menu of list mode and hidden by Close, keeping
// its ticks, dates and numbers for the rest of the run. Print checks the
// entries, has the destination chosen (frmPrint) and runs the ticked reports
// as one job:
//   status summary, work remaining, transaction log, detection statistics,
//   the range printouts, the printouts of the selection, the report list.
// A failure ends the job where it happens, also in the middle of the
// printouts of a range or of the selection: its cause is told once, the rest
// is skipped and the destination closed.
#include "reports/reports.h"

#include <cstdlib>
#include <string>

#include "platform/printout.h"
#include "platform/tablestore.h"
#include "platform/text.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "records/util.h"
#include "reports/printer.h"
#include "reports/rptsubs1.h"
#include "reports/rptsubs2.h"
#include "reports/rptsubs3.h"

ReportsForm frmReports;

namespace {

long ReportCount() {
  return ReportTable ? ReportTable->RecordCount() : 0;
}

// A number field is shown as four digits (more when needed) once left: the
// absolute value of what it holds, "0000" for what is no number.
void NumberField_LostFocus(ui::Control& field) {
  field.SetText(NumberText(static_cast<int>(std::labs(ReportNumberIn(field)))));
}

// A check that failed: its message, and the focus where the user mends it.
bool Refused(const char* message, ui::Control& field) {
  ui::MsgBox(message);
  field.SetFocus();
  return false;
}

bool DateOk(ui::Control& field) {
  if (CheckDate(field.Text())) return true;
  field.SetFocus();
  return false;
}

bool NumberOk(ui::Control& field) {
  const long number = ReportNumberIn(field);
  if (number < 1) return Refused("PR number must be greater zero.", field);
  if (number > ReportCount())
    return Refused("PR number must be less than the last PR's number.", field);
  return true;
}

// Keeps the busy pointer on while it lives, through any way out.
struct BusyPointer {
  BusyPointer() { ui::SetBusy(true); }
  ~BusyPointer() { ui::SetBusy(false); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

void RunTicked() {
  const ReportsForm& f = frmReports;
  if (f.chkStatus.Value() != 0) PrintStatusSummary();
  if (f.chkWork.Value() != 0) PrintWorkRemaining();
  if (f.chkTranLog.Value() != 0) PrintTransactionLog();
  if (f.chkDetect.Value() != 0) PrintDetectionStatistics();
  if (f.chkRange.Value() != 0) PrintReportRange();
  if (f.chkSelected.Value() != 0) PrintSelectedReports();
  if (f.chkList.Value() != 0) PrintReportList();
  printout::EndDocument();
}

void cmdPrint_Click() {
  if (!CheckReportEntries()) return;
  if (!ShowPrintDialog("Print Reports")) return;
  frmReports.lblPrintMessage.caption = "Printing...";
  ui::Refresh();
  PrintRun();
  frmReports.lblPrintMessage.caption = "";
}

}  // namespace

ReportsForm::ReportsForm() : ui::Form("frmReports", "Reports", 4, 11, 18, 58) {
  cmdClose.cancelButton = true;
  for (ui::Control* field : {&txtStartDate, &txtEndDate, &txtFirstPR, &txtLastPR}) {
    field->onKeyUp = [field](int, int) { WrapCaretAndFit(*field); };
  }
  txtFirstPR.onLostFocus = [] { NumberField_LostFocus(frmReports.txtFirstPR); };
  txtLastPR.onLostFocus = [] { NumberField_LostFocus(frmReports.txtLastPR); };
  cmdPrint.onClick = cmdPrint_Click;
  cmdClose.onClick = [] { ui::Hide(frmReports); };
}

long ReportNumberIn(const ui::Control& field) {
  return WholeNumberValue(text::Left(field.Text(), field.width));
}

void ShowReportsDialog() {
  ReportsForm& f = frmReports;
  if (f.txtStartDate.Text().empty()) f.txtStartDate.SetText(TodayText());
  if (f.txtEndDate.Text().empty()) f.txtEndDate.SetText(TodayText());
  // The range of another project names reports this one may not have.
  if (f.numbersProject != CurrentProject) {
    f.txtFirstPR.SetText("");
    f.txtLastPR.SetText("");
    f.numbersProject = CurrentProject;
  }
  if (f.txtFirstPR.Text().empty()) f.txtFirstPR.SetText("0001");
  if (f.txtLastPR.Text().empty()) f.txtLastPR.SetText(NumberText(static_cast<int>(ReportCount())));
  ui::Show(f, true);
}

bool CheckReportEntries() {
  ReportsForm& f = frmReports;
  bool ticked = false;
  for (const ui::Control* box : {&f.chkStatus, &f.chkWork, &f.chkTranLog, &f.chkDetect, &f.chkRange,
                                 &f.chkSelected, &f.chkList}) {
    ticked = ticked || box->Value() != 0;
  }
  if (!ticked) {
    ui::MsgBox("No report has been selected");
    return false;
  }
  if (f.chkTranLog.Value() != 0) {
    if (!DateOk(f.txtStartDate) || !DateOk(f.txtEndDate)) return false;
    DayNumber start = 0, end = 0;
    ParseDate(f.txtStartDate.Text(), start);
    ParseDate(f.txtEndDate.Text(), end);
    if (start > end) {
      ui::MsgBox("Start date must be less than end date.");
      return false;
    }
  }
  if (f.chkRange.Value() != 0 && (!NumberOk(f.txtFirstPR) || !NumberOk(f.txtLastPR))) return false;
  return true;
}

void PrintRun() {
  const BusyPointer busy;
  try {
    RunTicked();
    ShowPrinted();
    return;
  } catch (const printout::Error& e) {
    printout::Abandon();
    ShowFileError("Can't print to ", ShownDestination(), e.cause, ui::Buttons::Ok, "");
  } catch (const PrintFailure& e) {
    printout::Abandon();
    ShowFileError(e.what, e.path, e.cause, ui::Buttons::Ok, "");
  } catch (const store::Error& e) {
    printout::Abandon();
    ShowFileError("Can't read file ", e.path, e.description, ui::Buttons::Ok, "");
  }
}

void ResetReports() {
  ui::Renew(frmReports);
  ResetPrintDialog();
  printout::Reset();
}
