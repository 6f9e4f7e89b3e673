// The engine's in-memory evaluation of the 44-year demo site, as a calibration or a
// sensitivity sweep runs it: the site is loaded once, then evaluated again and again
// with a parameter set, touching no disk. Soil melting off, as the demo is run by default.
//
//   build/bench/engine_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// items_per_second is evaluations per second on one core.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/error.h"
#include "io/parameter_set.h"
#include "model/parameters.h"
#include "run/evaluation.h"
#include "run/site.h"
#include "loaded_demo.h"
#include "test_paths.h"

namespace lignara {
namespace {

namespace fs = std::filesystem;

// The same parameter set every time: what a rerun of unchanged sliders costs.
void BM_EvaluateDemo(benchmark::State& state) {
  const Site site = test::load_demo_site();
  const ParameterSet set = test::file_run_set(site);
  Evaluation out;
  for (auto _ : state) {
    evaluate(site, set, out);
    benchmark::DoNotOptimize(out.years.back().GR_MIDDLE);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["years"] = site.NUM();
}
BENCHMARK(BM_EvaluateDemo);

// A new value of one parameter on every evaluation, as a sweep or an optimiser asks:
// the transpiration coefficient C3, and the solar coefficient, whose scaled factor is
// then computed anew each time.
void BM_EvaluateDemoChangingParameter(benchmark::State& state) {
  const Site site = test::load_demo_site();
  ParameterSet set = test::file_run_set(site);
  const int slot = static_cast<int>(state.range(0));
  const double base = set.P[slot];
  Evaluation out;
  int step = 0;
  for (auto _ : state) {
    set.P[slot] = base * (0.9 + 0.001 * (step++ % 200));
    evaluate(site, set, out);
    benchmark::DoNotOptimize(out.years.back().GR_MIDDLE);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateDemoChangingParameter)->ArgName("P")->Arg(kC3)->Arg(kSolar);

// The same with every day kept, as a run that writes the daily table evaluates.
void BM_EvaluateDemoDaily(benchmark::State& state) {
  const Site site = test::load_demo_site();
  const ParameterSet set = test::file_run_set(site);
  Evaluation out;
  for (auto _ : state) {
    evaluate(site, set, out, Detail::daily);
    benchmark::DoNotOptimize(out.days.back().GR_DOUBLE[100]);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateDemoDaily);

// Eight sets at once in lanes, as a search hands over its candidates near its best point:
// the sets differ in the moisture and transpiration parameters (not in those whose
// per-site work is kept between evaluations), `width` of them advanced together.
// items_per_second counts sets, so it stands beside BM_EvaluateDemo's evaluations per
// second on one core; lane_width() is what the searches use (8: two vectors of four).
void BM_EvaluateDemoLanes(benchmark::State& state) {
  const Site site = test::load_demo_site();
  const ParameterSet base = test::file_run_set(site);
  std::vector<ParameterSet> sets(8, base);
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const double f = 0.96 + 0.01 * static_cast<double>(i);
    sets[i].P[kC3] = base.P[kC3] * f;
    sets[i].P[kW2] = base.P[kW2] * f;
    sets[i].P[kCd] = base.P[kCd] * f;
  }
  const auto width = static_cast<std::size_t>(state.range(0));
  EvaluationBatch out;
  for (auto _ : state) {
    evaluate_batch(site, sets, out, width);
    benchmark::DoNotOptimize(out.evaluations.back().years.back().GR_MIDDLE);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(sets.size()));
}
BENCHMARK(BM_EvaluateDemoLanes)->ArgName("width")->Arg(4)->Arg(8);

// Forty sets spread over every slider's range, as a search's first swarms are: one at a
// time (lanes:0) and in lanes (lanes:1). Their seasons start and end on different days,
// and a lane whose day is held while others grow computes the day with them, so lanes
// gain less here than on sets close together.
void BM_EvaluateDemoSpread(benchmark::State& state) {
  const Site site = test::load_demo_site();
  std::mt19937_64 random(7);
  std::vector<ParameterSet> sets;
  for (int i = 0; i < 40; ++i) {
    SliderValues sliders;
    for (const SliderBinding& b : kSliderBindings) {
      const double at = std::uniform_real_distribution<double>(0.0, 1.0)(random);
      (sliders.*b.member) = {b.min + at * (b.max - b.min), 0.0, true};
    }
    ParameterSet set = site.file_set;
    prepare_run_set(set, sliders, 0);
    sets.push_back(set);
  }
  const bool lanes = state.range(0) != 0;
  EvaluationBatch batch;
  Evaluation one;
  for (auto _ : state) {
    if (lanes) {
      evaluate_batch(site, sets, batch);
      benchmark::DoNotOptimize(batch.evaluations.back().years.back().GR_MIDDLE);
    } else {
      for (const ParameterSet& set : sets) {
        try {
          evaluate(site, set, one);
        } catch (const Error&) {
        }
        benchmark::DoNotOptimize(one.years.back().GR_MIDDLE);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(sets.size()));
}
BENCHMARK(BM_EvaluateDemoSpread)->ArgName("lanes")->Arg(0)->Arg(1);

// Loading the site: the parameter file, the chronology and 44 climate files.
void BM_LoadDemoSite(benchmark::State& state) {
  for (auto _ : state) {
    const Site site = test::load_demo_site();
    benchmark::DoNotOptimize(site.years.size());
  }
}
BENCHMARK(BM_LoadDemoSite)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lignara
