#pragma once
// Comparison of the model with the chronology at the end of every run.
//
// MIDDLE turns the yearly model growth into the model index, DEVIATION standardises a
// series to mean 0 and sample standard deviation 1, CORRELATION gives Pearson's
// correlation coefficient and the root mean square error of two series, SYNCHRONICITY the
// percentage of years in which both series move the same way. The last two publish their
// values in the result labels of the chart window, coloured by whether the value got
// better (green), worse (red) or stayed exactly the same (black) since the comparison
// before.
//
// Series are 1-based; only elements 1..N are read or written, N <= 100. Input series are
// taken by value, so an output may be the caller's input array. Sums run in year order
// and every term is formed before it is added, so the results are the same to the last
// bit on every machine. A division by zero, an invalid operation or an overflow throws
// ArithmeticError; no infinite or not-a-number value reaches an output or a label.

#include <cstdint>
#include <string>

#include "base/array1.h"
#include "charts/canvas.h"
#include "run/program_state.h"
#include "run/run_view.h"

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

// Pearson's correlation coefficient of X and Y into C_COEF, computed as
// NUMERATOR / sqrt(X_1 * Y_1); then the RMSE sqrt(sum (X[i] - Y[i])^2 / N), in the units of
// the two series. Sets Label1 (correlation, higher is better) and Label3 (RMSE, lower is
// better) and moves the values into state.OLD_COEF and state.OLD_RMSE. No years, or a
// series with the same value in every year, is an ArithmeticError.
void CORRELATION(std::int32_t N, REAL100 X, REAL100 Y, double& C_COEF, ProgramState& state,
                 RunView& view);

// Percentage of the N years in which CHRON and MODEL agree in falling or not falling
// from the year before (a rise and an unchanged value both count as not falling). The
// count of agreeing changes is divided by N, the number of years, so full agreement gives
// (N - 1) / N * 100; one year gives 0. Sets Label2 (higher is better) and moves the value
// into state.OLD_SYNCH. No years is an ArithmeticError.
void SYNCHRONICITY(std::int32_t N, REAL100 CHRON, REAL100 MODEL, double& SYNCH, ProgramState& state,
                   RunView& view);

// The caption of a result label: the value with 15 significant digits and the decimal
// separator in force, cut (not rounded) to its first five characters; a minus sign counts
// among the five. 0.98765 gives "0.987", -0.5234 gives "-0.52".
std::string statistic_label_text(double value, char decimal_separator);

// Font colour of a result label: green when the new value is better than the previous
// one, red when it is not, black when the two are exactly equal.
Rgb comparison_colour(double value, double previous, bool higher_is_better);

}  // namespace lignara
