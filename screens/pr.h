// The problem data form frmProbRpt: one report's fields. It also keeps the
// current project's value lists (priorities, problem types, detection
// methods) in hidden sorted lists, which the field pick lists offer.
#pragma once

#include <vector>

#include "platform/forms.h"

// Lays out one report's fields on a grid of character rows and columns, each control with a fixed
// place and tab position. A choice field works with a hidden list: keys move the list's current
// entry, and the field takes that entry's text. The investigator, resolver and verifier fields
// take free text and can draw on the list UserList supplies. The constructor starts text boxes and
// check boxes disabled, and DataFormFields gives commands the set to open. The last tab stop hands
// the focus on to the text window, so Tab runs through both windows.
struct ProbRptForm : ui::Form {
  using Kind = ui::Kind;
  // The controls below are added by member initializers, which run before the constructor's body;
  // the body can therefore already go through controls(). It wires the handlers on frmProbRpt by
  // name, so the type serves that one object only.
  ProbRptForm();

  // clang-format off
  //                              name               kind            row col h  w   tab caption
  ui::Control& Label5          = Add({"Label5",          Kind::Label,    0,  0,  1, 2,  46, ""});
  ui::Control& Label1          = Add({"Label1",          Kind::Label,    1,  2,  1, 7,  25, "Project"});
  ui::Control& Label2          = Add({"Label2",          Kind::Label,    1,  12, 1, 5,  24, "Title"});
  ui::Control& lblNumber       = Add({"lblNumber",       Kind::Label,    1,  70, 1, 6,  0,  "Number"});
  ui::Control& txtProject      = Add({"txtProject",      Kind::TextBox,  2,  2,  1, 8,  41, ""});
  ui::Control& txtTitle        = Add({"txtTitle",        Kind::TextBox,  2,  12, 1, 56, 1,  ""});
  // The constructor widens this to 5, so it covers columns 71 to 75.
  ui::Control& txtNumber       = Add({"txtNumber",       Kind::TextBox,  2,  71, 1, 4,  40, ""});
  ui::Control& lblOrignator    = Add({"lblOrignator",    Kind::Label,    4,  2,  1, 10, 26, "Originator"});
  // Limited to kNameWidth characters like the other people fields, but without an arrow or a pick
  // list.
  ui::Control& txtOriginator   = Add({"txtOriginator",   Kind::TextBox,  4,  13, 1, 25, 2,  ""});
  ui::Control& txtOrigDate     = Add({"txtOrigDate",     Kind::TextBox,  4,  40, 1, 9,  3,  ""});
  ui::Control& Label8          = Add({"Label8",          Kind::Label,    4,  56, 1, 6,  30, "Status"});
  // Only F4 opens the list here; Down steps through the entries even with Shift, Ctrl or Alt held,
  // unlike in the other choice fields.
  ui::Control& txtStatus       = Add({"txtStatus",       Kind::TextBox,  4,  63, 1, 12, 4,  ""});
  // The arrow button of txtStatus, placed right after it: 63 + 12 = 75. The caption is empty until
  // Form_Load sets kPickArrow, as for the other six arrows.
  ui::Control& lblStatus       = Add({"lblStatus",       Kind::Label,    4,  75, 1, 2,  49, ""});
  ui::Control& Label9          = Add({"Label9",          Kind::Label,    6,  10, 1, 8,  31, "Priority"});
  ui::Control& txtPriority     = Add({"txtPriority",     Kind::TextBox,  6,  19, 1, 11, 5,  ""});
  ui::Control& lblPriority     = Add({"lblPriority",     Kind::Label,    6,  30, 1, 2,  43, ""});
  ui::Control& Label7          = Add({"Label7",          Kind::Label,    7,  6,  1, 12, 29, "Problem Type"});
  ui::Control& txtProbType     = Add({"txtProbType",     Kind::TextBox,  7,  19, 1, 30, 6,  ""});
  ui::Control& lblProbType     = Add({"lblProbType",     Kind::Label,    7,  49, 1, 2,  47, ""});
  // Tab position 8 puts this after txtDetect (7), although it is declared first and stands a row
  // higher. Its text is a label of its own, Label6.
  ui::Control& chkNotify       = Add({"chkNotify",       Kind::CheckBox, 7,  57, 1, 3,  8,  ""});
  ui::Control& Label6          = Add({"Label6",          Kind::Label,    7,  61, 1, 15, 51, "Notify Customer"});
  ui::Control& Label3          = Add({"Label3",          Kind::Label,    8,  2,  1, 16, 38, "Detection Method"});
  ui::Control& txtDetect       = Add({"txtDetect",       Kind::TextBox,  8,  19, 1, 30, 7,  ""});
  ui::Control& lblDetect       = Add({"lblDetect",       Kind::Label,    8,  49, 1, 2,  48, ""});
  ui::Control& chkAttachment   = Add({"chkAttachment",   Kind::CheckBox, 8,  57, 1, 3,  9,  ""});
  ui::Control& Label15         = Add({"Label15",         Kind::Label,    8,  61, 1, 10, 52, "Attachment"});
  // Five columns wide and two rows high, so that the ten characters of the caption stand in rows
  // 10 and 11, just above the hours.
  ui::Control& Label18         = Add({"Label18",         Kind::Label,    10, 44, 2, 5,  39, "Est. Hours"});
  ui::Control& Label16         = Add({"Label16",         Kind::Label,    10, 51, 2, 5,  37, "Act. Hours"});
  ui::Control& Label10         = Add({"Label10",         Kind::Label,    10, 58, 1, 10, 32, "Completion"});
  ui::Control& Label14         = Add({"Label14",         Kind::Label,    11, 22, 1, 12, 36, "Assigned to"});
  ui::Control& Label13         = Add({"Label13",         Kind::Label,    11, 61, 1, 4,  35, "Date"});
  ui::Control& lblAssign       = Add({"lblAssign",       Kind::Label,    12, 2,  1, 13, 27, "Investigation"});
  // When this field is left with no pick list open, or a name is chosen from its list, an empty
  // txtResolver takes the same name. A resolver already filled in is not touched.
  ui::Control& txtInvestigator = Add({"txtInvestigator", Kind::TextBox,  12, 16, 1, 25, 10, ""});
  ui::Control& lblInvestigator = Add({"lblInvestigator", Kind::Label,    12, 41, 1, 2,  53, ""});
  // Estimated hours 0-2 and actual hours 3-5, each of investigation,
  // resolution and verification: a grid beside the three people.
  ui::ControlArray<6> txtHours = AddArray({
      {"txtHours",                               Kind::TextBox,  12, 44, 1, 4,  11, ""},
      {"txtHours",                               Kind::TextBox,  13, 44, 1, 4,  15, ""},
      {"txtHours",                               Kind::TextBox,  14, 44, 1, 4,  19, ""},
      {"txtHours",                               Kind::TextBox,  12, 51, 1, 4,  12, ""},
      {"txtHours",                               Kind::TextBox,  13, 51, 1, 4,  16, ""},
      {"txtHours",                               Kind::TextBox,  14, 51, 1, 4,  20, ""},
  });
  // Tab goes along each row of the grid before the next: investigator 10, estimated hours 11,
  // actual hours 12, this date 13, then the resolver 14.
  ui::Control& txtInvDate      = Add({"txtInvDate",      Kind::TextBox,  12, 58, 1, 9,  13, ""});
  ui::Control& Label12         = Add({"Label12",         Kind::Label,    13, 5,  1, 10, 34, "Resolution"});
  ui::Control& txtResolver     = Add({"txtResolver",     Kind::TextBox,  13, 16, 1, 25, 14, ""});
  ui::Control& lblResolver     = Add({"lblResolver",     Kind::Label,    13, 41, 1, 2,  54, ""});
  ui::Control& txtResDate      = Add({"txtResDate",      Kind::TextBox,  13, 58, 1, 9,  17, ""});
  ui::Control& Label4          = Add({"Label4",          Kind::Label,    14, 3,  1, 12, 28, "Verification"});
  ui::Control& txtVerifier     = Add({"txtVerifier",     Kind::TextBox,  14, 16, 1, 25, 18, ""});
  ui::Control& lblVerifier     = Add({"lblVerifier",     Kind::Label,    14, 41, 1, 2,  55, ""});
  ui::Control& txtVerDate      = Add({"txtVerDate",      Kind::TextBox,  14, 58, 1, 9,  21, ""});
  ui::Control& Label11         = Add({"Label11",         Kind::Label,    16, 6,  1, 9,  33, "Closed by"});
  // Neither this field nor the date beside it gets a handler in WireHandlers: there is no pick
  // list and no caret wrapping here.
  ui::Control& txtCloser       = Add({"txtCloser",       Kind::TextBox,  16, 16, 1, 25, 22, ""});
  ui::Control& txtCloseDate    = Add({"txtCloseDate",    Kind::TextBox,  16, 44, 1, 9,  23, ""});
  // The only one of the four lists with a click handler, which copies its current entry into
  // txtPriority and does nothing when there is none.
  ui::Control& lstPriority     = Add({"lstPriority",     Kind::ListBox,  18, 3,  4, 15, 42, ""});
  ui::Control& lstProbType     = Add({"lstProbType",     Kind::ListBox,  18, 19, 4, 15, 44, ""});
  ui::Control& lstDetect       = Add({"lstDetect",       Kind::ListBox,  18, 35, 4, 13, 45, ""});
  // Not sorted, unlike the other three lists: the entries stay in the order they were added.
  ui::Control& lstStatus       = Add({"lstStatus",       Kind::ListBox,  18, 49, 6, 13, 50, ""});
  // Has the highest tab position, 56. On getting the focus it passes it to txtInfo if that is
  // enabled. Being a text box, it too starts disabled and is among DataFormFields.
  ui::Control& txtLast         = Add({"txtLast",         Kind::TextBox,  19, 63, 1, 13, 56, ""});
  // clang-format on
};

// The handlers reach the form through this name, and ResetDataForm renews this same object.
extern ProbRptForm frmProbRpt;

// The report's fields: every text field and check box of the form, which the
// commands open for input and ClearDataForm closes again.
std::vector<ui::Control*> DataFormFields();

// The user list the people fields pick from (frmSelUser.lstUsers: every user
// name as stored, sorted), handed in by the shell, which owns it.
extern const ui::Control* (*UserList)();

// Builds the data form anew from its design, as at program start.
void ResetDataForm();
