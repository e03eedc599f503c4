// The template dialog frmTemplate. The four templates are read afresh at every
// opening; the option buttons switch the one on show, keeping the edits of
// each in TemplateTexts, and OK writes all four. A template that cannot be
// written is told and the dialog stays open with every edit, so OK may be
// chosen again once the cause is removed; Cancel writes nothing.
#include "screens/template.h"

#include <cstddef>
#include <vector>

#include "platform/files.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "records/util.h"

TemplateForm frmTemplate;
std::array<std::string, 4> TemplateTexts;
std::int16_t ShownTemplate = 0;

namespace {

// Templates that exist but could not be read at this opening (the user was
// told so): OK leaves such a file as it is while its template stays empty,
// rather than putting an empty template in place of a text nobody saw.
std::array<bool, 4> Unreadable{};

std::string TemplatePath(const std::string& name) {
  return fs::Join(ProjectDirOf(CurrentProject), name);
}

// ReadTemplate gives "" both for an empty file and for one it could not read.
bool CouldNotRead(const std::string& name, const std::string& text) {
  const std::string path = TemplatePath(name);
  if (!text.empty() || fs::KindOf(path) == fs::PathKind::Missing) return false;
  std::vector<std::string> lines;
  return !fs::ReadLines(path, lines);
}

void StoreShownTemplate() {
  if (ShownTemplate >= 1 && ShownTemplate <= 4) {
    TemplateTexts[static_cast<std::size_t>(ShownTemplate - 1)] = frmTemplate.txtTemplate.Text();
  }
}

void optDescription_Click() {
  ShowTemplate(1);
}
void optInvestigation_Click() {
  ShowTemplate(2);
}
void optResolution_Click() {
  ShowTemplate(3);
}
void optVerification_Click() {
  ShowTemplate(4);
}

void cmdOk_Click() {
  ShowStatus("Saving template setup");
  StoreShownTemplate();
  bool saved = true;
  for (std::size_t i = 0; i < kTemplateFiles.size() && saved; ++i) {
    if (Unreadable[i] && TemplateTexts[i].empty()) continue;
    saved = WriteTemplate(kTemplateFiles[i], TemplateTexts[i]);
  }
  ShowStatus("");
  if (saved) ui::Hide(frmTemplate);
}

void cmdCancel_Click() {
  ui::Hide(frmTemplate);
}

}  // namespace

TemplateForm::TemplateForm() : ui::Form("frmTemplate", "Template Setup", 0, 0, 25, 80) {
  optDescription.SetValue(1);
  txtTemplate.multiLine = true;
  cmdCancel.cancelButton = true;  // Esc, as in the program's other dialogs
  optDescription.onClick = optDescription_Click;
  optInvestigation.onClick = optInvestigation_Click;
  optResolution.onClick = optResolution_Click;
  optVerification.onClick = optVerification_Click;
  cmdOk.onClick = cmdOk_Click;
  cmdCancel.onClick = cmdCancel_Click;
}

void TemplateForm::Show() {
  ShownTemplate = 0;  // what the field still shows is read afresh below
  optDescription.SetValue(1);
  ShowStatus("Reading template files");
  for (std::size_t i = 0; i < kTemplateFiles.size(); ++i) {
    TemplateTexts[i] = ReadTemplate(kTemplateFiles[i]);
    Unreadable[i] = CouldNotRead(kTemplateFiles[i], TemplateTexts[i]);
  }
  txtTemplate.SetText(TemplateTexts[0]);
  ShownTemplate = 1;
  ShowStatus("");
  txtTemplate.SetFocus();
  ui::Show(*this, true);
}

void ShowTemplate(int n) {
  if (n < 1 || n > 4) return;
  StoreShownTemplate();
  frmTemplate.txtTemplate.SetText(TemplateTexts[static_cast<std::size_t>(n - 1)]);
  ShownTemplate = static_cast<std::int16_t>(n);
}

bool WriteTemplate(const std::string& name, const std::string& text) {
  const std::string path = TemplatePath(name);
  std::string cause;
  if (fs::WriteFileAtomic(path, text + "\r\n", &cause)) return true;
  ShowFileError("The template could not be saved to file ", path, cause);
  return false;
}

void ResetTemplate() {
  ui::Renew(frmTemplate);
  TemplateTexts = {};
  ShownTemplate = 0;
  Unreadable = {};
}
