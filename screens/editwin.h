// The text window frmEditWin: one of a report's four long texts at a time,
// below the data form or over the whole desktop. Its caption names the text.
#pragma once

#include <string>

#include "platform/forms.h"

struct EditWinForm : ui::Form {
  using Kind = ui::Kind;
  EditWinForm();

  // clang-format off
  //                      name       kind           row col h   w   tab caption
  ui::Control& txtInfo = Add({"txtInfo", Kind::TextBox, 0,  0,  12, 78, 0,  ""});
  // clang-format on
};

extern EditWinForm frmEditWin;

// The content of txtInfo when the program last took note of it.
extern std::string ShownTextSnapshot;

inline constexpr const char* kDescriptionCaption = "Problem Description";
inline constexpr const char* kInvestigationCaption = "Problem Investigation";
inline constexpr const char* kResolutionCaption = "Problem Resolution";
inline constexpr const char* kVerificationCaption = "Problem Verification";

// Builds the text window anew and forgets the snapshot, as at program start.
void ResetTextWindow();
