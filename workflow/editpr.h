// The report commands: originate, assign, postpone, investigate, resolve,
// verify or fail, close and modify. Each prepares an edit of a report (or
// refuses, changing nothing); Save and Cancel of the main window end it.
#pragma once

#include <string>

#include "records/constant.h"

// Runs the command of an action from its start: its privilege, the checks of
// the report and its own set-up of the windows.
void StartCommand(Action action);

// Whether the signed-on user has the privilege the command needs; otherwise
// its refusal is told.
bool HasPrivilegeFor(Action action);

// Whether the EditPR menu offers a command for the current report in a state
// (Originate always; none but Originate without a current report).
bool CommandOffered(Action action, bool haveReport, PrStatus status);

// The four texts of a report, in their order.
enum class ReportText { Description, Investigation, Resolution, Verification };
// Whether the Window menu offers a text during a command (a later step's text
// is not written yet), and whether the command may change it. Viewing offers
// every text.
bool CommandOffersText(Action action, ReportText text);
bool CommandChangesText(Action action, ReportText text);
// The start of the question a command asks when its step is assigned to
// another user or to nobody ("Resolution of this PR is not assigned"), or
// nullptr for a command that asks none.
const char* NotAssignedQuestion(Action action);

// Shows again the fields that commands hide, for the next edit or view.
void ShowFieldsCommandsHide();
