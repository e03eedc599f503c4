// The edit lock and the placing of the text window.
#include "records/fxwl2.h"

#include "screens/editwin.h"
#include "screens/pr.h"

std::unique_ptr<fs::EditLock> ReportLock;
bool ReportLocked = false;

namespace {

constexpr int kDesktopRows = 24;

void PlaceTextWindow(int top) {
  frmEditWin.top = top;
  frmEditWin.height = kDesktopRows - top;
  frmEditWin.txtInfo.height = frmEditWin.height - 2;
}

}  // namespace

void ReleaseReportLock() {
  ReportLock.reset();
  ReportLocked = false;
}

void TileTextWindow() {
  PlaceTextWindow(frmProbRpt.height);
}

void MaximizeTextWindow() {
  PlaceTextWindow(0);
}
