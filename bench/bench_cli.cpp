// bench_cli: the command line on a project of 30,000 reports.
//
//   bench_cli [--reports N] [DIR]
//
// - `list --format json` of every report, the program as a user runs it from
//   a shell, against the sqlite3 tool writing the report table as JSON;
//   target: at most twice its time.
// - `show N` and `history N` of one report against the sign-on alone (the
//   start-up under the batch driver, to the problem list of the project);
//   target: at most the sign-on plus 10 ms.
//
// show, history and the sign-on each run in a process of their own, this
// program started again (--run ARGS... is the command line's front, --sign-on
// the sign-on alone), so all three pay the same process start.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench_common.h"
#include "platform/batch.h"
#include "records/fxwl2.h"
#include "shell/cmdline.h"
#include "shell/startup.h"

namespace {

using namespace bench;

constexpr DataSet kData{};
constexpr int kDefaultReports = 30000;
constexpr int kRuns = 11;
constexpr double kListTimes = 2;
constexpr double kOverSignOnMs = 10;

int Usage(int status) {
  (status == 0 ? std::cout : std::cerr) << "Usage: bench_cli [--reports N] [DIR]\n";
  return status;
}

// The sign-on alone, as the command line makes it; FXWL_HOME, FXWL_USER and
// FXWL_PROJECT are set by the caller.
int SignOnProbe() {
  ui::BatchDriver batch;
  ui::Attach(batch);
  batch.GivePassword(kData.password);
  int status = 0;
  try {
    StartUp();
  } catch (const ui::ProgramEnd& end) {
    status = end.status == 0 ? 1 : end.status;
  }
  CloseLocalCopy();
  ui::Detach();
  return status;
}

void Work(const stdfs::path& dir, int reports) {
  const stdfs::path home = PrepareHome(ReportsHome(dir, reports), reports, kData);
  const std::string db = DatabaseOf(home, kData);
  const stdfs::path station = dir / "station";
  stdfs::create_directories(station);
  const std::string password = (dir / "password").string();
  { std::ofstream(password) << kData.password << "\n"; }
  chmod(password.c_str(), 0600);
  const std::string fixwell = std::string(FIXWELL_TOOLS_DIR) + "/fixwell";
  const std::string front = "cd " + Quoted(station.string()) + " && " + Quoted(fixwell) +
                            " --home " + Quoted(home.string()) + " --user " + kData.user +
                            " --project " + kData.project + " --password-file " + Quoted(password);

  // Once, to see that list writes every report.
  const std::string listed = (dir / "list.jsonl").string();
  Shell(front + " list --format json >" + Quoted(listed));
  long lines = 0;
  {
    std::ifstream in(listed);
    for (std::string line; std::getline(in, line);) ++lines;
  }
  stdfs::remove(listed);
  if (lines != reports) {
    throw std::runtime_error("list wrote " + std::to_string(lines) + " reports, not " +
                             std::to_string(reports));
  }

  const double sqliteMs = Measure(
      kRuns, [&] { Shell("sqlite3 -json " + Quoted(db) + " 'SELECT * FROM PR_Data' >/dev/null"); });
  const double listMs = Measure(kRuns, [&] { Shell(front + " list --format json >/dev/null"); });
  const std::vector<std::string> global{"--run", "--password-file", password};
  const auto with = [&](std::vector<std::string> args) {
    std::vector<std::string> all = global;
    all.insert(all.end(), args.begin(), args.end());
    return all;
  };
  // The four in turn, run after run, so a busy moment of the machine weighs
  // on each alike.
  const std::string one = std::to_string(reports / 2);
  const std::vector<std::vector<std::string>> probes{{"--sign-on"},
                                                     with({"show", one}),
                                                     with({"show", one, "--format", "json"}),
                                                     with({"history", one})};
  std::vector<std::vector<double>> times(probes.size());
  for (int i = 0; i < kRuns; ++i) {
    for (std::size_t p = 0; p < probes.size(); ++p) {
      times[p].push_back(RunSelfMs(station.string(), home.string(), kData, probes[p]));
    }
  }
  const double signOnMs = Median(times[0]);
  const double showMs = Median(times[1]);
  const double showJsonMs = Median(times[2]);
  const double historyMs = Median(times[3]);

  std::printf("The command line on %d reports (median of %d runs)\n\n", reports, kRuns);
  const bool listMet = listMs <= kListTimes * sqliteMs;
  std::printf("list --format json, every report: %8.1f ms\n", listMs);
  std::printf("sqlite3 -json of PR_Data:         %8.1f ms\n", sqliteMs);
  std::printf("  %.2fx; target: at most %.0fx  %s\n\n", listMs / sqliteMs, kListTimes,
              listMet ? "met" : "MISSED");
  std::printf("the sign-on alone:                %8.1f ms; target: at most that + %.0f ms\n",
              signOnMs, kOverSignOnMs);
  bool met = listMet;
  for (const auto& [name, ms] :
       {std::pair{"show N", showMs}, std::pair{"show N --format json", showJsonMs},
        std::pair{"history N", historyMs}}) {
    const bool ok = ms <= signOnMs + kOverSignOnMs;
    met = met && ok;
    std::printf("%-22s            %8.1f ms  (%+.1f ms)  %s\n", name, ms, ms - signOnMs,
                ok ? "met" : "MISSED");
  }
  if (!met) std::printf("\nsome targets MISSED\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--sign-on") return SignOnProbe();
  if (argc >= 2 && std::string(argv[1]) == "--run") {
    argv[1] = argv[0];
    return cmdline::Run(argc - 1, argv + 1);
  }
  return Main(argc, argv, "bench_cli", "fixwell-bench-cli", Usage,
              [](const stdfs::path& dir, std::optional<int> reports) {
                Work(dir, reports.value_or(kDefaultReports));
              });
}
