// The problem data form frmProbRpt. Shown by View and by the report commands
// at the top of the desktop; the text window fills the rows under it. Every
// field is designed disabled: a command opens the ones it needs. Its hidden
// lists hold the current project's setup and the states Modify offers.
#include "screens/pr.h"

ProbRptForm frmProbRpt;

namespace {

using ui::Kind;

}  // namespace

ProbRptForm::ProbRptForm()
    : ui::Form("frmProbRpt", "Problem Data", 0, 0, 23, 80,
               {
                   // clang-format off
                   // name             kind            row col h  w   tab caption             index
                   {"Label5",          Kind::Label,    0,  0,  1, 2,  46, ""},
                   {"Label1",          Kind::Label,    1,  2,  1, 7,  25, "Project"},
                   {"Label2",          Kind::Label,    1,  12, 1, 5,  24, "Title"},
                   {"lblNumber",       Kind::Label,    1,  70, 1, 6,  0,  "Number"},
                   {"txtProject",      Kind::TextBox,  2,  2,  1, 8,  41, ""},
                   {"txtTitle",        Kind::TextBox,  2,  12, 1, 56, 1,  ""},
                   {"txtNumber",       Kind::TextBox,  2,  71, 1, 4,  40, ""},
                   {"lblOrignator",    Kind::Label,    4,  2,  1, 10, 26, "Originator"},
                   {"txtOriginator",   Kind::TextBox,  4,  13, 1, 25, 2,  ""},
                   {"txtOrigDate",     Kind::TextBox,  4,  40, 1, 9,  3,  ""},
                   {"Label8",          Kind::Label,    4,  56, 1, 6,  30, "Status"},
                   {"txtStatus",       Kind::TextBox,  4,  63, 1, 12, 4,  ""},
                   {"lblStatus",       Kind::Label,    4,  75, 1, 2,  49, ""},
                   {"Label9",          Kind::Label,    6,  10, 1, 8,  31, "Priority"},
                   {"txtPriority",     Kind::TextBox,  6,  19, 1, 11, 5,  ""},
                   {"lblPriority",     Kind::Label,    6,  30, 1, 2,  43, ""},
                   {"Label7",          Kind::Label,    7,  6,  1, 12, 29, "Problem Type"},
                   {"txtProbType",     Kind::TextBox,  7,  19, 1, 30, 6,  ""},
                   {"lblProbType",     Kind::Label,    7,  49, 1, 2,  47, ""},
                   {"chkNotify",       Kind::CheckBox, 7,  57, 1, 3,  8,  ""},
                   {"Label6",          Kind::Label,    7,  61, 1, 15, 51, "Notify Customer"},
                   {"Label3",          Kind::Label,    8,  2,  1, 16, 38, "Detection Method"},
                   {"txtDetect",       Kind::TextBox,  8,  19, 1, 30, 7,  ""},
                   {"lblDetect",       Kind::Label,    8,  49, 1, 2,  48, ""},
                   {"chkAttachment",   Kind::CheckBox, 8,  57, 1, 3,  9,  ""},
                   {"Label15",         Kind::Label,    8,  61, 1, 10, 52, "Attachment"},
                   {"Label18",         Kind::Label,    10, 44, 2, 5,  39, "Est. Hours"},
                   {"Label16",         Kind::Label,    10, 51, 2, 5,  37, "Act. Hours"},
                   {"Label10",         Kind::Label,    10, 58, 1, 10, 32, "Completion"},
                   {"Label14",         Kind::Label,    11, 22, 1, 12, 36, "Assigned to"},
                   {"Label13",         Kind::Label,    11, 61, 1, 4,  35, "Date"},
                   {"lblAssign",       Kind::Label,    12, 2,  1, 13, 27, "Investigation"},
                   {"txtInvestigator", Kind::TextBox,  12, 16, 1, 25, 10, ""},
                   {"lblInvestigator", Kind::Label,    12, 41, 1, 2,  53, ""},
                   {"txtHours",        Kind::TextBox,  12, 44, 1, 4,  11, "",                 0},
                   {"txtHours",        Kind::TextBox,  12, 51, 1, 4,  12, "",                 3},
                   {"txtInvDate",      Kind::TextBox,  12, 58, 1, 9,  13, ""},
                   {"Label12",         Kind::Label,    13, 5,  1, 10, 34, "Resolution"},
                   {"txtResolver",     Kind::TextBox,  13, 16, 1, 25, 14, ""},
                   {"lblResolver",     Kind::Label,    13, 41, 1, 2,  54, ""},
                   {"txtHours",        Kind::TextBox,  13, 44, 1, 4,  15, "",                 1},
                   {"txtHours",        Kind::TextBox,  13, 51, 1, 4,  16, "",                 4},
                   {"txtResDate",      Kind::TextBox,  13, 58, 1, 9,  17, ""},
                   {"Label4",          Kind::Label,    14, 3,  1, 12, 28, "Verification"},
                   {"txtVerifier",     Kind::TextBox,  14, 16, 1, 25, 18, ""},
                   {"lblVerifier",     Kind::Label,    14, 41, 1, 2,  55, ""},
                   {"txtHours",        Kind::TextBox,  14, 44, 1, 4,  19, "",                 2},
                   {"txtHours",        Kind::TextBox,  14, 51, 1, 4,  20, "",                 5},
                   {"txtVerDate",      Kind::TextBox,  14, 58, 1, 9,  21, ""},
                   {"Label11",         Kind::Label,    16, 6,  1, 9,  33, "Closed by"},
                   {"txtCloser",       Kind::TextBox,  16, 16, 1, 25, 22, ""},
                   {"txtCloseDate",    Kind::TextBox,  16, 44, 1, 9,  23, ""},
                   {"lstPriority",     Kind::ListBox,  18, 3,  4, 15, 42, ""},
                   {"lstProbType",     Kind::ListBox,  18, 19, 4, 15, 44, ""},
                   {"lstDetect",       Kind::ListBox,  18, 35, 4, 13, 45, ""},
                   {"lstStatus",       Kind::ListBox,  18, 49, 6, 13, 50, ""},
                   {"txtLast",         Kind::TextBox,  19, 63, 1, 13, 56, ""},
                   // clang-format on
               }),
      txtProject((*this)["txtProject"]),
      txtTitle((*this)["txtTitle"]),
      txtNumber((*this)["txtNumber"]),
      txtOriginator((*this)["txtOriginator"]),
      txtOrigDate((*this)["txtOrigDate"]),
      txtStatus((*this)["txtStatus"]),
      lblStatus((*this)["lblStatus"]),
      txtPriority((*this)["txtPriority"]),
      lblPriority((*this)["lblPriority"]),
      txtProbType((*this)["txtProbType"]),
      lblProbType((*this)["lblProbType"]),
      chkNotify((*this)["chkNotify"]),
      txtDetect((*this)["txtDetect"]),
      lblDetect((*this)["lblDetect"]),
      chkAttachment((*this)["chkAttachment"]),
      txtInvestigator((*this)["txtInvestigator"]),
      lblInvestigator((*this)["lblInvestigator"]),
      txtInvDate((*this)["txtInvDate"]),
      txtResolver((*this)["txtResolver"]),
      lblResolver((*this)["lblResolver"]),
      txtResDate((*this)["txtResDate"]),
      txtVerifier((*this)["txtVerifier"]),
      lblVerifier((*this)["lblVerifier"]),
      txtVerDate((*this)["txtVerDate"]),
      txtCloser((*this)["txtCloser"]),
      txtCloseDate((*this)["txtCloseDate"]),
      txtHours{&at("txtHours", 0), &at("txtHours", 1), &at("txtHours", 2),
               &at("txtHours", 3), &at("txtHours", 4), &at("txtHours", 5)},
      lstPriority((*this)["lstPriority"]),
      lstProbType((*this)["lstProbType"]),
      lstDetect((*this)["lstDetect"]),
      lstStatus((*this)["lstStatus"]),
      txtLast((*this)["txtLast"]) {
  for (ui::Control* field : DataFormFields()) field->enabled = false;
  for (ui::Control* list : {&lstPriority, &lstProbType, &lstDetect, &lstStatus}) {
    list->sorted = list != &lstStatus;
    list->visible = false;
    list->tabStop = false;
  }
  txtProject.enabled = false;
  txtNumber.enabled = false;
}

std::array<ui::Control*, 25> DataFormFields() {
  ProbRptForm& f = frmProbRpt;
  return {&f.txtLast,         &f.txtTitle,      &f.txtPriority, &f.txtDetect,     &f.txtProbType,
          &f.txtStatus,       &f.chkAttachment, &f.chkNotify,   &f.txtOriginator, &f.txtOrigDate,
          &f.txtInvestigator, &f.txtResolver,   &f.txtVerifier, f.txtHours[0],    f.txtHours[1],
          f.txtHours[2],      f.txtHours[3],    f.txtHours[4],  f.txtHours[5],    &f.txtInvDate,
          &f.txtResDate,      &f.txtVerDate,    &f.txtCloser,   &f.txtCloseDate,  &f.txtProject};
}
