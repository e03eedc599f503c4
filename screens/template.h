// The template dialog frmTemplate of the Setup menu: the project's four text
// templates, one on show at a time, saved together by OK.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/forms.h"

struct TemplateForm : ui::Form {
  using Kind = ui::Kind;
  TemplateForm();

  // Reads the four templates afresh and shows the Description's; returns when
  // OK has saved them all or Cancel closed the dialog. The caller hides and
  // shows again what the dialog covers.
  void Show();

  // clang-format off
  //                               name               kind           row col h   w   tab caption
  ui::Control& optDescription   = Add({"optDescription",   Kind::Option,  4,  4,  1,  16, 1,  "&Description"});
  ui::Control& optInvestigation = Add({"optInvestigation", Kind::Option,  5,  4,  1,  18, 2,  "&Investigation"});
  ui::Control& optResolution    = Add({"optResolution",    Kind::Option,  6,  4,  1,  18, 3,  "&Resolution"});
  ui::Control& optVerification  = Add({"optVerification",  Kind::Option,  7,  4,  1,  17, 4,  "&Verification"});
  ui::Control& cmdOk            = Add({"cmdOk",            Kind::Button,  5,  32, 3,  12, 5,  "&Ok"});
  ui::Control& cmdCancel        = Add({"cmdCancel",        Kind::Button,  5,  51, 3,  12, 6,  "&Cancel"});
  ui::Control& txtTemplate      = Add({"txtTemplate",      Kind::TextBox, 11, 0,  12, 78, 0,  ""});
  // clang-format on
};

extern TemplateForm frmTemplate;

// The templates' files in the project directory, in the order of
// TemplateTexts: Description, Investigation, Resolution, Verification.
inline constexpr std::array<const char*, 4> kTemplateFiles = {"DES.TEM", "INV.TEM", "RES.TEM",
                                                              "VER.TEM"};

// The four templates while the dialog edits them, in the order of
// kTemplateFiles; read afresh at every opening.
extern std::array<std::string, 4> TemplateTexts;
// Which template the text field shows, 1 to 4 in that order; 0 before the
// dialog is first used.
extern std::int16_t ShownTemplate;

// Keeps the text on show in its template and shows template n (1 to 4).
void ShowTemplate(int n);

// Writes a template of the current project: the text followed by one CR LF,
// replacing the file whole, so a failure leaves the old template as it was. A
// failure is told with the file and its cause; false then.
bool WriteTemplate(const std::string& name, const std::string& text);

// Builds the dialog anew and forgets the templates, as at program start.
void ResetTemplate();
