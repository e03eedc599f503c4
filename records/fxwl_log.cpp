// The transaction log: one line per save, appended to the project's
// transact.log, which every workstation shares.
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "records/fxwl.h"
#include "records/global.h"
#include "records/util.h"

// AppendLogLine words the current report, action and user through LogLine and appends the result
// under CurrentProject's folder, so these shared values must still describe the saved change when
// it runs.
std::string TransactionLogPath() {
  return fs::Join(ProjectDirOf(CurrentProject), "transact.log");
}

std::string LogLine(int number, Action action, const std::string& user, const fs::Clock& at) {
  char time[16];
  // Two digits for each part: 9:05:03 is logged as 09:05:03.
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", at.hour, at.minute, at.second);
  return LogDateText(at) + " " + time + "  PR " + NumberText(number) + " was " + LogVerb(action) +
         " by " + user + ".";
}

bool AppendLogLine() {
  std::string error;
  const std::string line = LogLine(ProblemRecord.Number, CurrentAction, CurrentUser, fs::Now());
  if (fs::AppendLine(TransactionLogPath(), line, &error)) return true;
  ShowFileError("The change was saved, but it could not be added to the transaction log ",
                TransactionLogPath(), error);
  // false means the log line is missing, while the report's change stands.
  return false;
}
