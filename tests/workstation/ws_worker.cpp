// One headless workstation for the workstation tests: the program as after
// sign-on, on a home made by the test, driven line by line from stdin.
//
//   ws_worker HOME DIR USER PRIVILEGES
//
// HOME is the shared home (project ALPHA), DIR the workstation's own folder
// (its local copy lands there), PRIVILEGES the letters O, A, C, S of the
// user's Standard, AssignPR, CLOSEPR and Setup flags ("." for one not held).
//
// Commands, one a line:
//   current N            make report N the current line of the list
//   start VERB           new, assign, postpone, investigate, resolve, verify,
//                        fail, close or modify, as the EditPR menu starts it
//   field NAME VALUE     a data-form field's text (txtTitle, txtHours(3), ...)
//   check NAME 0|1       a data-form check box
//   text WHICH VALUE     Description, Investigation, Resolution or
//                        Verification, reached through the Window menu;
//                        "\n" in VALUE is a line break
//   save                 Save ("saving" is printed as it begins)
//   cancel               Cancel
//   list                 prints every line of the problem list
//   show                 prints the current report as read
//   refresh              brings the local copy up to date and reads the
//                        current report again, as a command does first, and
//                        counts the list again
//   copy                 prints "copy PATH", the local copy's full path
//   echo TEXT            prints "echo TEXT" (the end of a batch of commands)
//   wait-file PATH       waits until the file exists (a start barrier)
//   quit                 Exit
// Every message box is printed as "box TITLE|TEXT" (CR and LF as \r and \n)
// and answered by the next line, "answer ok|yes|no|cancel|retry|abort|ignore";
// the workstation holds in the box until that line comes, which lets a test
// order two workstations. Each command ends with "ready edit" or "ready list".
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "list/pr_list.h"
#include "list/problist.h"
#include "platform/files.h"
#include "platform/forms.h"
#include "platform/script.h"
#include "platform/text.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "screens/editwin.h"
#include "screens/pr.h"
#include "setup/config.h"
#include "shell/mainmenu.h"
#include "tests/worker_text.h"
#include "workflow/editpr.h"

namespace {

// A protocol error of the test's: the worker says so and stops.
[[noreturn]] void Stop(const std::string& why) {
  std::cout << "failure " << why << std::endl;
  std::_Exit(3);
}

// "\n" in a value becomes the CR LF line break of the program's texts.
std::string Unescaped(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
      out += "\r\n";
      ++i;
    } else {
      out += value[i];
    }
  }
  return out;
}

std::optional<ui::Answer> AnswerOf(const std::string& word) {
  if (word == "ok") return ui::Answer::Ok;
  if (word == "yes") return ui::Answer::Yes;
  if (word == "no") return ui::Answer::No;
  if (word == "cancel") return ui::Answer::Cancel;
  if (word == "retry") return ui::Answer::Retry;
  if (word == "abort") return ui::Answer::Abort;
  if (word == "ignore") return ui::Answer::Ignore;
  return std::nullopt;
}

// The script driver, fed from stdin: a message box that the script does not
// expect yet is printed, and the next line answers it.
class StdinDriver : public ui::ScriptDriver {
 public:
  ui::Event Next(const ui::WaitState& state, bool wait) override {
    // The rest of an answer under way comes first (a click is two events).
    ui::Event pending = ScriptDriver::Next(state, false);
    if (pending.type != ui::Event::Type::None || !wait) return pending;
    if (Done()) {
      if (!state.messageBox) {
        Stop(std::string("the program waits for input") +
             (state.inputBox ? " in the input box " + Escaped(state.text) : ""));
      }
      std::cout << "box " << state.title << "|" << Escaped(state.text) << std::endl;
      std::string line;
      if (!std::getline(std::cin, line)) Stop("input ended in a message box");
      const std::optional<ui::Answer> answer =
          line.rfind("answer ", 0) == 0 ? AnswerOf(line.substr(7)) : std::nullopt;
      if (!answer) Stop("the box is answered by \"" + line + "\"");
      ExpectBox(state.text, *answer, state.title);
    }
    return ScriptDriver::Next(state, wait);
  }
};

StdinDriver driver;

bool Editing() {
  return frmMainMenu.menuSave.visible;
}

void Ready() {
  std::cout << "ready " << (Editing() ? "edit" : "list") << std::endl;
}

std::optional<Action> ActionOf(const std::string& verb) {
  struct Verb {
    const char* word;
    Action action;
  };
  static constexpr Verb verbs[] = {
      {"new", Action::Originate},     {"assign", Action::Assign},
      {"postpone", Action::Postpone}, {"investigate", Action::Investigate},
      {"resolve", Action::Resolve},   {"verify", Action::Verify},
      {"fail", Action::Fail},         {"close", Action::Close},
      {"modify", Action::Modify},
  };
  for (const Verb& v : verbs) {
    if (verb == v.word) return v.action;
  }
  return std::nullopt;
}

// A field by its name, "txtHours(3)" for a member of an array.
ui::Control& FieldOf(const std::string& name) {
  const std::size_t open = name.find('(');
  try {
    if (open == std::string::npos) return frmProbRpt.at(name, -1);
    return frmProbRpt.at(name.substr(0, open), std::atoi(name.c_str() + open + 1));
  } catch (const std::out_of_range&) {
    Stop("no field " + name);
  }
}

