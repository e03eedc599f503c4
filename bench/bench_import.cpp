// bench_import: `fixwell import` of a whole project against the time
// fixwell-gen takes to make it.
//
//   bench_import [--reports N] [--runs R] [DIR]
//
// Each run makes a fresh home in DIR (default: the system's temporary
// folder/fixwell-bench-import) with fixwell-setup, times fixwell-gen making N
// reports (30,000 unless given) in project GEN, exports GEN as JSON Lines
// once, and times `fixwell import` of that file into an empty project. Both
// are the programs as a shell runs them, process start included, on the same
// disk. The medians of R runs (3 unless given) are printed with their ratio.
// Target: the import at most 3 times fixwell-gen.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kTarget = 3;

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::cerr << "bench_import: failed: " << command << "\n";
    std::exit(1);
  }
}

double Seconds(const std::string& command) {
  const auto start = Clock::now();
  Run(command);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int reports = 30000, runs = 3;
  stdfs::path dir = stdfs::temp_directory_path() / "fixwell-bench-import";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--reports" && i + 1 < argc) {
      reports = std::atoi(argv[++i]);
    } else if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      dir = arg;
    }
  }
  const std::string bin = FIXWELL_TOOLS_DIR;
  const std::string home = (dir / "home").string(), station = (dir / "station").string();
  const std::string exported = (dir / "export.jsonl").string();
  const auto setup = [&](const std::string& project) {
    Run("printf 'bench-pass\\n' | " + Quote(bin + "/fixwell-setup") + " --home " + Quote(home) +
        " --user bench --password-stdin --project " + project + " >/dev/null 2>&1");
  };
  const std::string fixwell = "cd " + Quote(station) + " && printf 'bench-pass\\n' | " +
                              Quote(bin + "/fixwell") + " --home " + Quote(home) +
                              " --user bench --password-stdin ";
  std::vector<double> gen, import;
  for (int run = 0; run < runs; ++run) {
    stdfs::remove_all(dir);
    stdfs::create_directories(station);
    setup("GEN");
    setup("COPY");
    gen.push_back(Seconds(Quote(bin + "/fixwell-gen") + " --home " + Quote(home) +
                          " --project GEN --reports " + std::to_string(reports) +
                          " --seed 5 --today 2024-06-03 >/dev/null"));
    Run(fixwell + "--project GEN export --output " + Quote(exported));
    import.push_back(
        Seconds(fixwell + "--project COPY import --input " + Quote(exported) + " >/dev/null"));
  }
  stdfs::remove_all(dir);
  const double g = Median(gen), i = Median(import);
  std::printf("reports %d, runs %d (medians)\n", reports, runs);
  std::printf("fixwell-gen           %8.2f s\n", g);
  std::printf("fixwell import        %8.2f s  %.2fx fixwell-gen (target at most %.0fx): %s\n", i,
              i / g, kTarget, i <= kTarget * g ? "met" : "MISSED");
  return 0;
}
