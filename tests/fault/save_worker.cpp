// A workstation that saves, for the fault tests: it runs the program's own
// save (WriteReport) on a home made by the test, as the main window's Save
// does, and prints what came of it.
//
//   save_worker HOME once originate|modify  one save with the fault shim armed,
//                                            then Save again without it
//   save_worker HOME loop SEED              saves for ever, new and changed
//                                            reports, until killed
//
// Reports it writes carry their version: a new report is "version 0"; each
// change of report N raises Est_IHours and writes "report N version V" as the
// Description, so a test can tell the row's version from the texts'.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

#include "platform/files.h"
#include "platform/tablestore.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "records/util.h"

namespace {

void Arm(bool on) {
  using ArmFn = void (*)(int);
  if (auto arm = reinterpret_cast<ArmFn>(dlsym(RTLD_DEFAULT, "fixwell_fault_arm"))) arm(on);
}

bool Fired() {
  using FiredFn = int (*)();
  auto fired = reinterpret_cast<FiredFn>(dlsym(RTLD_DEFAULT, "fixwell_fault_fired"));
  return fired && fired() != 0;
}

std::string Texts(int number, int version) {
  return "report " + std::to_string(number) + " version " + std::to_string(version);
}

// Reads report n from the shared database.
PrRecord SharedReport(int number) {
  auto table = store::Table::Open(ProjectDbPath, PrDataTable(), store::Access::ReadOnly);
  table->SetIndex("IdxNumber");
  if (!table->Seek(std::int64_t{number})) return {};
  return RecordOf(table->Read());
}

long SharedCount() {
  return store::Table::Open(ProjectDbPath, PrDataTable(), store::Access::ReadOnly)->RecordCount();
}

// Prepares the edit of a command, as the command would before the user saves.
void BeginEdit(bool originate, int number) {
  ForgetSaveProgress();
  ReleaseReportLock();
  if (originate) {
    CurrentAction = Action::Originate;
    ProblemRecord = {};
    ProblemRecord.Title = "a new report";
    ProblemRecord.Status = kNew;
    ProblemRecord.Priority = 3;
    ProblemRecord.Originator = CurrentUser;
    ProblemRecord.ODate = ProblemRecord.TranDate = 34398;
    ReportTexts = {"new report version 0", "", "", ""};
    return;
  }
  CurrentAction = Action::Modify;
  ProblemRecord = SharedReport(number);
  ProblemRecord.Est_IHours = static_cast<std::int16_t>(ProblemRecord.Est_IHours + 1);
  ReportTexts = {Texts(number, ProblemRecord.Est_IHours), "", "", ""};
  ReportLock = fs::EditLock::Take(ReportTextPath(number));
}

int Once(const std::string& command) {
  const bool originate = command == "originate";
  BeginEdit(originate, 2);
  Arm(true);
  const bool first = WriteReport();
  Arm(false);
  const bool fired = Fired();
  bool retry = true;
  if (!first) retry = WriteReport();
  std::cout << "first=" << (first ? "ok" : "failed") << " fired=" << fired
            << " retry=" << (retry ? "ok" : "failed") << " number=" << ProblemRecord.Number
            << std::endl;
  return retry ? 0 : 3;
}

[[noreturn]] void Loop(unsigned seed) {
  std::mt19937 random(seed);
  for (;;) {
    const long count = SharedCount();
    const bool originate = count == 0 || random() % 3 == 0;
    const int number = originate ? 0 : static_cast<int>(random() % count) + 1;
    BeginEdit(originate, number);
    if (originate) ReportTexts.Description = "new report version 0";
    WriteReport();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: save_worker HOME once originate|modify | HOME loop SEED\n";
    return 2;
  }
  SetHome(argv[1]);
  SetCurrentProject("ALPHA");
  CurrentUser = "Alice";
  if (chdir(argv[1]) != 0) return 2;  // the local copy lands in the home
  SetFileErrorHandler([](const std::string& message, ui::Buttons, const std::string&) {
    std::cerr << "told: " << message << "\n";
    return ui::Answer::Ok;
  });
  const std::string mode = argv[2];
  if (mode == "loop") Loop(static_cast<unsigned>(std::atoi(argv[3])));
  return Once(argv[3]);
}
