// The problem data form frmProbRpt: one report's fields. It also keeps the
// current project's value lists (priorities, problem types, detection
// methods) in hidden sorted lists, which the field pick lists offer.
#pragma once

#include "platform/forms.h"

struct ProbRptForm : ui::Form {
  ProbRptForm();
  ui::Control& lstPriority;
  ui::Control& lstProbType;
  ui::Control& lstDetect;
};

extern ProbRptForm frmProbRpt;
