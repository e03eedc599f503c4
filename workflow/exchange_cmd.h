// The command line's export and import: a whole project's reports, their
// texts and their log lines, out as JSON Lines or a CSV file set and in
// again, or in from another tracker's CSV.
#pragma once

#include <string>
#include <vector>

#include "records/scripting.h"

inline constexpr const char* kExportHelp =
    "Writes every report of the project with its four texts and its log lines:\n"
    "as JSON Lines (the default), one object per report with the fields of\n"
    "show --format json and \"log\", the report's transaction log lines oldest\n"
    "first; or (--format csv) as two CSV files: F with a header row and one row\n"
    "per report, and F's log beside it (F with -log before its .csv) with the\n"
    "columns number and line. JSON goes to standard output unless --output F\n"
    "names a file; CSV needs --output F.\n";
inline constexpr const char* kImportHelp =
    "Adds the reports of an export (or of another tracker's CSV) to the project,\n"
    "numbered in their order after those it holds, each with its texts and its\n"
    "log lines, the first of them its origination at its originated date. Every\n"
    "row is checked first as the data form checks a report; a bad row stops the\n"
    "import with its line and field, and nothing is written. Reads standard\n"
    "input unless --input F names a file; a CSV file F's log is read from beside\n"
    "it when it is there. Only the title is needed; docs/scripting.md lists the\n"
    "columns and what an absent one becomes. Needs the privilege to originate.\n";

int ExportCommand(const std::vector<std::string>& args, script::Context& context);
int ImportCommand(const std::vector<std::string>& args, script::Context& context);
