/*
 * Judges whether two yearly series agree by more than chance. For a correlation,
 * lag1_autocorrelation is meant to run on each series, effective_years shrinks n by the product of
 * the two results, and correlation_p tests r with that smaller n. gleichlaeufigkeit and sign_test
 * need none of this: they count matching directions or sides and take a one-sided upper tail.
 * Lengths are compared before the loops, because spans do not check their indices.
 */
#include "fit/skill.h"

#include <fmt/format.h>
#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

#include <cmath>

#include "base/error.h"
#include "base/fp_check.h"

namespace lignara {

namespace {

void require_same_length(std::size_t a, std::size_t b, const char* what) {
  if (a != b) throw Error(fmt::format("{}: the two series cover {} and {} years", what, a, b));
}

// Whether entries t and t + 1 are neighbouring years.
bool neighbours(std::span<const std::int32_t> years, std::size_t t) {
  // The caller keeps t + 1 inside the span. With the years 1950, 1951, 1953 the pair at t = 0
  // counts and the pair at t = 1 does not.
  return years.empty() || years[t + 1] == years[t] + 1;
}

// Gives 1, 0 or -1; a NaN fails both comparisons and so gives 0, like no change.
int sign_of(double change) {
  return (change > 0.0) - (change < 0.0);
}

}  // namespace

double lag1_autocorrelation(std::span<const double> x, std::span<const std::int32_t> years) {
  constexpr const char* what = "the lag-1 autocorrelation";
  if (!years.empty()) require_same_length(x.size(), years.size(), what);
  if (x.size() < 2) {
    throw ArithmeticError(fmt::format(
        "Division by zero in {}: it needs at least two years, there are {}", what, x.size()));
  }
  FpScope fp(what);
  double sum = 0.0;
  for (const double v : x) sum += v;
  const double m = sum / static_cast<double>(x.size());
  double squares = 0.0;
  for (const double v : x) {
    const double d = v - m;
    const double term = d * d;
    squares += term;
  }
  double products = 0.0;
  for (std::size_t t = 0; t + 1 < x.size(); ++t) {
    // Only the numerator loses a pair across a gap; the mean and the squares still cover all
    // values.
    if (!neighbours(years, t)) continue;
    const double term = (x[t] - m) * (x[t + 1] - m);
    products += term;
  }
  fp.check();
  if (squares == 0.0) {
    throw ArithmeticError(fmt::format(
        "Division by zero in {}: the series has the same value in every one of its {} years", what,
        x.size()));
  }
  const double r1 = products / squares;
  fp.check();
  return r1;
}

double effective_years(double n, double r1x, double r1y) {
  const double product = r1x * r1y;
  // Written as a negation so that a NaN product also returns n. For n = 50, r1x = 0.5 and r1y =
  // 0.4 the product is 0.2 and the result 50 * 0.8 / 1.2 = 33.3.
  if (!(product > 0.0)) return n;
  return n * (1.0 - product) / (1.0 + product);
}

std::optional<double> correlation_p(double r, double n_eff) {
  // CORRELATION may land a last bit beyond 1 for series on one line.
  constexpr double kRounding = 1e-9;
  // The negated comparison refuses a NaN as well, which a plain > would let through.
  if (!(std::fabs(r) <= 1.0 + kRounding)) {
    throw ArithmeticError(fmt::format(
        "Invalid floating point operation in the p of r: r = {} lies outside -1..1", r));
  }
  if (!(n_eff > 2.0)) return std::nullopt;
  const double a = std::fabs(r);
  // Must come before t is formed, where 1 - a * a would be 0, or negative for an r that rounding
  // carried past 1.
  if (a >= 1.0) return 0.0;
  const double df = n_eff - 2.0;
  const double t = a * std::sqrt(df / (1.0 - a * a));
  const boost::math::students_t_distribution<double> student(df);
  // The complement computes the upper tail directly, so a tiny p keeps its digits where 1 - cdf
  // would round to 0. Doubling it covers both signs of r.
  return 2.0 * boost::math::cdf(boost::math::complement(student, t));
}

std::optional<Gleichlaeufigkeit> gleichlaeufigkeit(std::span<const double> x,
                                                   std::span<const double> y,
                                                   std::span<const std::int32_t> years) {
  constexpr const char* what = "the Gleichläufigkeit";
  require_same_length(x.size(), y.size(), what);
  if (!years.empty()) require_same_length(x.size(), years.size(), what);
  // Counted in halves, so that the sum is exact: |g_x + g_y| is 1, 1/2 or 0.
  std::int64_t halves = 0;
  std::int32_t changes = 0;
  for (std::size_t t = 0; t + 1 < x.size(); ++t) {
    if (!neighbours(years, t)) continue;
    ++changes;
    const int gx = sign_of(x[t + 1] - x[t]);
    const int gy = sign_of(y[t + 1] - y[t]);
    // Both unchanged: agreement.
    halves += (gx == 0 && gy == 0) ? 2 : std::abs(gx + gy);
  }
  if (changes == 0) return std::nullopt;
  Gleichlaeufigkeit g;
  g.changes = changes;
  // Four changes worth 2, 2, 1 and 0 halves give G = 5 / 8 = 0.625; then s = 0.25 and z = 0.5.
  g.G = static_cast<double>(halves) / (2.0 * static_cast<double>(changes));
  const double s = 1.0 / (2.0 * std::sqrt(static_cast<double>(changes)));
  const double z = (g.G - 0.5) / s;
  const boost::math::normal_distribution<double> normal;
  g.p = boost::math::cdf(boost::math::complement(normal, z));
  return g;
}

SignTest sign_test(std::span<const double> observed, std::span<const double> estimate,
                   double reference) {
  require_same_length(observed.size(), estimate.size(), "the sign test");
  SignTest s;
  for (std::size_t t = 0; t < observed.size(); ++t) {
    const int a = sign_of(observed[t] - reference);
    const int b = sign_of(estimate[t] - reference);
    if (a == 0 || b == 0) continue;  // a tie tells neither way
    ++s.n;
    if (a == b) ++s.hits;
  }
  if (s.n == 0) return s;
  // Handled apart because hits - 1 would be -1, which the binomial distribution does not accept.
  if (s.hits == 0) {
    s.p = 1.0;
  } else {
    // P(K >= hits) = 1 - P(K <= hits - 1).
    const boost::math::binomial_distribution<double> binomial(s.n, 0.5);
    // For 4 hits in 5 years this is P(K > 3) = (5 + 1) / 32 = 0.1875.
    s.p = boost::math::cdf(boost::math::complement(binomial, s.hits - 1));
  }
  return s;
}

}  // namespace lignara
