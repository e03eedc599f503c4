// The report commands from the command line: new, assign, postpone,
// investigate, resolve, verify, fail, close and modify, each as its menu
// entry runs it, then saved as the main window's Save saves.
#pragma once

#include <string>
#include <vector>

#include "records/constant.h"
#include "records/scripting.h"

extern const char* const kCommandHelp;
extern const char* const kNewHelp;

int ReportCommand(Action action, const std::vector<std::string>& args, script::Context& context);
int NewCommand(const std::vector<std::string>& args, script::Context& context);

template <Action action>
int VerbCommand(const std::vector<std::string>& args, script::Context& context) {
  return ReportCommand(action, args, context);
}
