// A whole calibration as lignara-fit runs it by default: every slider the run uses free,
// the default budget and restarts, on one and on two threads; the 44-year demo site, a
// 50-year site made of the demo's years, and the twins on real weather (swiss_twins.h).
// Only the search is timed (loading the site and writing the fitted file take
// milliseconds). Run model_bench in the same session to state the times as a ratio to its
// hundred model years:
//
//   build/bench/fit_bench --benchmark_filter=SwissTwin
//   build/bench/fit_bench --benchmark_filter=Posterior
//   build/bench/model_bench --benchmark_filter=Hundred
//
// Real time is what the user waits; evaluations_per_second counts all threads together.
// `lanes:0` evaluates one set at a time (through an evaluator, which is never put in
// lanes), `lanes:1` as lignara-fit does: each generation of the searches is split over the
// threads, each thread's share evaluated in lanes. Both give the same results.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>
#include <string>

#include "demo_years_site.h"
#include "fit/ensemble.h"
#include "fit/free_parameters.h"
#include "fit/optimiser.h"
#include "fit/periods.h"
#include "fit/posterior.h"
#include "io/parameter_set.h"
#include "run/evaluation.h"
#include "run/sensitivity.h"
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

// The posterior as lignara-fit --posterior samples it by default (4,000 draws, every slider
// the run uses free, uniform priors), on the three twins on real weather, on two threads.
// The counters are the acceptance checks of a posterior on a twin:
//   covered        free parameters whose 5-95 % interval holds the known value (of `free`)
//   sensitive      parameters whose one-at-a-time sweep at the known values changes the
//                  calibration r by more than 0.3, and `sensitive_narrow` how many of them
//                  have a width ratio below 0.5
//   mean_verification_r  the posterior-mean index's verification r, beside the known
//                  values' (`known_verification_r`)
//   max_rhat, min_ess    the worst diagnostics over the parameters
// The later arguments change the sampler's shape (chains, thinning), for tuning, and
// `from_fit` starts the chains near the default fit's best set (the time then includes
// the fit).
void BM_PosteriorSwissTwin(benchmark::State& state) {
  const auto kind = static_cast<test::SwissTwin>(state.range(0));
  const fs::path dir = fs::temp_directory_path() / "lignara_fit_bench_posterior";
  const test::TwinSite twin = test::make_swiss_twin(dir, kind);
  const Site site = load_site(twin.files);
  const auto [space, options] = default_search(site, 2);
  const Periods periods = calibration_periods(site, "");
  PosteriorOptions o;
  o.seed = static_cast<std::uint64_t>(state.range(1));
  o.threads = 2;
  if (state.range(2) > 0) o.chains = static_cast<std::size_t>(state.range(2));
  if (state.range(3) > 0) o.thin = state.range(3);
  const bool from_fit = state.range(4) != 0;
  Posterior p;
  for (auto _ : state) {
    if (from_fit) o.start_near = optimise(site, space, options).x;
    p = sample_posterior(site, space.base(), space.parameters(), periods, o);
  }

  const ParameterSet known = test::known_set(site, test::swiss_twin_values(kind));
  SensitivityOptions sweep;
  sweep.threads = 2;
  const SensitivityTable table = compute_sensitivity(site, known, 0, periods.calibration, sweep);
  Evaluation evaluation;
  evaluate(site, known, evaluation, Detail::yearly);
  const REAL100 known_index = model_index(evaluation, known, 0);
  const double known_verification_r = CORRELATION(over(known_index, *periods.verification),
                                                  over(site.GR_INI, *periods.verification));
  int covered = 0;
  int sensitive = 0;
  int sensitive_narrow = 0;
  double max_rhat = 0.0;
  double min_ess = 1e300;
  std::string missed;
  // One line per parameter on stderr, for the acceptance table.
  fmt::print(stderr, "{} {}\n", test::swiss_twin_name(kind),
             "parameter known low median high width_ratio r_range rhat ess holds");
  for (const PosteriorParameter& q : p.parameters) {
    const double truth = slot_value(known, *q.binding);
    const bool holds = q.interval.low <= truth && truth <= q.interval.high;
    covered += holds ? 1 : 0;
    if (!holds) missed += std::string(q.binding->name) + " ";
    double r_range = 0.0;
    for (const SensitivityParameter& sp : table.parameters) {
      if (sp.binding == q.binding) r_range = sp.r_range;
      if (sp.binding != q.binding || !(sp.r_range > 0.3)) continue;
      ++sensitive;
      sensitive_narrow += q.width_ratio < 0.5 ? 1 : 0;
    }
    fmt::print(stderr, "{} {} {:g} {:g} {:g} {:g} {:.2f} {:.3f} {:.3f} {:.0f} {}\n",
               test::swiss_twin_name(kind), q.binding->name, truth, q.interval.low,
               q.interval.median, q.interval.high, q.width_ratio, r_range, q.rhat.value_or(0.0),
               q.ess, holds ? "yes" : "NO");
    max_rhat = std::max(max_rhat, q.rhat.value_or(1e9));
    min_ess = std::min(min_ess, q.ess);
  }
  state.SetLabel(std::string(test::swiss_twin_name(kind)) + (missed.empty() ? "" : " missed: " + missed));
  state.counters["covered"] = covered;
  state.counters["free"] = static_cast<double>(p.parameters.size());
  state.counters["sensitive"] = sensitive;
  state.counters["sensitive_narrow"] = sensitive_narrow;
  state.counters["mean_verification_r"] =
      p.mean_verification ? p.mean_verification->comparison.C_COEF : 0.0;
  state.counters["known_verification_r"] = known_verification_r;
  state.counters["max_rhat"] = max_rhat;
  state.counters["min_ess"] = min_ess;
  state.counters["acceptance"] = p.acceptance;
  state.counters["evaluations"] = static_cast<double>(p.evaluations);
  fs::remove_all(dir);
}
BENCHMARK(BM_PosteriorSwissTwin)
    ->ArgNames({"twin", "seed", "chains", "thin", "from_fit"})
    ->ArgsProduct({{0, 1, 2}, {1}, {0}, {0}, {0, 1}})
    ->Args({0, 1, 32, 25, 0})
    ->Args({0, 1, 32, 50, 0})
    ->Args({0, 1, 16, 50, 0})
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
