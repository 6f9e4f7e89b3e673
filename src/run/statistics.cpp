/*
 * Turns a run's model growth into an index, measures how well that index follows the chronology,
 * and puts the results on the view's labels. MIDDLE and DEVIATION work on positions 1..N of the
 * model's fixed arrays, while the comparison functions take zero-based spans, which over() cuts
 * from such an array. compare gathers correlation, RMSE and synchronicity into one Comparison, and
 * publish_comparison colours each against the previous one. Input that would make a divisor zero
 * mostly ends in an ArithmeticError naming the calculation, so callers must expect exceptions
 * rather than special values.
 */
#include "run/statistics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "base/error.h"
#include "base/fp_check.h"
#include "io/general_format.h"

namespace lignara {

namespace {

// A statistic over no years divides by zero.
void require_years(std::int32_t N, const char* what) {
  if (N <= 0) {
    throw ArithmeticError(fmt::format("Division by zero in {}: there are no years to use", what));
  }
}

}  // namespace

// The text is cut to five characters, not rounded to them: "0.73861" shows as "0.738", and a minus
// sign uses up one of the five.
std::string statistic_label_text(double value, char decimal_separator) {
  return format_general(value, 15, decimal_separator).substr(0, 5);
}

Rgb comparison_colour(double value, double previous, bool higher_is_better) {
  const bool better = higher_is_better ? value > previous : value < previous;
  Rgb colour = better ? Rgb::green : Rgb::red;
  // Equality has to be tested last, since an unchanged value is not better and would otherwise
  // stay red.
  if (value == previous) colour = Rgb::black;
  return colour;
}

// Divides each year's growth by a mean, so growths 1, 2, 3 with their own mean 2 become 0.5, 1,
// 1.5. With MEAN_RATES 0 the mean comes from these years and is handed back in MEAN_OUT; otherwise
// MEAN_IN is used and MEAN_OUT is left untouched. GR_MIDDLE arrives by value, so clearing the
// output first cannot destroy the input even if the caller passes one array for both.
void MIDDLE(std::int32_t N, REAL100 GR_MIDDLE, double MEAN_IN, REAL100& ANOTHER_GR_MIDDLE,
            double& MEAN_OUT, std::int32_t MEAN_RATES) {
  constexpr const char* what = "the model index (MIDDLE)";
  require_years(N, what);
  FpScope fp(what);
  for (int i = 1; i <= N; ++i) ANOTHER_GR_MIDDLE[i] = 0.0;

  double m = 0.0;
  if (MEAN_RATES == 0) {
    double sum = 0.0;
    for (int i = 1; i <= N; ++i) sum += GR_MIDDLE[i];
    m = sum / N;
    fp.check();
    if (m == 0.0) {
      throw ArithmeticError(fmt::format(
          "Division by zero in {}: the mean model growth of the {} years is 0", what, N));
    }
    MEAN_OUT = m;
  } else {
    m = MEAN_IN;
    if (m == 0.0) {
      throw ArithmeticError(
          fmt::format("Division by zero in {}: the stored mean growth (parameter 24) is 0", what));
    }
  }

  for (int i = 1; i <= N; ++i) ANOTHER_GR_MIDDLE[i] = GR_MIDDLE[i] / m;
  fp.check();
}

// Standardises to mean 0 and sample standard deviation 1: for 1, 2, 3 the mean is 2, the squares
// sum to 2, DEV is sqrt(2 / 2) = 1 and NORM becomes -1, 0, 1. The divisor N - 1 is why a single
// year is refused.
void DEVIATION(REAL100 A, std::int32_t N, REAL100& NORM) {
  constexpr const char* what = "the standardisation (DEVIATION)";
  require_years(N, what);
  if (N == 1) {
    throw ArithmeticError(fmt::format(
        "Invalid floating point operation in {}: the sample standard deviation needs at "
        "least two years, there is only one",
        what));
  }
  FpScope fp(what);

  double sum = 0.0;
  for (int i = 1; i <= N; ++i) sum += A[i];
  const double MEAN = sum / N;

  double SUM = 0.0;
  for (int i = 1; i <= N; ++i) {
    const double d = A[i] - MEAN;
    const double term = d * d;
    SUM += term;
  }
  double DEV = std::sqrt(SUM / (N - 1));
  if (DEV == 0.0) DEV = 0.001;  // a series without spread standardises to 0
  fp.check();

  for (int i = 1; i <= N; ++i) NORM[i] = (A[i] - MEAN) / DEV;
  fp.check();
}

// The result is a view into the series, which must outlive it. Years are 1-based and inclusive, so
// first = 3 starts at offset 2. An empty set returns before the range check, whatever its bounds.
std::span<const double> over(const REAL100& series, YearSet years) {
  if (years.count() == 0) return {};
  if (years.first < 1 || years.last > series.size()) {
    throw Error(fmt::format("The years {} to {} lie outside the {} years of the series",
                            years.first, years.last, series.size()));
  }
  return std::span<const double>(series.data() + (years.first - 1),
                                 static_cast<std::size_t>(years.count()));
}

bool same_to_rounding(std::span<const double> series) {
  // Ten thousand times the rounding of a mean over a thousand years, and far below any
  // spread a tree ring can show.
  constexpr double kRelativeTolerance = 1e-9;
  if (series.empty()) return true;
  const auto [lowest, highest] = std::minmax_element(series.begin(), series.end());
  // The tolerance scales with the largest magnitude: 100 and 100.00000001 differ by 1e-8, within
  // 1e-7, and count as the same. A series of zeros passes because the test allows equality.
  const double largest = std::max(std::fabs(*lowest), std::fabs(*highest));
  // Halves, so that the difference of two huge values of opposite sign cannot overflow.
  return *highest / 2 - *lowest / 2 <= kRelativeTolerance / 2 * largest;
}

namespace {

// The lengths are compared first because the callers index both series by the size of one.
std::int32_t count_years(std::span<const double> X, std::span<const double> Y, const char* what) {
  if (X.size() != Y.size()) {
    throw Error(fmt::format("{}: the two series cover {} and {} years", what, X.size(), Y.size()));
  }
  // Comparisons have no cap on the years; only a run's arrays do.
  if (X.empty()) {
    throw ArithmeticError(fmt::format("Division by zero in {}: there are no years to use", what));
  }
  return static_cast<std::int32_t>(X.size());
}

// The means of two series of N years and the sums of their centred squares and products,
// each summed in year order with every term formed before it is added.
struct CentredSums {
  double X_MID = 0.0;
  double Y_MID = 0.0;
  double XX = 0.0;
  double YY = 0.0;
  double XY = 0.0;
};

// For X = 1, 2, 3 and Y = 2, 4, 6 the means are 2 and 4, and XX = 2, YY = 8, XY = 4.
CentredSums centred_sums(std::span<const double> X, std::span<const double> Y, std::int32_t N) {
  CentredSums s;
  double x_sum = 0.0;
  double y_sum = 0.0;
  for (const double x : X) x_sum += x;
  for (const double y : Y) y_sum += y;
  s.X_MID = x_sum / N;
  s.Y_MID = y_sum / N;
  for (std::size_t i = 0; i < X.size(); ++i) {
    const double dx = X[i] - s.X_MID;
    const double dy = Y[i] - s.Y_MID;
    const double xx = dx * dx;
    const double yy = dy * dy;
    const double xy = dx * dy;
    s.XX += xx;
    s.YY += yy;
    s.XY += xy;
  }
  return s;
}

}  // namespace

double CORRELATION(std::span<const double> X, std::span<const double> Y) {
  constexpr const char* what = "the correlation (CORRELATION)";
  const std::int32_t N = count_years(X, Y, what);
  FpScope fp(what);
  const CentredSums sums = centred_sums(X, Y, N);
  const double X_1 = sums.XX;
  const double Y_1 = sums.YY;
  const double NUMERATOR = sums.XY;
  // The root of the product, not the product of the roots: that is the model's rounding.
  const double spread = X_1 * Y_1;
  fp.check();
  // A flat series makes the numerator 0 as well, hence 0 / 0; a nonzero numerator can meet a zero
  // spread only when tiny squares or their product underflow.
  if (spread == 0.0) {
    throw ArithmeticError(fmt::format(
        "{} in {}: the model index or the chronology has no spread over the {} years "
        "(the same value in every year)",
        NUMERATOR == 0.0 ? "Invalid floating point operation" : "Division by zero", what, N));
  }
  const double coefficient = NUMERATOR / std::sqrt(spread);
  fp.check();
  return coefficient;
}

double RMSE(std::span<const double> X, std::span<const double> Y) {
  constexpr const char* what = "the correlation (CORRELATION)";
  const std::int32_t N = count_years(X, Y, what);
  FpScope fp(what);
  double squares = 0.0;
  for (std::size_t i = 0; i < X.size(); ++i) {
    const double d = X[i] - Y[i];
    const double term = d * d;
    squares += term;
  }
  const double RMSE_COEF = std::sqrt(squares / N);
  fp.check();
  return RMSE_COEF;
}

double SYNCHRONICITY(std::span<const double> CHRON, std::span<const double> MODEL) {
  constexpr const char* what = "the synchronicity (SYNCHRONICITY)";
  const std::int32_t N = count_years(CHRON, MODEL, what);

  double count = 0.0;
  // Written as i + 1 < size, so one year gives no changes and a result of 0.
  for (std::size_t i = 0; i + 1 < CHRON.size(); ++i) {
    const bool chron_falls = CHRON[i + 1] < CHRON[i];
    const bool model_falls = MODEL[i + 1] < MODEL[i];
    // An unchanged value counts as not falling, so it agrees with a rise. Four years whose three
    // changes all agree give 3 / 4, or 75.
    if (chron_falls == model_falls) count += 1.0;
  }
  // Divided by the number of years, not of year-to-year changes.
  return (count / N) * 100.0;
}

Comparison compare(std::span<const double> model, std::span<const double> chronology) {
  Comparison c;
  c.C_COEF = CORRELATION(model, chronology);
  c.RMSE = RMSE(model, chronology);
  c.SYNCH = SYNCHRONICITY(chronology, model);
  return c;
}

// Least squares with X horizontal and Y vertical. A flat Y is refused too, because r2 divides by
// XX * YY.
Regression REGRESSION(std::span<const double> X, std::span<const double> Y) {
  constexpr const char* what = "the regression line (REGRESSION)";
  const std::int32_t N = count_years(X, Y, what);
  if (N < 2) {
    throw ArithmeticError(
        fmt::format("Division by zero in {}: a line needs at least two years", what));
  }
  FpScope fp(what);
  const CentredSums sums = centred_sums(X, Y, N);
  const double XX = sums.XX;
  const double YY = sums.YY;
  const double XY = sums.XY;
  if (XX == 0.0 || YY == 0.0) {
    throw ArithmeticError(fmt::format(
        "Division by zero in {}: the {} series has the same value in every year", what,
        XX == 0.0 ? "horizontal" : "vertical"));
  }
  Regression line;
  line.slope = XY / XX;
  // The line passes through the point of the two means: with means 2 and 4 and slope 2, the
  // intercept is 0.
  line.intercept = sums.Y_MID - line.slope * sums.X_MID;
  line.r2 = (XY * XY) / (XX * YY);
  fp.check();
  return line;
}

void publish_comparison(const Comparison& now, const Comparison& previous,
                        char decimal_separator, RunView& view) {
  view.set_label(StatLabel::Label1, statistic_label_text(now.C_COEF, decimal_separator),
                 comparison_colour(now.C_COEF, previous.C_COEF, true));
  // RMSE is an error, so here a lower value is the better one.
  view.set_label(StatLabel::Label3, statistic_label_text(now.RMSE, decimal_separator),
                 comparison_colour(now.RMSE, previous.RMSE, false));
  // The percent sign is added after the cut, so it is never lost: "66.6667" becomes "66.66%".
  view.set_label(StatLabel::Label2, statistic_label_text(now.SYNCH, decimal_separator) + "%",
                 comparison_colour(now.SYNCH, previous.SYNCH, true));
}

}  // namespace lignara
