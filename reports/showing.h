// The command line's show and history: one report as its printout or as one
// JSON object, and the transaction log's lines for it, oldest first.
#pragma once

#include <string>
#include <vector>

#include "records/scripting.h"

inline constexpr const char* kShowHelp =
    "Prints report N with its fields and four texts: as the printed problem\n"
    "report (text, the default) or as one JSON object (--format json) with the\n"
    "fields documented in docs/scripting.md.\n";
inline constexpr const char* kHistoryHelp =
    "Prints the transaction log's lines for report N, oldest first: as the log\n"
    "holds them (text, the default) or as JSON Lines (--format json), one object\n"
    "per line with when, action, user and line.\n";

int ShowCommand(const std::vector<std::string>& args, script::Context& context);
int HistoryCommand(const std::vector<std::string>& args, script::Context& context);
