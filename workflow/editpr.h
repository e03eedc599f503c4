// The report commands: originate, assign, postpone, investigate, resolve,
// verify or fail, close and modify. Each prepares an edit of a report (or
// refuses, changing nothing); Save and Cancel of the main window end it.
#pragma once

#include <string>

#include "records/constant.h"

// Runs the command of an action from its start: its privilege, the checks of
// the report and its own set-up of the windows.
void StartCommand(Action action);

void BeginAssign();
void BeginPostpone();
void BeginInvestigate();
void BeginResolve();
// statusName is "Verified" or "Failed".
void BeginVerifyOrFail(const std::string& statusName);
void BeginClose();
void BeginModify();

// Enables the commands of the EditPR menu that a report in this state may
// start (New always; none but New without a current report).
void OfferCommands(bool haveReport, PrStatus status);
// Makes each command's menu item start it.
void WireCommands();
