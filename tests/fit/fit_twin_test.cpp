// A fit of a small twin (the model's own index from known values, plus noise) judged by
// the textbook formulas written out here, independently of the program's statistics: the
// p of r with the effective number of years, the Gleichläufigkeit and its p, the RMSE of
// the calibrated estimate, RE, CE and the sign test.

#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "fit/fit_command.h"
#include "run/growth.h"
#include "run/program_state.h"
#include "run/rerun.h"
#include "run/recording_view.h"
#include "temp_folder.h"
#include "twin_site.h"

namespace lignara {
namespace {

namespace fs = std::filesystem;

// x[i] and y[i] belong to the same year. The formulas below take their count from x alone and
// index y with it, so both vectors must have the same length.
struct Series {
  std::vector<double> x;  // model index
  std::vector<double> y;  // chronology
};

// Both ends are included and k is the 1-based year index of the arrays, so 1 to 15 yields fifteen
// pairs.
Series years_of(const REAL100& model, const REAL100& chronology, int first, int last) {
  Series s;
  for (int k = first; k <= last; ++k) {
    s.x.push_back(model[k]);
    s.y.push_back(chronology[k]);
  }
  return s;
}

double mean(const std::vector<double>& v) {
  double sum = 0.0;
  for (const double a : v) sum += a;
  return sum / static_cast<double>(v.size());
}

double pearson(const std::vector<double>& x, const std::vector<double>& y) {
  const double mx = mean(x);
  const double my = mean(y);
  double sxy = 0.0;
  double sxx = 0.0;
  double syy = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
  }
  return sxy / std::sqrt(sxx * syy);
}

// The numerator has one product fewer than the denominator has squares, because the last year has
// no successor. For 1, 2, 3 the deviations are -1, 0, 1, which gives 0 / 2 = 0. A constant series
// would give 0 / 0.
double lag1(const std::vector<double>& v) {
  const double m = mean(v);
  double num = 0.0;
  double den = 0.0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    den += (v[i] - m) * (v[i] - m);
    if (i + 1 < v.size()) num += (v[i] - m) * (v[i + 1] - m);
  }
  return num / den;
}

// Two-sided p of r with Dawdy and Matalas' effective number of years.
double p_of_r(const Series& s, double* n_effective) {
  const double n = static_cast<double>(s.x.size());
  // With n = 15 and q = 0.2 the effective number is 15 * 0.8 / 1.2 = 10. A negative q would push
  // it above n, which the min prevents.
  const double q = lag1(s.x) * lag1(s.y);
  *n_effective = std::min(n, n * (1.0 - q) / (1.0 + q));
  const double r = pearson(s.x, s.y);
  // This needs more than two effective years and an r strictly between -1 and 1; otherwise the
  // root or the degrees of freedom are undefined.
  const double t = r * std::sqrt((*n_effective - 2.0) / (1.0 - r * r));
  const boost::math::students_t student(*n_effective - 2.0);
  // The upper tail is taken directly rather than as 1 - cdf, which would lose digits when p is
  // small. Using |t| makes a negative r count as much as a positive one.
  return 2.0 * boost::math::cdf(boost::math::complement(student, std::abs(t)));
}

// Eckstein and Bauch's Gleichläufigkeit and its one-sided p.
void glk(const Series& s, double* g, double* p) {
  // Half steps make the sum below a score: two rises or two falls add up to 1 in size, opposite
  // changes to 0, and one flat year against a change to 0.5.
  const auto sign = [](double d) { return d > 0.0 ? 0.5 : d < 0.0 ? -0.5 : 0.0; };
  double sum = 0.0;
  // At least two years are needed: a single one leaves no change to divide by, and an empty series
  // would wrap the unsigned subtraction.
  const std::size_t changes = s.x.size() - 1;
  for (std::size_t i = 0; i < changes; ++i) {
    const double gx = sign(s.x[i + 1] - s.x[i]);
    const double gy = sign(s.y[i + 1] - s.y[i]);
    // Two flat changes would sum to 0 and look like disagreement, so they are scored as full
    // agreement explicitly.
    sum += (gx == 0.0 && gy == 0.0) ? 1.0 : std::abs(gx + gy);
  }
  *g = sum / static_cast<double>(changes);
  // The standard deviation of G under chance agreement; 14 changes give 1 / (2 * 3.742) = 0.134.
  const double sd = 1.0 / (2.0 * std::sqrt(static_cast<double>(changes)));
  *p = boost::math::cdf(boost::math::complement(boost::math::normal(), (*g - 0.5) / sd));
}

