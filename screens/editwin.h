// The text window frmEditWin: one of a report's four long texts at a time,
// below the data form or over the whole desktop. Its caption names the text.
#pragma once

#include <string>
#include <string_view>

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

// Copies the text window's content into the entry of ReportTexts its caption
// names.
void StoreShownText();
// Shows the entry of ReportTexts that a caption names, under that caption,
// and takes note of it; the focus is left where it is.
void ShowTextOf(std::string_view caption);

// What the text window asks of the main window, which hands these in when it
// is made: the Edit menu follows the text's focus, and Tab goes on to a later
// text only while the Window menu offers it.
extern void (*OnTextFocus)(bool focused);
extern bool (*TextOffered)(std::string_view caption);

// Builds the text window anew and forgets the snapshot, as at program start.
void ResetTextWindow();
