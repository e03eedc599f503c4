// PRINTER: the print destination dialog frmPrint. It keeps the last option
// and file name for the rest of the run; choosing the file goes on to its
// name. OK sets the print output to the port, or to the file name, once a
// file of that name may be written: an existing file is written over only
// when the user says so, and a file that cannot be written is told before
// anything is printed, the dialog staying open for another choice.
#include "reports/printer.h"

#include <utility>

#include "platform/files.h"
#include "platform/printout.h"
#include "platform/text.h"
#include "records/global.h"
#include "records/util.h"

PrintForm frmPrint;
bool PrintChosen = false;

namespace {

std::string ChosenName;  // the destination as the dialog shows it

void ShowFileName(bool shown) {
  frmPrint.lblFilename.visible = shown;
  frmPrint.txtFilename.visible = shown;
}

void Chosen(const std::string& destination, const std::string& shown) {
  printout::SetDestination(destination);
  ChosenName = shown;
  PrintChosen = true;
  ui::Hide(frmPrint);
}

// A file chosen: named, written over only with the user's yes, and
// writable. false, the dialog staying open, otherwise. The name is the typed
// one without blanks around it.
bool FileChosen() {
  const std::string name = text::Trim(frmPrint.txtFilename.Text());
  if (name.empty()) {
    ui::MsgBox("File name not entered");
    return false;
  }
  const std::string path = printout::FilePath(name);  // never a port, whatever it is called
  std::string cause;
  if (fs::KindOf(path, &cause) == fs::PathKind::File) {
    const std::string question = "File " + text::Shown(name) + " already exists." +
                                 std::string(text::kCrLf) + "Do you want to write over it?";
    if (ui::MsgBox(question, ui::Buttons::YesNo) != ui::Answer::Yes) return false;
    if (!fs::DeleteFile(path, &cause)) {
      ShowFileError("The old file could not be deleted: ", name, cause, ui::Buttons::Ok, "");
      return false;
    }
  }
  if (!printout::CanWriteFile(path, &cause)) {
    ShowFileError("Can't print to ", name, cause, ui::Buttons::Ok, "");
    return false;
  }
  Chosen(path, name);
  return true;
}

void cmdOK_Click() {
  PrintChosen = true;
  if (frmPrint.optFile.Value() != 0) {
    PrintChosen = FileChosen();
    return;
  }
  for (const auto& [option, port] :
       {std::pair{&frmPrint.optLPT2, "LPT2"}, std::pair{&frmPrint.optLPT3, "LPT3"}}) {
    if (option->Value() != 0) return Chosen(port, port);
  }
  Chosen("LPT1", "LPT1");
}

// Choosing a file goes on to its name, selected whole, so that typing
// replaces the name remembered from the last time.
void optFile_Click() {
  ShowFileName(true);
  ui::Control& name = frmPrint.txtFilename;
  name.SetFocus();
  if (!name.HasFocus()) return;  // the dialog is not on show yet
  name.SetSelStart(0);
  name.SetSelLength(text::Length(name.Text()));
}

void cmdCancel_Click() {
  ui::Hide(frmPrint);
  PrintChosen = false;
}

}  // namespace

PrintForm::PrintForm() : ui::Form("frmPrint", "", 7, 15, 13, 50) {
  // Enter prints where the options say, as in the program's other dialogs:
  // after Alt+2, or a file's name typed, nobody expects to Tab to Ok first.
  cmdOK.defaultButton = true;
  cmdCancel.cancelButton = true;
  for (ui::Control* option : {&optLPT1, &optLPT2, &optLPT3, &optFile}) option->group = 1;
  onLoad = [] {
    frmPrint.optLPT1.SetValue(1);
    ShowFileName(false);
  };
  optLPT1.onClick = [] { ShowFileName(false); };
  optLPT2.onClick = [] { ShowFileName(false); };
  optLPT3.onClick = [] { ShowFileName(false); };
  optFile.onClick = optFile_Click;
  cmdOK.onClick = cmdOK_Click;
  cmdCancel.onClick = cmdCancel_Click;
}

bool ShowPrintDialog(const std::string& caption) {
  frmPrint.caption = caption;
  PrintChosen = false;
  ui::Show(frmPrint, true);
  return PrintChosen;
}

void ShowPrinted() {
  ShowStatus("Printed to " + text::Shown(ChosenName));
  ui::AtNextKey([] { ShowStatus(""); });
}

void ResetPrintDialog() {
  ui::Renew(frmPrint);
  PrintChosen = false;
  ChosenName.clear();
}
