// A workstation that saves, for the fault tests: the program after sign-on on
// a home made by the test, running the program's own save (WriteReport) as
// the main window's Save does, its Cancel and its start-up, and printing what
// came of them. What each save writes follows save_plan.h. Its local copy
// lands in the folder it is started in, the workstation's own.
//
//   save_worker HOME refresh        the start-up of one more workstation (the
//                                   copy made, what killed saves left cleared
//                                   away, pending saves completed), then Exit
//   save_worker HOME view [later]   the start-up, then every report as View
//                                   shows it: "view N VERSION TEXTS"; later:
//                                   "ready" first, and the view after a line
//   save_worker HOME save N [again|cancel]
//                                   the start-up, "ready", and after a line
//                                   from the test one save of report N (0: a
//                                   new one) with the fault shim armed:
//                                   "first=ok|failed fired=0|1 calls=C
//                                   number=N". A failed save, after one more
//                                   line, is saved again or cancelled:
//                                   "then=ok|failed|cancelled". Then Exit.
//   save_worker HOME loop SEED [COUNT]
//                                   the start-up, "ready", and after a line
//                                   saves for ever, new and changed reports,
//                                   "saving" before and "saved MICROSECONDS"
//                                   after each, until killed; with COUNT,
//                                   after that many saves "done" and Exit
//
// Whatever the program tells is printed as "told: TEXT"; CR and LF in texts
// are printed as \r and \n.
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

#include "list/pr_list.h"
#include "platform/files.h"
#include "platform/forms.h"
#include "platform/script.h"
#include "platform/tablestore.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "records/util.h"
#include "save_plan.h"
#include "screens/pr.h"
#include "setup/config.h"
#include "shell/mainmenu.h"
#include "tests/worker_text.h"

