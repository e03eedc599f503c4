// Copying a whole home to a place that holds none yet: a folder to a server
// database, a server database to a folder, or a folder to another. The setup
// tables, and for every listed project its tables, report texts, log and
// templates, go through the table store and the file calls, so either kind of
// home is reached the same way. The copy is then read back and compared with
// the original before it is called done.
#pragma once

#include <ostream>
#include <string>

// Copies the home named from (a folder or a server URI) to the one named to,
// then checks the copy, printing one line per project and the total to out.
// A to that holds anything, a from that is no home, and a copy from one
// server home to another are refused before anything is written. Every
// failure ends the tool (ToolFailure) with its cause; a failure of the copy or
// of its check leaves to as it stands, for inspection, and says so. Homes are
// shown as the program shows them, without a server's password.
void CopyHome(const std::string& from, const std::string& to, std::ostream& out);