TEST(FitTwin, StatisticsAreTheTextbookFormulas) {
  test::TempFolder folder;
  const test::TwinSite twin = test::make_twin_site(folder / "twin", 30);
  FitInputs f;
  f.in = {twin.files.FILENAME_1, twin.files.PATH, twin.files.FILENAME_4, "56.0", "1930"};
  f.free = {"P1_TB,P22_TB,K9_TB"};
  // Only the first fifteen of the thirty years calibrate, which leaves the other fifteen for the
  // verification that is required below.
  f.calibrate = "1901-1915";
  f.evaluations = 800;
  f.out = folder / "fitted.par";
  test::RecordingView view;
  const FitReport report = run_fit(f, view);
  ASSERT_EQ(report.outcome, RunOutcome::completed);
  ASSERT_TRUE(report.verification.has_value());

  // The fitted file's own run gives the series every statistic is taken of.
  ProgramState state;
  // Everything but the parameter file stays as in the fit, so the series differ from the fit's
  // input run only through the fitted values.
  RunInputs fitted = f.in;
  fitted.FILENAME_1 = f.out.string();
  ASSERT_EQ(CALCULATION(fitted, state, view).outcome, RunOutcome::completed);
  const Series cal = years_of(state.ANOTHER_GR_MIDDLE, state.GR_INI, 1, 15);
  const Series ver = years_of(state.ANOTHER_GR_MIDDLE, state.GR_INI, 16, 30);

  constexpr double kTight = 1e-12;
  for (const auto& [s, stats] : {std::pair{cal, report.calibration},
                                 std::pair{ver, *report.verification}}) {
    double n_effective = 0.0;
    const double p = p_of_r(s, &n_effective);
    EXPECT_NEAR(stats.comparison.C_COEF, pearson(s.x, s.y), kTight);
    EXPECT_NEAR(stats.n_effective, n_effective, 1e-9);
    ASSERT_TRUE(stats.p.has_value());
    // The tolerance has an absolute and a relative part: the first carries a tiny p, the second
    // grows with a larger one, adding 5e-7 at p = 0.5.
    EXPECT_NEAR(*stats.p, p, 1e-9 + 1e-6 * p);
    double g = 0.0;
    double g_p = 0.0;
    glk(s, &g, &g_p);
    ASSERT_TRUE(stats.glk.has_value());
    EXPECT_NEAR(*stats.glk, g, kTight);
    EXPECT_NEAR(*stats.glk_p, g_p, 1e-9);
  }

  // The estimate: the chronology on the model index, fitted over the calibration years.
  const double mx = mean(cal.x);
  const double my = mean(cal.y);
  double sxy = 0.0;
  double sxx = 0.0;
  for (std::size_t i = 0; i < cal.x.size(); ++i) {
    sxy += (cal.x[i] - mx) * (cal.y[i] - my);
    sxx += (cal.x[i] - mx) * (cal.x[i] - mx);
  }
  // Least squares of the chronology on the model index. Only calibration years enter, so the
  // verification years judge a line they had no part in.
  const double slope = sxy / sxx;
  const double intercept = my - slope * mx;
  double sse = 0.0;
  double about_calibration_mean = 0.0;
  double about_own_mean = 0.0;
  int hits = 0;
  int signs = 0;
  // CE measures against the verification years' own mean, RE against the calibration mean. No
  // constant has a smaller sum of squares than the own mean, so CE cannot exceed RE.
  const double own = mean(ver.y);
  for (std::size_t i = 0; i < ver.x.size(); ++i) {
    const double estimate = intercept + slope * ver.x[i];
    sse += (ver.y[i] - estimate) * (ver.y[i] - estimate);
    about_calibration_mean += (ver.y[i] - my) * (ver.y[i] - my);
    about_own_mean += (ver.y[i] - own) * (ver.y[i] - own);
    const double a = ver.y[i] - my;
    const double b = estimate - my;
    // A year exactly on the calibration mean has no side, so it counts neither as a trial nor as a
    // hit.
    if (a == 0.0 || b == 0.0) continue;
    ++signs;
    if ((a > 0.0) == (b > 0.0)) ++hits;
  }
  const PeriodStatistics& v = *report.verification;
  EXPECT_NEAR(v.rmse_estimate, std::sqrt(sse / static_cast<double>(ver.x.size())), kTight);
  EXPECT_NEAR(*v.RE, 1.0 - sse / about_calibration_mean, kTight);
  EXPECT_NEAR(*v.CE, 1.0 - sse / about_own_mean, kTight);
  EXPECT_EQ(v.sign_hits, hits);
  EXPECT_EQ(v.sign_n, signs);
  // P(K >= hits) for K ~ Binomial(signs, 1/2).
  const double sign_p =
      hits == 0 ? 1.0
                : boost::math::cdf(boost::math::complement(
                      boost::math::binomial(signs, 0.5), static_cast<double>(hits - 1)));
  ASSERT_TRUE(v.sign_p.has_value());
  EXPECT_NEAR(*v.sign_p, sign_p, 1e-12);
}

}  // namespace
}  // namespace lignara
