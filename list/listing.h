// The command line's list: the reports that pass a selection made of the
// select dialog's criteria, in the order of its sort key, as the problem
// list's lines, as CSV or as JSON Lines. The options are put into the dialog
// as a user would fill it and applied with its OK, so every criterion means
// what it means on the screens.
#pragma once

#include <string>
#include <vector>

#include "records/scripting.h"

inline constexpr const char* kListSynopsis =
    "list [--status NAME]... [--assigned-to U [--needs-work]] [--originator U] "
    "[--priority-at-least N] [--type T] [--contains S [--in-text]] "
    "[--sort number|priority|status|date] [--since DD-MMM-YY] [--format text|csv|json]";

inline constexpr const char* kListHelp =
    "Prints the reports that pass every criterion given, as the select dialog\n"
    "chooses them, in the order of --sort (number, the default):\n"
    "  --status NAME          in one of the states named (New, Assigned,\n"
    "                         Investigated, Resolved, Verified, Failed, Postponed,\n"
    "                         Closed); may be repeated\n"
    "  --assigned-to U        not closed, with U as investigator, resolver or\n"
    "                         verifier; --needs-work: only where U's step is not\n"
    "                         done yet\n"
    "  --originator U         originated by U\n"
    "  --priority-at-least N  of priority N or higher (a smaller number)\n"
    "  --type T               of the problem type T, one of the project's types\n"
    "  --contains S           whose title holds S, any letter case; --in-text: or\n"
    "                         one of its four texts\n"
    "  --since DD-MMM-YY      with a transaction log line on that day or later\n"
    "Formats: text (the default) prints each report's line as the problem list\n"
    "shows it; csv a header row and one row per report (RFC 4180); json one\n"
    "object per line. The field names are documented in docs/scripting.md.\n";

int ListCommand(const std::vector<std::string>& args, script::Context& context);
