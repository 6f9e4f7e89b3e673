// A whole calibration as lignara-fit runs it by default: every slider the run uses free,
// the default budget and restarts, on one and on two threads; the 44-year demo site, a
// 50-year site made of the demo's years, and the twins on real weather (swiss_twins.h).
// Only the search is timed (loading the site and writing the fitted file take
// milliseconds). Run model_bench in the same session to state the times as a ratio to its
// hundred model years:
//
//   build/bench/fit_bench --benchmark_filter=SwissTwin
//   build/bench/model_bench --benchmark_filter=Hundred
//
// Real time is what the user waits; evaluations_per_second counts all threads together.
// `lanes:0` evaluates one set at a time (through an evaluator, which is never put in
// lanes), `lanes:1` as lignara-fit does: each generation of the searches is split over the
// threads, each thread's share evaluated in lanes. Both give the same results.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "demo_years_site.h"
#include "fit/ensemble.h"
#include "fit/free_parameters.h"
#include "fit/optimiser.h"
#include "fit/periods.h"
#include "io/parameter_set.h"
#include "run/evaluation.h"
#include "run/site.h"
#include "test_paths.h"
#include "swiss_twins.h"
#include "twin_site.h"

namespace lignara {
namespace {

namespace fs = std::filesystem;

// A site of 50 years from 1901 on, made of the demo's years.
fs::path fifty_year_site() {
  const fs::path dir = fs::temp_directory_path() / "lignara_fit_bench_50";
  test::make_demo_years_site(dir, 50);
  return dir;
}

// The search lignara-fit makes by default: every slider the run uses free, from the
// parameter file's values, calibrated on the first half of the years.
struct DefaultSearch {
  ParameterSpace space;
  OptimiserOptions options;
};
DefaultSearch default_search(const Site& site, int threads, bool lanes = true) {
  ParameterSet start = site.file_set;
  SliderValues sliders;
  prepare_run_set(start, sliders, 0);
  DefaultSearch search{ParameterSpace(start, default_free_parameters(false, {})), {}};
  search.options.calibration = calibration_periods(site, "").calibration;
  search.options.threads = threads;
  if (!lanes) {
    search.options.evaluator = [](const Site& s, const ParameterSet& set, Evaluation& out) {
      evaluate(s, set, out, Detail::yearly);
    };
  }
  return search;
}

void fit(benchmark::State& state, const Site& site) {
  const bool lanes = state.range(1) != 0;
  const auto [space, options] = default_search(site, static_cast<int>(state.range(0)), lanes);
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

void BM_FitDemo(benchmark::State& state) {
  const fs::path demo = fs::path(LIGNARA_EXAMPLES_DIR) / "demo";
  fit(state, load_site({(demo / "demo.par").string(), (demo / "climate" / "demo1961.cli").string(),
                        (demo / "demo.crn").string(), 56.0, 2005}));
}
BENCHMARK(BM_FitDemo)
    ->ArgNames({"threads", "lanes"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_FitFiftyYears(benchmark::State& state) {
  const fs::path dir = fifty_year_site();
  fit(state, load_site({(dir / "site.par").string(), (dir / "climate" / "site1901.cli").string(),
                        (dir / "site.crn").string(), 56.0, 1950}));
  fs::remove_all(dir);
}
BENCHMARK(BM_FitFiftyYears)
    ->ArgNames({"threads", "lanes"})
    ->Args({2, 0})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(2);

// The convergence check on real weather: the three twins of swiss_twins.h (52 years of the
// swit272 site's daily weather, known values plus noise), each fitted on its first 26
// years with the default free set, budget and restarts, one seed per run, on two threads.
// `gap` is the known values' calibration r less the fit's (at most 0.005 is a search that
// reached the known fit), `agreeing` how many of the searches ended within 0.002 of the
// best. The time is the whole default fit of 52 years: restarts included.
void BM_FitSwissTwin(benchmark::State& state) {
  const auto kind = static_cast<test::SwissTwin>(state.range(0));
  const fs::path dir = fs::temp_directory_path() / "lignara_fit_bench_swiss";
  const test::TwinSite twin = test::make_swiss_twin(dir, kind);
  const Site site = load_site(twin.files);
  auto [space, options] = default_search(site, 2);
  options.seed = static_cast<std::uint64_t>(state.range(1));
  Evaluation known;
  evaluate(site, test::known_set(site, test::swiss_twin_values(kind)), known, Detail::yearly);
  const double known_r = calibration_score(site, known, options.calibration, Objective::r);
  OptimiserResult result;
  for (auto _ : state) result = optimise(site, space, options);
  state.SetLabel(std::string(test::swiss_twin_name(kind)));
  state.counters["calibration_r"] = result.score;
  state.counters["known_r"] = known_r;
  state.counters["gap"] = known_r - result.score;
  state.counters["agreeing"] = result.search.agreeing;
  state.counters["restarts"] = result.search.restarts;
  state.counters["evaluations"] = static_cast<double>(result.evaluations);
  fs::remove_all(dir);
}
BENCHMARK(BM_FitSwissTwin)
    ->ArgNames({"twin", "seed"})
    ->ArgsProduct({{0, 1, 2}, {1, 2, 3, 4, 5}})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

// Ensembles as lignara-fit --ensemble makes them after its fit: every member with the
// default budget, the members spread over two threads.
void ensemble(benchmark::State& state, const Site& site) {
  const auto [space, options] = default_search(site, 2, state.range(1) != 0);
  const Periods periods = calibration_periods(site, "");
  const auto members = static_cast<std::int32_t>(state.range(0));
  Ensemble e;
  for (auto _ : state) e = fit_ensemble(site, space, periods, options, {members, 0, 1, 2});
  state.counters["members"] = members;
  state.counters["verification_r_median"] = e.verification_r ? e.verification_r->median : 0.0;
  std::int32_t undetermined = 0;
  for (const EnsembleParameter& p : e.parameters) undetermined += p.identifiable ? 0 : 1;
  state.counters["not_identifiable"] = undetermined;
}

void BM_EnsembleTwin(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / "lignara_fit_bench_twin";
  const test::TwinSite twin = test::make_twin_site(dir, 52);
  ensemble(state, load_site(twin.files));
  fs::remove_all(dir);
}
BENCHMARK(BM_EnsembleTwin)
    ->ArgNames({"members", "lanes"})
    ->Args({8, 0})
    ->Args({8, 1})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_EnsembleDemo(benchmark::State& state) {
  const fs::path demo = fs::path(LIGNARA_EXAMPLES_DIR) / "demo";
  ensemble(state,
           load_site({(demo / "demo.par").string(), (demo / "climate" / "demo1961.cli").string(),
                      (demo / "demo.crn").string(), 56.0, 2005}));
}
BENCHMARK(BM_EnsembleDemo)
    ->ArgNames({"members", "lanes"})
    ->Args({20, 0})
    ->Args({20, 1})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace lignara
