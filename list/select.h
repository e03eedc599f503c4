// The select-and-sort dialog frmSelect: which reports the problem list shows
// and in which order. Its controls are the selection itself: the list model
// reads them each time it tests a report and the sort key each time it opens
// the report table, so the dialog stays loaded for the whole run.
#pragma once

#include <array>

#include "platform/forms.h"

struct SelectForm : ui::Form {
  SelectForm();
  // chkStatus[0] turns the status criterion on; chkStatus[i], i = 1..8, is the
  // status with code i.
  std::array<ui::Control*, 9> chkStatus;
  ui::Control& Label3;
  ui::Control& cmdInvert;
  ui::Control& chkAssignedTo;
  ui::Control& txtAssignedTo;
  ui::Control& lblAssignedTo;
  ui::Control& chkNeedWork;
  ui::Control& chkOrigBy;
  ui::Control& txtOrigBy;
  ui::Control& lblOrigBy;
  ui::Control& chkPriority;
  ui::Control& txtPriority;
  ui::Control& lblPriority;
  ui::Control& chkType;
  ui::Control& txtType;
  ui::Control& lblType;
  ui::Control& chkContains;
  ui::Control& txtContains;
  ui::Control& Label2;
  ui::Control& chkInText;
  ui::Control& Label1;
  ui::Control& txtSortKey;
  ui::Control& lblSortKey;
  ui::Control& cmdOk;
  ui::Control& cmdCancel;
  ui::Control& cmdAll;
  ui::Control& lstSortKey;
};

extern SelectForm frmSelect;
