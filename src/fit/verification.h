#pragma once
// Skill of a model fitted on calibration years, judged on the verification years it never
// saw. The two measures dendroclimatology reports beside the correlation:
//
//   RE, reduction of error     = 1 - SSE / sum (y_v - mean of y over the calibration years)^2
//   CE, coefficient of efficiency = 1 - SSE / sum (y_v - mean of y over the verification years)^2
//
// with SSE = sum (y_v - yhat_v)^2 over the verification years, y the observed series (the
// chronology) and yhat the model's estimate of it: the model index carried onto the
// chronology's scale by the least-squares line fitted over the calibration years
// (calibrated_estimate). Both are 1 for a
// perfect estimate; RE > 0 means the model beats the calibration mean as a forecast, CE > 0
// that it beats the verification years' own mean, which it cannot know, so CE <= RE
// whenever the two means differ. Sums run in year order, as in run/statistics.h.
//
// Like the comparisons of run/statistics.h these are pure functions over spans of years:
// no years, unequal lengths or a denominator of 0 (the observed series has no spread about
// the reference mean) is an ArithmeticError.

#include <span>

#include "base/array1.h"
#include "run/statistics.h"

namespace lignara {

// The least-squares line of `observed` on `model` over the same calibration years:
// observed ~ intercept + slope * model, with
//
//   slope = sum (x - mean x)(y - mean y) / sum (x - mean x)^2,
//   intercept = mean y - slope * mean x
//
// (sums in year order). No years, unequal lengths, or a model without spread over the
// years is an ArithmeticError.
struct CalibrationLine {
  double intercept = 0.0;
  double slope = 0.0;
};
CalibrationLine calibration_line(std::span<const double> model, std::span<const double> observed);

// yhat = a + b * model at the positions of `years`, with a and b the least-squares line of
// `observed` on `model` over the positions of `calibration` (calibration_line). A model
// without spread over the calibration years is an ArithmeticError.
REAL100 calibrated_estimate(const REAL100& model, const REAL100& observed, YearSet calibration,
                            YearSet years);

// RE of the estimate `model` of the `observed` verification years, with `calibration_observed`
// the observed values of the calibration years (only their mean is used).
double reduction_of_error(std::span<const double> calibration_observed,
                          std::span<const double> observed, std::span<const double> model);

// CE of the estimate `model` of the `observed` verification years.
double coefficient_of_efficiency(std::span<const double> observed, std::span<const double> model);

}  // namespace lignara
