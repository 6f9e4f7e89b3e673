// A whole calibration of the 44-year demo site as lignara-fit runs it by default: every
// slider the run uses free, 10,000 evaluations, on one and on two threads. Only the search
// is timed (loading the site and writing the fitted file take milliseconds).
//
//   build/bench/fit_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//
// Real time is what the user waits; evaluations_per_second counts all threads together.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "fit/free_parameters.h"
#include "fit/optimiser.h"
#include "fit/periods.h"
#include "io/parameter_set.h"
#include "run/site.h"
#include "test_paths.h"

namespace lignara {
namespace {

namespace fs = std::filesystem;

void BM_FitDemo(benchmark::State& state) {
  const fs::path demo = fs::path(LIGNARA_EXAMPLES_DIR) / "demo";
  const Site site = load_site({(demo / "demo.par").string(),
                               (demo / "climate" / "demo1961.cli").string(),
                               (demo / "demo.crn").string(), 56.0, 2005});
  ParameterSet start = site.file_set;
  SliderValues sliders;
  prepare_run_set(start, sliders, 0);
  const ParameterSpace space(start, default_free_parameters(false, {}));
  OptimiserOptions options;
  options.calibration = calibration_periods(site, "").calibration;
  options.evaluations = 10000;
  options.threads = static_cast<int>(state.range(0));
  std::int64_t evaluations = 0;
  double r = 0.0;
  for (auto _ : state) {
    const OptimiserResult result = optimise(site, space, options);
    evaluations += result.evaluations;
    r = result.score;
  }
  state.counters["evaluations_per_second"] =
      benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kIsRate);
  state.counters["calibration_r"] = r;
}
BENCHMARK(BM_FitDemo)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace
}  // namespace lignara
