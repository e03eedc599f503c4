// A small program for trying the terminal driver in a real terminal: a main
// window with its menu bar (File, Exit) and, on the desktop, a form with a
// text field, a list and a button, and labels that show
// what arrived (the focused control, the last key up, the last click). The
// tmux test drives it. With --crash it faults on the first key after the
// screen is drawn, to show the terminal is restored after a crash.
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/forms.h"
#include "platform/terminal.h"

namespace {

using ui::Kind;

void ShowFocus(ui::Form& form, const char* name) {
  form["lblFocus"].caption = std::string("Focus: ") + name;
}

void Build(ui::Form& frmMain, ui::Form& frmDemo, bool crash) {
  ui::MenuItem& menuFile = frmMain.menu.Add("menuFile", nullptr, "&File");
  frmMain.menu.Add("menuFileExit", &menuFile, "E&xit").onClick = [] { ui::EndProgram(0); };

  frmDemo["lstItems"].AddItem("Alpha");
  frmDemo["lstItems"].AddItem("Beta");
  frmDemo["lstItems"].AddItem("Gamma");
  frmDemo["cmdOk"].defaultButton = true;

  for (const char* name : {"txtName", "lstItems", "cmdOk"}) {
    frmDemo[name].onGotFocus = [&frmDemo, name] { ShowFocus(frmDemo, name); };
  }
  frmDemo["lstItems"].onClick = [&frmDemo] {
    ui::Control& list = frmDemo["lstItems"];
    if (list.ListIndex() >= 0) frmDemo["lblEvent"].caption = "Item: " + list.List(list.ListIndex());
  };
  frmDemo["cmdOk"].onClick = [&frmDemo] {
    frmDemo["lblEvent"].caption = "OK pressed: " + frmDemo["txtName"].Text();
  };
  frmDemo.keyPreview = true;
  frmDemo.onKeyUp = [&frmDemo, crash](int keyCode, int shiftState) {
    if (crash) std::raise(SIGSEGV);
    frmDemo["lblKey"].caption =
        "KeyUp " + std::to_string(keyCode) + " shift " + std::to_string(shiftState);
  };
}

}  // namespace

int main(int argc, char** argv) {
  const bool crash = argc > 1 && std::string_view(argv[1]) == "--crash";
  std::string error;
  auto terminal = ui::OpenTerminal(error);
  if (!terminal) {
    std::fprintf(stderr, "termdemo: %s\n", error.c_str());
    return 1;
  }
  ui::Form frmMain("frmMain", "Terminal demo", 0, 0, 24, 80, {});
  ui::Form frmDemo("frmDemo", "Demo form", 2, 10, 18, 60,
                   {
                       {"lblName", Kind::Label, 1, 2, 1, 6, 0, "&Name:"},
                       {"txtName", Kind::TextBox, 1, 9, 1, 30, 1, ""},
                       {"lstItems", Kind::ListBox, 3, 2, 5, 20, 2, ""},
                       {"cmdOk", Kind::Button, 9, 2, 1, 8, 3, "&OK"},
                       {"lblFocus", Kind::Label, 11, 2, 1, 50, 4, ""},
                       {"lblEvent", Kind::Label, 12, 2, 1, 50, 5, ""},
                       {"lblKey", Kind::Label, 13, 2, 1, 50, 6, ""},
                   });
  Build(frmMain, frmDemo, crash);
  int status = 0;
  ui::Attach(*terminal);
  try {
    ui::SetMainWindow(frmMain);
    ui::Show(frmMain);
    ui::Show(frmDemo);
    ui::Run();
  } catch (const ui::ProgramEnd& end) {
    status = end.status;
  }
  ui::Detach();
  terminal.reset();
  return status;
}
