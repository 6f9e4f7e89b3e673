// The posterior of a small twin on real weather: its intervals hold the values the
// chronology was made from, its chains mix, and its draws are the same on any number of
// threads and in lanes or one set at a time. And the likelihood's own properties.

#include "fit/posterior.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "fit/free_parameters.h"
#include "fit/periods.h"
#include "run/evaluation.h"
#include "run/site.h"
#include "swiss_twins.h"
#include "temp_folder.h"

namespace lignara {
namespace {

namespace fs = std::filesystem;

// The temperature twin over 24 years, three parameters free, the others at the known
// values; calibrated on the first 12 years.
struct TinyTwin {
  test::TempFolder folder;
  test::TwinSite twin = test::make_swiss_twin(folder / "twin", test::SwissTwin::temperature, 1,
                                              1960, 1983);
  Site site = load_site(twin.files);
  ParameterSet known = test::known_set(site, test::swiss_twin_values(test::SwissTwin::temperature));
  std::vector<FreeParameter> free = parse_free_parameters({"P1_TB,P2_TB,P22_TB"}, {});
  Periods periods = calibration_periods(site, "");
};

TEST(Posterior, TinyTwinIntervalsHoldTheKnownValuesAndTheChainsMix) {
  const TinyTwin t;
  PosteriorOptions o;
  o.samples = 1600;
  o.chains = 16;
  o.thin = 5;
  const Posterior p = sample_posterior(t.site, t.known, t.free, t.periods, o);
  ASSERT_EQ(p.parameters.size(), 3u);
  EXPECT_EQ(p.draw_count(), 1600);
  for (const PosteriorParameter& q : p.parameters) {
    SCOPED_TRACE(q.binding->name);
    const double truth = slot_value(t.known, *q.binding);
    EXPECT_LE(q.interval.low, truth);
    EXPECT_GE(q.interval.high, truth);
    ASSERT_TRUE(q.rhat.has_value());
    EXPECT_LE(*q.rhat, kMaximumRhat);
    EXPECT_GT(q.ess, kMinimumEss);
    EXPECT_LT(q.width_ratio, 1.0);
  }
  EXPECT_TRUE(p.converged());
  EXPECT_FALSE(posterior_warning(p).has_value());
  // Every draw is a set its file can hold, in order, within the ranges.
  for (const std::vector<double>& d : p.draws) {
    EXPECT_LE(d[0], d[1]);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_GE(d[i], t.free[i].lo);
      EXPECT_LE(d[i], t.free[i].hi);
    }
  }
  // The band on the chronology's scale holds most of the chronology's calibration years.
  std::int32_t inside = 0;
  for (std::int32_t k = t.periods.calibration.first; k <= t.periods.calibration.last; ++k) {
    const PosteriorYear& y = p.index[static_cast<std::size_t>(k - 1)];
    EXPECT_LE(y.predictive.low, y.index.low);
    EXPECT_GE(y.predictive.high, y.index.high);
    inside += y.predictive.low <= t.site.GR_INI[k] && t.site.GR_INI[k] <= y.predictive.high ? 1 : 0;
  }
  EXPECT_GE(inside, t.periods.calibration.count() * 3 / 4);
}

TEST(Posterior, SameSeedSameDrawsOnAnyThreadsInLanesOrOneSetAtATime) {
  const TinyTwin t;
  PosteriorOptions o;
  o.samples = 160;
  o.chains = 16;
  o.thin = 2;
  o.burn_in = 10;
  o.threads = 1;
  const Posterior one = sample_posterior(t.site, t.known, t.free, t.periods, o);
  o.threads = 2;
  const Posterior two = sample_posterior(t.site, t.known, t.free, t.periods, o);
  o.evaluator = [](const Site& site, const ParameterSet& set, Evaluation& out) {
    evaluate(site, set, out, Detail::yearly);
  };
  const Posterior alone = sample_posterior(t.site, t.known, t.free, t.periods, o);
  for (const Posterior* other : {&two, &alone}) {
    EXPECT_EQ(other->draws, one.draws);
    EXPECT_EQ(other->log_likelihood, one.log_likelihood);
    EXPECT_EQ(other->evaluations, one.evaluations);
    ASSERT_EQ(other->index.size(), one.index.size());
    for (std::size_t k = 0; k < one.index.size(); ++k) {
      EXPECT_EQ(other->index[k].predictive.median, one.index[k].predictive.median);
    }
  }
  o.seed = 2;
  EXPECT_NE(sample_posterior(t.site, t.known, t.free, t.periods, o).draws, one.draws);
}

// The likelihood of the chronology given a model index: unchanged by the index's own
// scale and level, higher for an index that follows the chronology more closely, and
// hardly any for an index that runs against it (b > 0).
TEST(Posterior, LikelihoodIgnoresTheIndexScaleAndRewardsAgreement) {
  const std::vector<double> y{0.8, 1.1, 0.9, 1.3, 1.0, 0.7, 1.2, 1.05, 0.95, 1.15};
  std::vector<double> close;
  std::vector<double> loose;
  std::vector<double> scaled;
  std::vector<double> against;
  for (std::size_t t = 0; t < y.size(); ++t) {
    const double wobble = std::sin(3.7 * static_cast<double>(t));
    close.push_back(y[t] + 0.03 * wobble);
    loose.push_back(y[t] + 0.2 * wobble);
    scaled.push_back(5.0 + 40.0 * close.back());
    against.push_back(2.0 - close.back());
  }
  const double l_close = index_log_likelihood(close, y);
  EXPECT_NEAR(index_log_likelihood(scaled, y), l_close, 1e-9);
  EXPECT_GT(l_close, index_log_likelihood(loose, y) + 5.0);
  EXPECT_GT(l_close, index_log_likelihood(against, y) + 20.0);
  EXPECT_EQ(index_log_likelihood(std::vector<double>(y.size(), 1.0), y),
            -std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace lignara
