#pragma once
// Comparison of the model with the chronology at the end of every run.
//
// MIDDLE turns the yearly model growth into the model index, DEVIATION standardises a
// series to mean 0 and sample standard deviation 1, CORRELATION gives Pearson's
// correlation coefficient, RMSE the root mean square error of two series, SYNCHRONICITY
// the percentage of years in which both series move the same way. publish_comparison shows
// the values in the result labels of the chart window, coloured by whether the value got
// better (green), worse (red) or stayed exactly the same (black) since the comparison
// before; that colouring is a separate step from the pure comparisons.
//
// Series of MIDDLE and DEVIATION are 1-based; only elements 1..N are read or written,
// N <= 100. Input series are taken by value, so an output may be the caller's input
// array. The comparisons take the years they compare as spans. Sums run in year order
// and every term is formed before it is added, so the results are the same to the last
// bit on every machine. A division by zero, an invalid operation or an overflow throws
// ArithmeticError; no infinite or not-a-number value reaches an output or a label.

#include <cstdint>
#include <span>
#include <string>

#include "base/array1.h"
#include "view/canvas.h"
#include "view/run_view.h"

namespace lignara {

// Model index: ANOTHER_GR_MIDDLE[i] := GR_MIDDLE[i] / m. With MEAN_RATES = 0 the reference
// m is the run's own mean growth, which is also written to MEAN_OUT (it becomes slot 24 of
// a saved parameter file); with MEAN_RATES = 1 m is the stored mean MEAN_IN and MEAN_OUT is
// left as it was. No years, or a reference mean of 0, is an ArithmeticError; a mean of 0
// is reported before MEAN_OUT is written.
void MIDDLE(std::int32_t N, REAL100 GR_MIDDLE, double MEAN_IN, REAL100& ANOTHER_GR_MIDDLE,
            double& MEAN_OUT, std::int32_t MEAN_RATES);

// Standardised series: NORM[i] := (A[i] - mean) / DEV with the sample standard deviation
// DEV (divisor N - 1). A series without spread has DEV = 0, replaced by 0.001, so that
// it standardises to 0 in every year. (The mean of a constant series whose sum is not
// exact in binary, such as 0.1 three times, differs from the value in the last bit; that
// series then has a tiny spread and standardises to values of order 1.) Fewer than two
// years is an ArithmeticError.
void DEVIATION(REAL100 A, std::int32_t N, REAL100& NORM);

// A set of processed years: positions first..last (1-based) of the yearly series. All
// the years of a run, or a calibration or verification span of them.
struct YearSet {
  std::int32_t first = 1;
  std::int32_t last = 0;

  static YearSet all(std::int32_t N) { return {1, N}; }
  std::int32_t count() const { return last >= first ? last - first + 1 : 0; }
};

// The values of `series` at the positions of `years`.
std::span<const double> over(const REAL100& series, YearSet years);

// Whether a series holds the same value in every year, to rounding: no value lies further
// from another than 1e-9 of the largest magnitude among them. Equal yearly growth divided
// by its mean gives an index that may differ from year to year in its last bits, and even
// an index exactly the same in every year has a mean that may miss it in the last bit: the
// spread a comparison then sees is rounding noise (some 1e-16 of the value over a few
// dozen years, 1e-13 over a thousand), and so is its correlation with any chronology. A
// model index that really varies does so by percent, far above the tolerance. A series of
// fewer than two years counts as the same in every year.
bool same_to_rounding(std::span<const double> series);

// Pearson's correlation coefficient of X and Y, computed as NUMERATOR / sqrt(X_1 * Y_1).
// No years, or a series with the same value in every year, is an ArithmeticError.
double CORRELATION(std::span<const double> X, std::span<const double> Y);

// The root mean square error sqrt(sum (X[i] - Y[i])^2 / N), in the units of the two
// series. No years is an ArithmeticError.
double RMSE(std::span<const double> X, std::span<const double> Y);

// Percentage of the N years in which CHRON and MODEL agree in falling or not falling
// from the year before (a rise and an unchanged value both count as not falling). The
// count of agreeing changes is divided by N, the number of years, so full agreement gives
// (N - 1) / N * 100; one year gives 0. No years is an ArithmeticError.
double SYNCHRONICITY(std::span<const double> CHRON, std::span<const double> MODEL);

// The least-squares line of Y on X, y = slope * x + intercept, and its coefficient of
// determination r², for the scatter of the model against the chronology.
struct Regression {
  double slope = 0.0;
  double intercept = 0.0;
  double r2 = 0.0;
};

// Sums run in year order like CORRELATION's. Fewer than two years, or X or Y with the same
// value in every year, is an ArithmeticError.
Regression REGRESSION(std::span<const double> X, std::span<const double> Y);

// The three numbers a run compares the model index with the chronology by.
struct Comparison {
  double C_COEF = 0.0;  // correlation, higher is better
  double SYNCH = 0.0;   // synchronicity in percent, higher is better
  double RMSE = 0.0;    // root mean square error, lower is better

  friend bool operator==(const Comparison&, const Comparison&) = default;
};

// All three over the same years of the model index and the chronology; the
// correlation's failure comes first.
Comparison compare(std::span<const double> model, std::span<const double> chronology);

// Captions and colours the three result labels: Label1 the correlation, Label3 the RMSE,
// Label2 the synchronicity, each against the value of the comparison before.
void publish_comparison(const Comparison& now, const Comparison& previous,
                        char decimal_separator, RunView& view);

// The caption of a result label: the value with 15 significant digits and the decimal
// separator in force, cut (not rounded) to its first five characters; a minus sign counts
// among the five. 0.98765 gives "0.987", -0.5234 gives "-0.52".
std::string statistic_label_text(double value, char decimal_separator);

// Font colour of a result label: green when the new value is better than the previous
// one, red when it is not, black when the two are exactly equal.
Rgb comparison_colour(double value, double previous, bool higher_is_better);

}  // namespace lignara
