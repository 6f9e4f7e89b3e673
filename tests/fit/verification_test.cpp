#include "fit/verification.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/array1.h"
#include "base/error.h"
#include "run/statistics.h"
#include "test_util.h"

namespace lignara {
namespace {

struct SkillCase {
  const char* name;
  std::vector<double> calibration;  // observed, calibration years
  std::vector<double> observed;     // observed, verification years
  std::vector<double> model;        // estimate, verification years
  double RE;
  double CE;
};

// Worked by hand. Second case: calibration mean 2, verification mean 3, SSE = 1 + 1 = 2;
// RE = 1 - 2 / ((2-2)^2 + (4-2)^2) = 0.5, CE = 1 - 2 / ((2-3)^2 + (4-3)^2) = 0.
const SkillCase kSkillCases[] = {
    {"perfect estimate", {1, 2, 3}, {2, 4}, {2, 4}, 1.0, 1.0},
    {"calibration mean differs from verification mean", {1, 2, 3}, {2, 4}, {3, 3}, 0.5, 0.0},
    // Calibration mean 1, verification mean 2, SSE = 0.25 + 0.25: RE = 1 - 0.5 / (0 + 4),
    // CE = 1 - 0.5 / (1 + 1).
    {"close estimate", {0, 2}, {1, 3}, {1.5, 2.5}, 0.875, 0.75},
    // The verification mean as the estimate: CE is 0 by definition, RE rewards knowing it.
    {"verification mean as estimate", {0, 2}, {1, 3}, {2, 2}, 0.5, 0.0},
    // Worse than the calibration mean: both negative. SSE = 9 + 9 = 18; RE = 1 - 18 / 4,
    // CE = 1 - 18 / 2.
    {"estimate on the wrong side", {0, 2}, {1, 3}, {4, 0}, -3.5, -8.0},
};

TEST(VerificationSkill, ReductionOfErrorAndCoefficientOfEfficiency) {
  for (const SkillCase& c : kSkillCases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(reduction_of_error(c.calibration, c.observed, c.model), c.RE);
    EXPECT_DOUBLE_EQ(coefficient_of_efficiency(c.observed, c.model), c.CE);
  }
}

TEST(VerificationSkill, CeNeverExceedsRe) {
  // CE compares with the best constant estimate of the verification years, RE with one
  // constant among others; so RE >= CE for any estimate.
  const std::vector<double> calibration{0.8, 1.1, 0.9, 1.3};
  const std::vector<double> observed{1.2, 0.7, 1.0, 1.4, 0.9};
  const std::vector<double> model{1.0, 0.9, 1.1, 1.2, 0.8};
  EXPECT_GE(reduction_of_error(calibration, observed, model),
            coefficient_of_efficiency(observed, model));
}

// The model index is carried onto the chronology's scale by the line fitted over the
// calibration years, and only there: verification years do not move the line.
TEST(VerificationSkill, CalibratedEstimateIsTheCalibrationLine) {
  REAL100 model;
  REAL100 observed;
  const double x[] = {1, 2, 3, 4, 10};
  // Calibration years 1..3 lie on y = 0.5 + 2 x exactly; years 4 and 5 do not.
  const double y[] = {2.5, 4.5, 6.5, 100, -7};
  for (int k = 1; k <= 5; ++k) {
    model[k] = x[k - 1];
    observed[k] = y[k - 1];
  }
  const REAL100 estimate = calibrated_estimate(model, observed, YearSet{1, 3}, YearSet{1, 5});
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(estimate[k], 0.5 + 2 * x[k - 1]) << k;

  // A least-squares line through points off a line: x 1, 2, 3 and y 1, 3, 2 give the slope
  // 0.5 and the intercept 1.
  observed[1] = 1;
  observed[2] = 3;
  observed[3] = 2;
  const REAL100 fitted = calibrated_estimate(model, observed, YearSet{1, 3}, YearSet{4, 5});
  EXPECT_EQ(fitted[4], 3.0);
  EXPECT_EQ(fitted[5], 6.0);

  REAL100 flat(5);
  flat.fill(1.0);
  test::expect_error<ArithmeticError>(
      [&] { calibrated_estimate(flat, observed, YearSet{1, 3}, YearSet{4, 5}); },
      "Division by zero in the calibrated estimate: the model index has the same value in every "
      "calibration year");
}

TEST(VerificationSkill, RefusesWhatHasNoMeaning) {
  const std::vector<double> none;
  const std::vector<double> two{1, 3};
  const std::vector<double> three{1, 2, 3};
  const std::vector<double> flat{2, 2};
  test::expect_error<ArithmeticError>([&] { reduction_of_error(none, two, two); },
                                      "RE: no years to average");
  test::expect_error<ArithmeticError>([&] { coefficient_of_efficiency(none, none); },
                                      "CE: no years to average");
  test::expect_error<ArithmeticError>([&] { coefficient_of_efficiency(two, three); },
                                      "CE: 2 observed years but 3 model years");
  test::expect_error<ArithmeticError>(
      [&] { coefficient_of_efficiency(flat, two); },
      "CE: the chronology does not depart from its reference mean in the verification years");
  // RE's reference is the calibration mean: a flat verification series away from it is fine.
  const std::vector<double> low{0, 2};
  EXPECT_DOUBLE_EQ(reduction_of_error(low, flat, flat), 1.0);
}

}  // namespace
}  // namespace lignara
