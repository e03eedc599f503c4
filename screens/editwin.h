// The text window frmEditWin: one of a report's four long texts at a time,
// below the data form or over the whole desktop. Its caption names the text.
#pragma once

#include <string>

#include "platform/forms.h"

struct EditWinForm : ui::Form {
  EditWinForm();
  ui::Control& txtInfo;
};

extern EditWinForm frmEditWin;

// The content of txtInfo when the program last took note of it.
extern std::string ShownTextSnapshot;

inline constexpr const char* kDescriptionCaption = "Problem Description";
inline constexpr const char* kInvestigationCaption = "Problem Investigation";
inline constexpr const char* kResolutionCaption = "Problem Resolution";
inline constexpr const char* kVerificationCaption = "Problem Verification";
