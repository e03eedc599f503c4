// The problem data form frmProbRpt: one report's fields. It also keeps the
// current project's value lists (priorities, problem types, detection
// methods) in hidden sorted lists, which the field pick lists offer.
#pragma once

#include <array>

#include "platform/forms.h"

struct ProbRptForm : ui::Form {
  ProbRptForm();
  ui::Control& txtProject;
  ui::Control& txtTitle;
  ui::Control& txtNumber;
  ui::Control& txtOriginator;
  ui::Control& txtOrigDate;
  ui::Control& txtStatus;
  ui::Control& lblStatus;
  ui::Control& txtPriority;
  ui::Control& lblPriority;
  ui::Control& txtProbType;
  ui::Control& lblProbType;
  ui::Control& chkNotify;
  ui::Control& txtDetect;
  ui::Control& lblDetect;
  ui::Control& chkAttachment;
  ui::Control& txtInvestigator;
  ui::Control& lblInvestigator;
  ui::Control& txtInvDate;
  ui::Control& txtResolver;
  ui::Control& lblResolver;
  ui::Control& txtResDate;
  ui::Control& txtVerifier;
  ui::Control& lblVerifier;
  ui::Control& txtVerDate;
  ui::Control& txtCloser;
  ui::Control& txtCloseDate;
  std::array<ui::Control*, 6>
      txtHours;  // estimated 0-2, actual 3-5: investigation, resolution, verification
  ui::Control& lstPriority;
  ui::Control& lstProbType;
  ui::Control& lstDetect;
  ui::Control& lstStatus;
  ui::Control& txtLast;
};

extern ProbRptForm frmProbRpt;

// The fields the commands open for input, in the order ClearDataForm closes them.
std::array<ui::Control*, 25> DataFormFields();