namespace {

void Arm(bool on) {
  using ArmFn = void (*)(int);
  if (auto arm = reinterpret_cast<ArmFn>(dlsym(RTLD_DEFAULT, "fixwell_fault_arm"))) arm(on);
}

int ShimValue(const char* name) {
  using ValueFn = int (*)();
  auto value = reinterpret_cast<ValueFn>(dlsym(RTLD_DEFAULT, name));
  return value ? value() : 0;
}

// Waits for the test's next line; the test going away ends the workstation.
void AwaitGo() {
  std::string line;
  if (!std::getline(std::cin, line)) std::exit(5);
}

// The start-up after sign-on, as the program opens a project.
void SignOn() {
  CurrentUser = save_plan::kUser;
  UserRecord = {CurrentUser, 1, 1, 1, 1, ""};
  ui::SetMainWindow(frmMainMenu);
  ui::Show(frmMainMenu);
  EnterListMode();
  ReadPriorities();
  ReadProblemTypes();
  ReadDetectMethods();
  ReadWorkflowOptions();
  OpenProblemList();
}

// Prepares a new report's edit as New does before the user saves.
void BeginOriginate() {
  CurrentAction = Action::Originate;
  ProblemRecord = {};
  ProblemRecord.Title = "a new report";
  ProblemRecord.Status = kNew;
  ProblemRecord.Priority = 3;
  ProblemRecord.Originator = CurrentUser;
  ProblemRecord.ODate = ProblemRecord.TranDate = 34398;
  ReportTexts = save_plan::TextsOf(0, 0);
  fs::SetClockForTest(save_plan::ClockOf(0));
}

// Prepares the change of report n by the command its next version takes, as
// that command does: the lock first, then the report read afresh, then the
// fields and the texts it gives. false when another workstation holds the lock.
bool BeginChange(int number) {
  ProblemRecord.Number = static_cast<std::int16_t>(number);
  std::string cause;
  ReportLock = fs::EditLock::Take(ReportTextPath(number), &cause);
  if (!ReportLock) return false;
  if (!RefreshLocalDatabase()) return false;
  ReadReportTexts();
  const int version = ProblemRecord.Est_IHours + 1;
  CurrentAction = save_plan::CommandOf(number, version);
  const DayNumber day = 34400 + version;
  PrRecord& r = ProblemRecord;
  r.Est_IHours = static_cast<std::int16_t>(version);
  switch (CurrentAction) {
    case Action::Investigate:
      r.Status = kInvestigated;
      r.Investigator = CurrentUser;
      r.IDate = day;
      r.Act_IHours = static_cast<std::int16_t>(r.Act_IHours + 2);
      break;
    case Action::Resolve:
      r.Status = kResolved;
      r.Resolver = CurrentUser;
      r.RDate = day;
      r.Act_RHours = static_cast<std::int16_t>(r.Act_RHours + 3);
      break;
    default:
      r.Priority = static_cast<std::int16_t>(1 + version % 5);
      break;
  }
  r.TranDate = day;
  ReportTexts = save_plan::TextsOf(number, version);
  fs::SetClockForTest(save_plan::ClockOf(version));
  return true;
}

bool BeginEdit(int number) {
  if (number == 0) {
    BeginOriginate();
    return true;
  }
  return BeginChange(number);
}

int Save(int number, const std::string& then) {
  std::cout << "ready" << std::endl;
  AwaitGo();
  if (!BeginEdit(number)) {
    std::cout << "busy" << std::endl;
    return 3;
  }
  Arm(true);
  const bool first = WriteReport();
  Arm(false);
  std::cout << "first=" << (first ? "ok" : "failed")
            << " fired=" << ShimValue("fixwell_fault_fired")
            << " calls=" << ShimValue("fixwell_fault_calls") << " number=" << ProblemRecord.Number
            << std::endl;
  if (first || then.empty()) return 0;
  AwaitGo();
  if (then == "cancel") {
    frmMainMenu.menuCancel.onClick();
    std::cout << "then=cancelled" << std::endl;
    return 0;
  }
  const bool again = WriteReport();
  std::cout << "then=" << (again ? "ok" : "failed") << std::endl;
  return again ? 0 : 3;
}

void View(bool later) {
  if (later) {
    std::cout << "ready" << std::endl;
    AwaitGo();
  }
  ReportTable->SetIndex("IdxNumber");
  for (ReportTable->MoveFirst(); !ReportTable->AtEOF(); ReportTable->MoveNext()) {
    ReadCurrentReport();
    ReadReportTexts();
    std::cout << "view " << ProblemRecord.Number << " " << ProblemRecord.Est_IHours << " "
              << Escaped(FormatReportTexts(ReportTexts)) << "\n";
  }
  std::cout << std::flush;
}

// Saves until killed, or until saveCount saves have been made when it is not 0.
void Loop(unsigned seed, long saveCount) {
  std::mt19937 random(seed);
  std::cout << "ready" << std::endl;
  AwaitGo();
  for (long saves = 0; saveCount == 0 || saves < saveCount;) {
    const long count = ReportTable->RecordCount();
    const int number = count == 0 || random() % 4 == 0 ? 0 : static_cast<int>(random() % count) + 1;
    if (BeginEdit(number)) {
      std::cout << "saving" << std::endl;
      const auto start = std::chrono::steady_clock::now();
      if (WriteReport()) ++saves;
      const auto took = std::chrono::steady_clock::now() - start;
      std::cout << "saved " << std::chrono::duration_cast<std::chrono::microseconds>(took).count()
                << std::endl;
    }
    // A save that failed is cancelled; the list shows again either way.
    ReturnToList();
  }
  std::cout << "done" << std::endl;
}

ui::ScriptDriver driver;  // any message box the program shows ends the run

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc >= 3 ? argv[2] : "";
  const bool known =
      (argc == 3 && mode == "refresh") || ((argc == 3 || argc == 4) && mode == "view") ||
      ((argc == 4 || argc == 5) && mode == "save") || ((argc == 4 || argc == 5) && mode == "loop");
  if (!known) {
    std::cerr << "usage: save_worker HOME refresh | HOME view [later]\n"
                 "       save_worker HOME save N [again|cancel] | HOME loop SEED [COUNT]\n";
    return 2;
  }
  SetHome(argv[1]);
  SetCurrentProject("ALPHA");
  fs::SetClockForTest(save_plan::ClockOf(0));
  SetFileErrorHandler([](const std::string& message, ui::Buttons, const std::string&) {
    std::cout << "told: " << Escaped(message) << std::endl;
    return ui::Answer::Ok;
  });
  ui::Attach(driver);
  int status = 0;
  try {
    SignOn();
    if (mode == "view") View(argc == 4);
    if (mode == "save") status = Save(std::atoi(argv[3]), argc == 5 ? argv[4] : "");
    if (mode == "loop")
      Loop(static_cast<unsigned>(std::atoi(argv[3])), argc == 5 ? std::atol(argv[4]) : 0);
  } catch (const ui::ScriptFailure& e) {
    std::cout << "failure " << Escaped(e.what()) << std::endl;
    status = 3;
  } catch (const ui::ProgramEnd& end) {
    std::cout << "ended " << end.status << std::endl;
    status = 4;
  }
  CloseLocalCopy();
  return status;
}