// The current line of the list on report n, as a click on its line makes it.
void MakeCurrent(int number) {
  for (ListPosition p = 1; p <= SelectedCount; ++p) {
    ListPosition target = p;
    MoveToPosition(target);
    if (ProblemRecord.Number != number) continue;
    ListPosition top = p < kListRows - 2 ? 0 : p - kListRows / 2;
    ShowListPage(top, target);
    return;
  }
  Stop("report " + std::to_string(number) + " is not in the list");
}

// A text of the report, shown through the Window menu as the user would.
void SetText(const std::string& which, const std::string& value) {
  MainMenuForm& m = frmMainMenu;
  ui::MenuItem* item = which == "Description"     ? &m.menuWinDes
                       : which == "Investigation" ? &m.menuWinInv
                       : which == "Resolution"    ? &m.menuWinRes
                       : which == "Verification"  ? &m.menuWinVer
                                                  : nullptr;
  if (!item) Stop("no text " + which);
  if (frmEditWin.caption != "Problem " + which) {
    m.menuWindow.onClick();  // opening the menu keeps the text shown
    if (!item->enabled) Stop("the Window menu does not offer " + which);
    item->onClick();
  }
  if (!frmEditWin.txtInfo.enabled) Stop("the " + which + " text is read-only");
  frmEditWin.txtInfo.SetText(Unescaped(value));
}

void ShowCurrent() {
  std::cout << "record " << NumberText(ProblemRecord.Number) << " status "
            << static_cast<int>(ProblemRecord.Status) << " title "
            << text::TrimRight(ProblemRecord.Title) << std::endl;
}

// Runs one command line; false at quit.
bool Run(const std::string& line) {
  const std::size_t space = line.find(' ');
  const std::string verb = line.substr(0, space);
  const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
  const std::size_t space2 = rest.find(' ');
  const std::string name = rest.substr(0, space2);
  const std::string value = space2 == std::string::npos ? "" : rest.substr(space2 + 1);
  if (verb == "current") {
    MakeCurrent(std::atoi(rest.c_str()));
  } else if (verb == "start") {
    const std::optional<Action> action = ActionOf(rest);
    if (!action) Stop("no command " + rest);
    frmMainMenu.menuEditPR.onClick();  // the menu opens on the report's commands
    StartCommand(*action);
  } else if (verb == "field") {
    FieldOf(name).SetText(value);
  } else if (verb == "check") {
    FieldOf(name).SetValue(std::atoi(value.c_str()));
  } else if (verb == "text") {
    SetText(name, value);
  } else if (verb == "save") {
    std::cout << "saving" << std::endl;
    SaveReport();
  } else if (verb == "cancel") {
    frmMainMenu.menuCancel.onClick();
  } else if (verb == "list") {
    for (int row = 0; row < kListRows; ++row) {
      std::cout << "line " << frmProbList.lblProblem[row].caption << "\n";
    }
  } else if (verb == "show") {
    ShowCurrent();
  } else if (verb == "refresh") {
    RefreshLocalDatabase();  // a report gone from the copy is told in a box
    RefreshProblemList();
  } else if (verb == "copy") {
    std::cout << "copy " << fs::Join(fs::CurrentDir(), LocalCopyPath) << std::endl;
  } else if (verb == "echo") {
    std::cout << "echo " << rest << std::endl;
  } else if (verb == "wait-file") {
    while (!fs::FileExists(rest)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } else if (verb == "quit") {
    CloseLocalCopy();
    std::cout << "bye" << std::endl;
    return false;
  } else {
    Stop("unknown command \"" + line + "\"");
  }
  Ready();
  return true;
}

void SignOn(const std::string& user, const std::string& privileges) {
  const auto has = [&](char letter) -> std::int16_t {
    return privileges.find(letter) != std::string::npos ? 1 : 0;
  };
  CurrentUser = user;
  UserRecord = {user, has('O'), has('A'), has('C'), has('S'), ""};
  ui::SetMainWindow(frmMainMenu);
  ui::Show(frmMainMenu);
  EnterListMode();
  ReadPriorities();
  ReadProblemTypes();
  ReadDetectMethods();
  ReadWorkflowOptions();
  OpenProblemList();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: ws_worker HOME DIR USER PRIVILEGES\n";
    return 2;
  }
  if (chdir(argv[2]) != 0) Stop(std::string("no folder ") + argv[2]);
  SetHome(argv[1]);
  SetCurrentProject("ALPHA");
  ui::Attach(driver);
  try {
    SignOn(argv[3], argv[4]);
    Ready();
    for (std::string line; std::getline(std::cin, line);) {
      if (!Run(line)) return 0;
    }
  } catch (const ui::ScriptFailure& e) {
    Stop(Escaped(e.what()));
  } catch (const ui::ProgramEnd& end) {
    std::cout << "ended " << end.status << std::endl;
    CloseLocalCopy();
    return 4;
  }
  CloseLocalCopy();
  return 0;
}
