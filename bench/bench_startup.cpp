// bench_startup: how long the program takes from its process start to the
// first page of the problem list, signed on with a password, on projects of
// 1,000, 10,000 and 32,767 reports; against the password check alone (the
// argon2id hash, which is slow on purpose).
//
//   bench_startup [DIR] [--reports N]
//
// The start-up runs in a process of its own (this program started again with
// --probe), headless: the script driver answers the password box, FXWL_USER
// and FXWL_PROJECT name the user and the project, as a user sets them.
//
// Target: start-up to the first page at most the password check plus 50 ms.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "list/pr_list.h"
#include "records/fxwl2.h"
#include "platform/files.h"
#include "platform/forms.h"
#include "platform/password.h"
#include "platform/script.h"
#include "shell/startup.h"

#include "bench_common.h"

namespace {

using namespace bench;

constexpr const char* kPassword = "bench-pw";
// Project BIG, signed on with a password, a team of 6.
constexpr DataSet kData{.password = kPassword, .team = 6, .textBytes = std::nullopt};
constexpr double kTargetMs = 50;
constexpr int kRuns = 9;

// The start-up as the program runs it, the password given in its box; the
// process ends once the first page is shown.
int Probe() {
  ui::ScriptDriver script;
  ui::Attach(script);
  script.ExpectInput("Password of bench:", std::string(kPassword));
  try {
    StartUp();
  } catch (const ui::ProgramEnd& end) {
    std::cerr << "bench_startup: the start-up ended with " << end.status << "\n";
    return 1;
  }
  const bool shown = SelectedCount > 0;
  CloseLocalCopy();  // as Exit does
  return shown ? 0 : 1;
}

// The home of the data set of n reports, made once.
std::string MakeHome(const stdfs::path& dir, int reports) {
  return PrepareHome(dir / ("home-" + std::to_string(reports)), reports, kData).string();
}

// Runs this program as the probe on a home, from its start to its end.
double StartUpMs(const std::string& home) {
  return RunSelfMs(home, home, kData, {"--probe"});
}

double PasswordCheckMs() {
  const std::string hash = password::Hash(kPassword);
  std::vector<double> ms;
  for (int i = 0; i < kRuns; ++i) {
    const Clock::time_point start = Clock::now();
    if (!password::Verify(hash, kPassword)) std::exit(1);
    ms.push_back(Ms(Clock::now() - start));
  }
  return Median(ms);
}

// The password check, then each size's start-up against it; status 0 when
// every size met its target.
int Run(const stdfs::path& dir, const std::vector<int>& sizes) {
  stdfs::create_directories(dir);
  const double check = PasswordCheckMs();
  std::cout << "Start-up from the process start to the first page (median of " << kRuns
            << " runs)\n\n"
            << "password check alone: " << check << " ms; target: at most that + " << kTargetMs
            << " ms\n\n";
  bool met = true;
  for (int reports : sizes) {
    const std::string home = MakeHome(dir, reports);
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) ms.push_back(StartUpMs(home));
    const double median = Median(ms);
    const bool ok = median <= check + kTargetMs;
    met = met && ok;
    std::printf("%6d reports: %7.1f ms  (%+.1f ms over the check)  %s\n", reports, median,
                median - check, ok ? "met" : "MISSED");
  }
  return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--probe") return Probe();
  std::vector<int> sizes = {1000, 10000, 32767};
  stdfs::path dir = stdfs::temp_directory_path() / "fixwell-bench-startup";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--reports" && i + 1 < args.size()) {
      sizes = {std::atoi(args[++i].c_str())};
    } else {
      dir = args[i];
    }
  }
  // The probe starts in the home: this program by its absolute path.
  return Guarded("bench_startup", [&] { return Run(dir, sizes); });
}
