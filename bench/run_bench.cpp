// A complete calculation as a slider release runs it: read the parameter file, the
// chronology and every climate file, compute every year, write the daily table and the
// run summary, and draw both charts as the chart window does afterwards (on recording
// surfaces). The same run as a whole process, as a batch of sites runs it: lignara-run
// started, loaded, run and ended (BM_RunProcess), beside it.
//
//   build/bench/run_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "charts/index_plot.h"
#include "charts/rate_plot.h"
#include "demo_years_site.h"
#include "run/evaluation.h"
#include "run/growth.h"
#include "run/site.h"
#include "run/recording_view.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

// The folder the runs write into: memory-backed where the system has one. A run writes
// a 4.5 MB daily table; repeated back to back, as here, that is hundreds of megabytes a
// second, and on a disk the kernel then throttles the writer to the disk's speed, which
// would measure the disk rather than the program. Set LIGNARA_BENCH_DIR to measure a disk.
fs::path bench_folder() {
  if (const char* chosen = std::getenv("LIGNARA_BENCH_DIR")) return chosen;
  std::error_code ec;
  if (fs::is_directory("/dev/shm", ec)) return "/dev/shm";
  return fs::temp_directory_path();
}

// A site of `years` years from 1901 on, made of the demo's years.
fs::path make_site(int years) {
  const fs::path dir = bench_folder() / ("lignara_run_bench_" + std::to_string(years));
  lignara::test::make_demo_years_site(dir, years);
  return dir;
}

// Resident memory after the runs, in MB (Linux), for the complete runs' growth with years.
double resident_MB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * 4096.0 / 1e6;
}

void BM_CompleteRun(benchmark::State& bench, int years) {
  const fs::path dir = make_site(years);
  lignara::RunInputs in;
  in.FILENAME_1 = (dir / "site.par").string();
  in.PATH = (dir / "climate" / "site1901.cli").string();
  in.FILENAME_4 = (dir / "site.crn").string();
  in.LATITUDE = "56.0";
  in.ENDYEAR_STR = std::to_string(1900 + years);
  lignara::ProgramState state;
  for (auto _ : bench) {
    lignara::test::RecordingView view;
    lignara::GROWTH(in, state, view);
    lignara::test::ChartRecorder charts;
    lignara::GRAF(charts.image1, state.NUM, state.YEARS_ARRAY, state.ANOTHER_GR_MIDDLE,
                  state.GR_INI, state.decimal_separator);
    lignara::GRAF_RATE(charts.image2, lignara::kMaxDays, state.GRW, state.GRT);
    benchmark::DoNotOptimize(state.C_COEF);
    benchmark::DoNotOptimize(charts.calls.size());
  }
  bench.counters["resident_MB"] = resident_MB();
  fs::remove_all(dir);
}

// The evaluation of a loaded site in memory, as a slider rerun's model part or a fit's
// evaluation: time and memory should grow linearly with the years.
void BM_EvaluateInMemory(benchmark::State& bench, int years) {
  const fs::path dir = make_site(years);
  const lignara::Site site = lignara::load_site({(dir / "site.par").string(),
                                                 (dir / "climate" / "site1901.cli").string(),
                                                 (dir / "site.crn").string(), 56.0, 1900 + years});
  lignara::ParameterSet run_set = site.file_set;
  lignara::Evaluation evaluation;
  for (auto _ : bench) {
    lignara::evaluate(site, run_set, evaluation);
    benchmark::DoNotOptimize(evaluation.years.back().GR_MIDDLE);
  }
  bench.counters["years_per_s"] =
      benchmark::Counter(static_cast<double>(years), benchmark::Counter::kIsIterationInvariantRate);
  bench.counters["site_MB"] =
      static_cast<double>(site.years.capacity() * sizeof(lignara::SiteYear)) / 1e6;
  fs::remove_all(dir);
}

#if defined(LIGNARA_RUN_PROGRAM)
extern "C" char** environ;

// lignara-run on the site of `years` years, as a separate process: what a batch of sites
// pays per site, start-up and library loading included. The time is the wall time from
// the start to the end of the process; cpu_ms is the processor time the process used
// (user and system), to set beside BM_CompleteRun's CPU time on a busy machine.
void BM_RunProcess(benchmark::State& bench, int years) {
  const fs::path dir = make_site(years);
  std::vector<std::string> args{LIGNARA_RUN_PROGRAM,
                                "--par",
                                (dir / "site.par").string(),
                                "--climate",
                                (dir / "climate" / "site1901.cli").string(),
                                "--chronology",
                                (dir / "site.crn").string(),
                                "--latitude",
                                "56.0",
                                "--end-year",
                                std::to_string(1900 + years)};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  double cpu_seconds = 0.0;
  for (auto _ : bench) {
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      bench.SkipWithError("lignara-run could not be started");
      break;
    }
    int status = 0;
    rusage used{};
    ::wait4(pid, &status, 0, &used);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      bench.SkipWithError("lignara-run failed");
      break;
    }
    bench.SetIterationTime(std::chrono::duration<double>(end - start).count());
    const auto seconds = [](const timeval& t) {
      return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    cpu_seconds += seconds(used.ru_utime) + seconds(used.ru_stime);
  }
  posix_spawn_file_actions_destroy(&actions);
  bench.counters["cpu_ms"] =
      benchmark::Counter(cpu_seconds * 1e3, benchmark::Counter::kAvgIterations);
  fs::remove_all(dir);
}
BENCHMARK_CAPTURE(BM_RunProcess, years_100, 100)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

BENCHMARK_CAPTURE(BM_CompleteRun, years_40, 40)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompleteRun, years_100, 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompleteRun, years_500, 500)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompleteRun, years_1000, 1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EvaluateInMemory, years_100, 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EvaluateInMemory, years_500, 500)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EvaluateInMemory, years_1000, 1000)->Unit(benchmark::kMillisecond);

}  // namespace
