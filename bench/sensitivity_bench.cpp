// The whole sensitivity of the 44-year demo site, as the sensitivity view recomputes it
// after every run: every slider swept across its range in about 50 points with the others
// held. Soil melting on, so that all 22 sliders are swept. On one thread, and on every
// core the machine has. The view needs it well within a second.
//
//   build/bench/sensitivity_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// items_per_second is points (evaluations with their comparison) per second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>

#include "io/parameter_set.h"
#include "run/sensitivity.h"
#include "run/site.h"
#include "loaded_demo.h"
#include "test_paths.h"

namespace lignara {
namespace {

namespace fs = std::filesystem;

void BM_SensitivityDemo(benchmark::State& state) {
  const Site site = test::load_demo_site();
  ParameterSet set = site.file_set;
  SliderValues sliders;
  prepare_run_set(set, sliders, 1);
  SensitivityOptions options;
  options.threads = static_cast<int>(state.range(0));
  std::int64_t points = 0;
  std::size_t parameters = 0;
  for (auto _ : state) {
    const SensitivityTable table =
        compute_sensitivity(site, set, 0, YearSet::all(site.NUM()), options);
    points = 0;
    for (const SensitivityParameter& p : table.parameters) {
      points += static_cast<std::int64_t>(p.points.size());
    }
    parameters = table.parameters.size();
    benchmark::DoNotOptimize(table.parameters.front().r_range);
  }
  state.SetItemsProcessed(state.iterations() * points);
  state.counters["parameters"] = static_cast<double>(parameters);
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_SensitivityDemo)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(std::max(1, static_cast<int>(std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace lignara
