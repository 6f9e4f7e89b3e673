#include "fit/period_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "base/error.h"
#include "test_util.h"

namespace lignara {
namespace {

// Seven years, 1961-1967: calibration 1961-1965, verification 1966-1967. The model index x
// is on its own scale; the chronology y. Worked by hand:
//   calibration: x deviations -1 -0.5 0 0.5 1 (mean 1.5), y deviations -0.2 0 -0.1 0.2 0.1
//   (mean 1.2): Sxy = 0.4, Sxx = 2.5, Syy = 0.1, so r = 0.4 / sqrt(0.25) = 0.8; the line
//   y = 0.96 + 0.16 x gives the estimates 1.04 1.12 1.20 1.28 1.36, residuals
//   -0.04 0.08 -0.1 0.12 -0.06, SSE 0.036.
//   verification: x 1, 3 -> estimates 1.12, 1.44 against y 1.0, 1.5: SSE 0.018.
class PeriodStatisticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const double x[] = {0.5, 1.0, 1.5, 2.0, 2.5, 1.0, 3.0};
    const double y[] = {1.0, 1.2, 1.1, 1.4, 1.3, 1.0, 1.5};
    for (int k = 1; k <= 7; ++k) {
      model[k] = x[k - 1];
      chronology[k] = y[k - 1];
      years[k] = 1960 + k;
    }
  }
  static constexpr YearSet kCalibration{1, 5};
  static constexpr YearSet kVerification{6, 7};
  REAL100 model;
  REAL100 chronology;
  INTEGER100 years;
};

TEST_F(PeriodStatisticsTest, CalibrationPeriod) {
  const PeriodStatistics s =
      period_statistics(model, chronology, years, kCalibration, kCalibration, false);
  EXPECT_EQ(s.first_year, 1961);
  EXPECT_EQ(s.last_year, 1965);
  EXPECT_EQ(s.n_years, 5);
  // r, synchronicity and RMSE are the run's comparison of the model index itself.
  EXPECT_EQ(s.comparison, compare(over(model, kCalibration), over(chronology, kCalibration)));
  EXPECT_NEAR(s.comparison.C_COEF, 0.8, 1e-14);
  // Lag-1 autocorrelations: x 4 * 0.25 / 2.5 = 0.4; y (0 - 0.02 + 0.02) / 0.1 = 0, so no
  // allowance: 5 years, 3 df, t = 0.8 sqrt(3 / 0.36) and the closed form of 3 df.
  EXPECT_NEAR(s.n_effective, 5.0, 1e-12);
  const double t = 0.8 * std::sqrt(3.0 / 0.36);
  ASSERT_TRUE(s.p.has_value());
  EXPECT_NEAR(*s.p,
              1.0 - 2.0 / std::numbers::pi *
                        (t / (std::sqrt(3.0) * (1 + t * t / 3)) + std::atan(t / std::sqrt(3.0))),
              1e-12);
  // x always rises, y rises and falls in turn: G = 0.5, p = 0.5.
  EXPECT_EQ(s.glk, 0.5);
  EXPECT_EQ(s.glk_p, 0.5);
  EXPECT_NEAR(s.rmse_estimate, std::sqrt(0.036 / 5), 1e-15);
  EXPECT_EQ(s.RE, std::nullopt);
  EXPECT_EQ(s.CE, std::nullopt);
  EXPECT_EQ(s.sign_n, 0);
  EXPECT_EQ(s.sign_p, std::nullopt);
}

TEST_F(PeriodStatisticsTest, VerificationPeriod) {
  const PeriodStatistics s =
      period_statistics(model, chronology, years, kVerification, kCalibration, true);
  EXPECT_EQ(s.first_year, 1966);
  EXPECT_EQ(s.last_year, 1967);
  EXPECT_EQ(s.n_years, 2);
  // RE: reference 1.2, 1 - 0.018 / (0.04 + 0.09); CE: reference 1.25, 1 - 0.018 / 0.125.
  EXPECT_NEAR(*s.RE, 1.0 - 0.018 / 0.13, 1e-14);
  EXPECT_NEAR(*s.CE, 0.856, 1e-14);
  EXPECT_NEAR(s.rmse_estimate, std::sqrt(0.009), 1e-15);
  // Chronology and estimate on the same side of the calibration mean 1.2 in both years:
  // 1.0 and 1.12 below, 1.5 and 1.44 above. P(K >= 2 | 2) = 1/4.
  EXPECT_EQ(s.sign_hits, 2);
  EXPECT_EQ(s.sign_n, 2);
  EXPECT_EQ(s.sign_p, 0.25);
  // Two years: each lag-1 autocorrelation is -0.5, n_eff = 2 * 0.75 / 1.25 = 1.2 and there
  // is no t test. One change, both rise: G = 1, z = 0.5 / 0.5.
  EXPECT_NEAR(s.n_effective, 1.2, 1e-15);
  EXPECT_EQ(s.p, std::nullopt);
  EXPECT_EQ(s.glk, 1.0);
  EXPECT_NEAR(*s.glk_p, 0.5 * std::erfc(1.0 / std::sqrt(2.0)), 1e-15);
}

