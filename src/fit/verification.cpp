/*
 * Compares a model's squared error with that of a constant reference. RE and CE share skill() and
 * differ only in the mean they pass to it. skill() does no scaling, so a raw model index first
 * goes through calibrated_estimate, which fits its line on the calibration years alone and applies
 * it to the years asked for.
 */
#include "fit/verification.h"

#include <fmt/format.h>

#include <string_view>

#include "base/error.h"
#include "base/fp_check.h"

namespace lignara {

namespace {

double mean_of(std::span<const double> y, std::string_view what) {
  if (y.empty()) throw ArithmeticError(fmt::format("{}: no years to average", what));
  double sum = 0.0;
  for (const double v : y) sum += v;
  return sum / static_cast<double>(y.size());
}

// 1 - SSE / sum (y - reference)^2 over the verification years.
double skill(std::span<const double> observed, std::span<const double> model, double reference,
             std::string_view what) {
  if (observed.empty()) throw ArithmeticError(fmt::format("{}: no verification years", what));
  if (observed.size() != model.size()) {
    throw ArithmeticError(fmt::format("{}: {} observed years but {} model years", what,
                                      observed.size(), model.size()));
  }
  fp_clear();
  double sse = 0.0;
  double spread = 0.0;
  for (std::size_t i = 0; i < observed.size(); ++i) {
    const double error = observed[i] - model[i];
    const double departure = observed[i] - reference;
    sse += error * error;
    spread += departure * departure;
  }
  // With a single observed year CE always ends here, since that year is its own mean; RE can still
  // be formed.
  if (spread == 0.0) {
    throw ArithmeticError(fmt::format(
        "{}: the chronology does not depart from its reference mean in the verification years",
        what));
  }
  // Observed 1, 2, 3 against model 1, 2, 2 with reference 2 gives sse = 1, spread = 2 and a value
  // of 0.5. A model worse than the reference gives a negative value, without a lower limit.
  const double value = 1.0 - sse / spread;
  fp_check(what);
  return value;
}

}  // namespace

double reduction_of_error(std::span<const double> calibration_observed,
                          std::span<const double> observed, std::span<const double> model) {
  // The mean is formed first, so empty calibration years are reported before the verification
  // years are looked at.
  return skill(observed, model, mean_of(calibration_observed, "RE"), "RE");
}

double coefficient_of_efficiency(std::span<const double> observed, std::span<const double> model) {
  return skill(observed, model, mean_of(observed, "CE"), "CE");
}

CalibrationLine calibration_line(std::span<const double> x, std::span<const double> y) {
  constexpr const char* what = "the calibrated estimate";
  if (x.empty()) {
    throw ArithmeticError(fmt::format("Division by zero in {}: no calibration years", what));
  }
  if (x.size() != y.size()) {
    throw ArithmeticError(
        fmt::format("{}: {} model years but {} observed years", what, x.size(), y.size()));
  }
  FpScope fp(what);
  double x_sum = 0.0;
  double y_sum = 0.0;
  for (const double v : x) x_sum += v;
  for (const double v : y) y_sum += v;
  const double n = static_cast<double>(x.size());
  const double x_mean = x_sum / n;
  const double y_mean = y_sum / n;
  double sxx = 0.0;
  double sxy = 0.0;
  // For x = 1, 2, 3 and y = 2, 4, 9 the means are 2 and 5, sxx = 2 and sxy = 3 + 0 + 4 = 7, so the
  // slope is 3.5 and the intercept 5 - 3.5 * 2 = -2.
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double dx = x[i] - x_mean;
    sxx += dx * dx;
    sxy += dx * (y[i] - y_mean);
  }
  fp.check();
  if (sxx == 0.0) {
    throw ArithmeticError(fmt::format(
        "Division by zero in {}: the model index has the same value in every calibration year",
        what));
  }
  CalibrationLine line;
  line.slope = sxy / sxx;
  // Puts the line through the point of the two means.
  line.intercept = y_mean - line.slope * x_mean;
  fp.check();
  return line;
}

REAL100 calibrated_estimate(const REAL100& model, const REAL100& observed, YearSet calibration,
                            YearSet years) {
  const CalibrationLine line =
      calibration_line(over(model, calibration), over(observed, calibration));
  // Opened only after calibration_line has returned, so this scope does not overlap the one in
  // there.
  FpScope fp("the calibrated estimate");
  REAL100 estimate;
  // Both ends are included, and k is a position in the arrays, not a calendar year. Positions
  // outside the range are not assigned.
  for (std::int32_t k = years.first; k <= years.last; ++k) {
    estimate[k] = line.intercept + line.slope * model[k];
  }
  fp.check();
  return estimate;
}

}  // namespace lignara
