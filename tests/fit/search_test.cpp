// The calibration's search: sets that stop growth never win it, its searches agree on
// real weather where a single search stops short, and how they agree is reported.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "fit/free_parameters.h"
#include "fit/optimiser.h"
#include "fit/periods.h"
#include "io/parameter_set.h"
#include "model/parameters.h"
#include "run/evaluation.h"
#include "run/site.h"
#include "swiss_twins.h"
#include "temp_folder.h"
#include "loaded_demo.h"
#include "test_paths.h"

namespace lignara {
namespace {

namespace fs = std::filesystem;

// A search in which the sets with a late season start (Tbeg above 150) follow the
// chronology exactly but for the three calibration years of least growth, in which they
// stop growing (15 % of the years); every other set follows it with an error. Without the
// penalty the late sets score the higher r and win.
TEST(Search, ASetThatStopsGrowthNeverWins) {
  const Site site = test::load_demo_site();
  const YearSet calibration{1, 20};
  std::vector<std::int32_t> order(20);
  std::iota(order.begin(), order.end(), 1);
  std::sort(order.begin(), order.end(),
            [&](std::int32_t a, std::int32_t b) { return site.GR_INI[a] < site.GR_INI[b]; });
  OptimiserOptions options;
  options.calibration = calibration;
  options.evaluations = 2000;
  options.threads = 2;
  options.evaluator = [&](const Site& s, const ParameterSet& set, Evaluation& out) {
    evaluate(s, set, out, Detail::yearly);
    for (std::int32_t k = 1; k <= s.NUM(); ++k) {
      double& growth = out.years[static_cast<std::size_t>(k - 1)].GR_MIDDLE;
      growth = set.P[kTbeg] > 150.0 ? s.GR_INI[k] : s.GR_INI[k] + 0.3 * std::sin(3.0 * k);
    }
    if (set.P[kTbeg] > 150.0) {
      for (int i = 0; i < 3; ++i) out.years[static_cast<std::size_t>(order[i] - 1)].GR_MIDDLE = 0.0;
    }
  };
  const ParameterSpace space(test::file_run_set(site), {{find_slider_binding("P22_TB"), 40, 200}});

  Evaluation late;
  ParameterSet set = space.base();
  set.P[kTbeg] = 180.0;
  options.evaluator(site, set, late);
  Evaluation early;
  set.P[kTbeg] = 100.0;
  options.evaluator(site, set, early);
  ASSERT_GT(calibration_score(site, late, calibration, Objective::r),
            calibration_score(site, early, calibration, Objective::r));

  for (const Objective objective : {Objective::r, Objective::rmse}) {
    options.objective = objective;
    const OptimiserResult result = optimise(site, space, options);
    ASSERT_TRUE(result.found);
    EXPECT_LE(result.set.P[kTbeg], 150.0);
    EXPECT_EQ(result.score, calibration_score(site, early, calibration, objective));
    EXPECT_EQ(result.search.agreeing, result.search.restarts);
  }
}

// A twin on real weather with eight of its sliders free and the others at their known
// values: the searches of a short fit stop in an optimum below the known values'
// calibration r; four times the searches with four times the budget reach it, and the fit
// says that its finalists did not agree.
TEST(Search, RestartsReachTheKnownFitWhereOneSearchStopsShort) {
  test::TempFolder folder;
  const test::TwinSite twin =
      test::make_swiss_twin(folder / "twin", test::SwissTwin::temperature);
  const Site site = load_site(twin.files);
  const std::string names = "P1_TB,P22_TB,K9_TB,P13_TB,P15_TB,P16_TB,P21_TB,P19_TB";
  SliderValues fixed;
  for (const auto& [name, value] : test::swiss_twin_values(test::SwissTwin::temperature)) {
    if (names.find(name) != std::string::npos) continue;
    SliderValue& v = fixed.*(find_slider_binding(name)->member);
    v.TB = value;
    v.L = true;
  }
  const std::vector<FreeParameter> free = parse_free_parameters({names}, fixed);
  ParameterSet start = site.file_set;
  prepare_run_set(start, fixed, 0);
  const ParameterSpace space(start, free);

  const Periods periods = calibration_periods(site, "");
  Evaluation known;
  evaluate(site, test::known_set(site, test::swiss_twin_values(test::SwissTwin::temperature)),
           known, Detail::yearly);
  const double known_r = calibration_score(site, known, periods.calibration, Objective::r);

  OptimiserOptions options;
  options.calibration = periods.calibration;
  options.seed = 1;
  options.restarts = 1;
  options.evaluations = 1000;
  const OptimiserResult one = optimise(site, space, options);
  EXPECT_LT(one.score, known_r - 0.005);
  EXPECT_EQ(one.search.restarts, 1);

  options.restarts = 4;
  options.evaluations = 4000;
  const OptimiserResult four = optimise(site, space, options);
  EXPECT_GE(four.score, known_r - 0.005);
  EXPECT_LE(four.evaluations, 4000);
  ASSERT_EQ(four.search.scores.size(), 4u);
  EXPECT_EQ(four.search.best, four.score);
  EXPECT_EQ(four.score, *std::max_element(four.search.scores.begin(), four.search.scores.end()));
  EXPECT_EQ(four.search.spread,
            four.score - *std::min_element(four.search.scores.begin(), four.search.scores.end()));
  EXPECT_FALSE(four.search.converged());
}

}  // namespace
}  // namespace lignara
