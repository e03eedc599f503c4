// The codes and widths the whole program shares, each named once: the report
// states, the commands (CurrentAction) with their log verbs, the workflow
// options' closing points and the widths of the stored text columns, which
// are also the lengths of the fields that take them.
#pragma once

#include <array>
#include <cstdint>

// Report states, stored as a 16-bit integer in PR_Data.Status.
using PrStatus = std::int16_t;
inline constexpr PrStatus kNoStatus = 0;
inline constexpr PrStatus kNew = 1;
inline constexpr PrStatus kAssigned = 2;
inline constexpr PrStatus kInvestigated = 3;
inline constexpr PrStatus kResolved = 4;
inline constexpr PrStatus kFailed = 5;
inline constexpr PrStatus kVerified = 6;
inline constexpr PrStatus kPostponed = 7;
inline constexpr PrStatus kClosed = 8;

// The command under way. Codes 1 to 8 equal the state the command gives a
// report; Modify keeps the state the user chooses.
enum class Action : int {
  Viewing = 0,
  Originate = 1,
  Assign = 2,
  Investigate = 3,
  Resolve = 4,
  Fail = 5,
  Verify = 6,
  Postpone = 7,
  Close = 8,
  Modify = 9,
};

// The state a command gives a report; kNoStatus for viewing and Modify.
constexpr PrStatus StateGivenBy(Action action) {
  const int code = static_cast<int>(action);
  return code >= kNew && code <= kClosed ? static_cast<PrStatus>(code) : kNoStatus;
}

// The verb of a command in its transaction log line: "PR 0042 was assigned
// by NAME."; empty for viewing.
constexpr const char* LogVerb(Action action) {
  constexpr std::array<const char*, 10> kVerbs = {
      "",       "originated", "assigned",  "investigated", "resolved",
      "failed", "verified",   "postponed", "closed",       "modified"};
  const int code = static_cast<int>(action);
  return code >= 0 && code < static_cast<int>(kVerbs.size()) ? kVerbs[code] : "";
}

// WhenToClose of the workflow options: the state at which a report is offered
// for closing, or separate steps.
inline constexpr std::int16_t kCloseWhenResolved = kResolved;
inline constexpr std::int16_t kCloseWhenVerified = kVerified;
inline constexpr std::int16_t kCloseSeparately = kClosed;

// Widths of the stored text columns, in characters; the fields that take
// these values are as long.
inline constexpr int kTitleWidth = 56;
inline constexpr int kNameWidth = 25;  // users and the people of a report
inline constexpr int kProjectNameWidth = 8;
inline constexpr int kPriorityWidth = 11;
inline constexpr int kTypeWidth = 30;    // problem types
inline constexpr int kDetectWidth = 30;  // detection methods
inline constexpr int kPasswordHashWidth = 128;

// Numbers are 16-bit: a project holds at most this many reports.
inline constexpr int kMaxReports = 32767;
