// What the fault tests' saves write, shared by the saving worker and the
// tests that judge its work: from a report's number and the version its row
// holds (Est_IHours, raised by each change) the command of every save it has
// had, its texts and each of its log lines follow, so any mixture of two
// saves, a lost line or a doubled one shows.
#pragma once

#include <string>

#include "platform/files.h"
#include "records/constant.h"
#include "records/fxwl.h"
#include "records/global.h"

namespace save_plan {

inline constexpr const char* kUser = "Alice";

// The command that made version v of report n: 0 originated it, and the
// changes take turns so that the same verb comes again only three saves on.
inline Action CommandOf(int number, int version) {
  constexpr Action kChanges[] = {Action::Modify, Action::Investigate, Action::Resolve};
  return version == 0 ? Action::Originate : kChanges[(number + version) % 3];
}

// Each save happens at its own second, so no two lines of one report are
// alike (the log tells a line it holds by its whole text).
inline fs::Clock ClockOf(int version) {
  return fs::Clock{1994, 3, 5, 8 + version / 3600, version / 60 % 60, version % 60};
}

// The texts of a version, each section of two lines; a new report's before
// it has a number.
inline ReportTextSet TextsOf(int number, int version) {
  if (version == 0) return {"a new report\r\nits first text", "", "", ""};
  const std::string of =
      " of report " + std::to_string(number) + "\r\nversion " + std::to_string(version);
  return {"description" + of, "investigation" + of, "resolution" + of, "verification" + of};
}

inline std::string FileOf(int number, int version) {
  return FormatReportTexts(TextsOf(number, version));
}

inline std::string LineOf(int number, int version) {
  return LogLine(number, CommandOf(number, version), kUser, ClockOf(version));
}

// What a text file of a number no row holds carries (one left by a report
// that was lost).
inline std::string StrayTexts(int number) {
  return "$DESCRIPTION:\r\nthe texts of a lost report " + std::to_string(number) + "\r\n";
}

}  // namespace save_plan