TEST_F(PeriodStatisticsTest, AllYearsJudgeTheCalibrationLine) {
  // The estimate of all years is the calibration years' line, not one fitted over all.
  const PeriodStatistics s =
      period_statistics(model, chronology, years, YearSet::all(7), kCalibration, false);
  EXPECT_EQ(s.n_years, 7);
  EXPECT_NEAR(s.rmse_estimate, std::sqrt((0.036 + 0.018) / 7), 1e-15);
}

TEST_F(PeriodStatisticsTest, RefusalsComeInTheOrderOfARun) {
  // A model index flat over the calibration years and the period is refused by the
  // correlation, as a run refuses it, before the line could be.
  REAL100 flat = model;
  for (int k = 1; k <= 5; ++k) flat[k] = 1.0;
  test::expect_error<ArithmeticError>(
      [&] { period_statistics(flat, chronology, years, kCalibration, kCalibration, false); },
      testing::HasSubstr("in the correlation (CORRELATION)"));
  // Flat only over the calibration years: the verification years compare, the line cannot.
  test::expect_error<ArithmeticError>(
      [&] { period_statistics(flat, chronology, years, kVerification, kCalibration, true); },
      "Division by zero in the calibrated estimate: the model index has the same value in "
      "every calibration year");
}

TEST(EstimateStatistics, YearsNeedNotFollowEachOther) {
  // An estimate on the chronology's scale, compared as itself. 1993 is missing: the change
  // from 1992 to 1994 (both fall) is no year-to-year change, and neither is the pair in the
  // lag-1 autocorrelations.
  const std::vector<double> estimate{1.0, 2.0, 1.5, 2.5};
  const std::vector<double> chronology{1.2, 2.2, 1.0, 3.0};
  const std::vector<std::int32_t> years{1991, 1992, 1994, 1995};
  const std::vector<double> calibration_chronology{1.0, 2.0};
  const PeriodSeries period{estimate, estimate, chronology, years};
  const PeriodStatistics s = estimate_statistics(period, calibration_chronology, true);
  EXPECT_EQ(s.first_year, 1991);
  EXPECT_EQ(s.last_year, 1995);
  EXPECT_EQ(s.n_years, 4);
  EXPECT_EQ(s.comparison, compare(estimate, chronology));
  EXPECT_EQ(s.glk, 1.0);  // two changes, both agree
  // s = 1 / (2 sqrt 2), z = 0.5 / s = sqrt 2, P(Z >= sqrt 2) = erfc(1) / 2.
  EXPECT_NEAR(*s.glk_p, 0.5 * std::erfc(1.0), 1e-15);
  // Residuals 0.2 0.2 -0.5 0.5: SSE 0.58.
  EXPECT_NEAR(s.rmse_estimate, std::sqrt(0.58 / 4), 1e-15);
  // Reference 1.5: 1.2/1.0 below, 2.2/2.0 above, 1.0/1.5 a tie (dropped), 3.0/2.5 above.
  EXPECT_EQ(s.sign_hits, 3);
  EXPECT_EQ(s.sign_n, 3);
  EXPECT_EQ(s.sign_p, 0.125);
  // RE: 1 - 0.58 / (0.09 + 0.49 + 0.25 + 2.25); CE: mean 1.85, deviations -0.65 0.35
  // -0.85 1.15, 1 - 0.58 / 2.59.
  EXPECT_NEAR(*s.RE, 1.0 - 0.58 / 3.08, 1e-14);
  EXPECT_NEAR(*s.CE, 1.0 - 0.58 / 2.59, 1e-14);
  // Lag-1 autocorrelation over the two neighbouring pairs only. Estimate: mean 1.75,
  // deviations -0.75 0.25 -0.25 0.75, squares 1.25, pairs -0.1875 and -0.1875: -0.3.
  // Chronology: squares 2.59, pairs -0.2275 and -0.9775: -1.205 / 2.59. The product is
  // positive: n_eff = 4 (1 - q) / (1 + q).
  const double q = -0.3 * (-1.205 / 2.59);
  EXPECT_NEAR(s.n_effective, 4 * (1 - q) / (1 + q), 1e-13);

  const std::vector<std::int32_t> short_years{1991, 1992};
  test::expect_error<Error>(
      [&] {
        estimate_statistics({estimate, estimate, chronology, short_years}, {}, false);
      },
      "The statistics of a period: the list of years covers 2 years, the chronology 4");
}

}  // namespace
}  // namespace lignara
