#pragma once
// How much a correlation or an agreement between two yearly series is worth: the tests
// dendroclimatology reports beside r, with the allowance tree rings need for their
// autocorrelation (a ring carries over part of the year before, so neighbouring years are
// not independent and n years hold fewer independent values).
//
// Every function takes the years as spans in year order, sums in year order with each term
// formed before it is added, and is deterministic. The distributions are Boost.Math's.
//
// Neighbours: the functions that look at pairs of neighbouring years (lag-1
// autocorrelation, Gleichläufigkeit) take an optional span of the calendar years of the
// values. Without it, neighbouring entries are neighbouring years. With it, a pair counts
// only when its two years follow each other (years[t + 1] == years[t] + 1): a change
// across a missing year is not a year-to-year change.
//
// A test that cannot be made (too few years) is an empty optional, which reports print as
// "n/a" and JSON as null. Unequal lengths are an Error; a statistic that would divide by 0
// is an ArithmeticError.

#include <cstdint>
#include <optional>
#include <span>

namespace lignara {

// Lag-1 autocorrelation of x:
//
//   r1 = sum_t (x_t - m)(x_{t+1} - m) / sum_t (x_t - m)^2
//
// with m the mean over all n values and the denominator over all n values; the numerator
// runs over the n - 1 neighbouring pairs (only those whose years follow each other when
// `years` is given). |r1| < 1 for any series with spread. Fewer than two values, or a
// series without spread (the same value in every year), is an ArithmeticError.
double lag1_autocorrelation(std::span<const double> x, std::span<const std::int32_t> years = {});

// The effective number of independent years for the correlation of two series of n years
// with lag-1 autocorrelations r1x and r1y (Dawdy & Matalas 1964; Bretherton et al. 1999):
//
//   n_eff = n (1 - r1x r1y) / (1 + r1x r1y)
//
// never more than n: when r1x r1y <= 0 the series' persistence does not inflate their
// correlation, and n_eff = n. Since |r1| < 1 the denominator is positive.
double effective_years(double n, double r1x, double r1y);

// Two-sided p of Pearson's r tested against 0 with Student's t and n_eff - 2 degrees of
// freedom (not necessarily whole):
//
//   t = r sqrt((n_eff - 2) / (1 - r^2)),   p = 2 P(T >= |t|)
//
// |r| >= 1 gives p = 0. With n_eff <= 2 there is no test: an empty optional. An r outside
// [-1, 1] beyond rounding or not a number is an ArithmeticError.
std::optional<double> correlation_p(double r, double n_eff);

// Gleichläufigkeit (Eckstein & Bauch 1969): the share of year-to-year changes in which x
// and y move the same way. Over the N - 1 changes of N years,
//
//   G = 1/(N - 1) sum_t |g_x,t + g_y,t|,   g_t = sgn(v_{t+1} - v_t) / 2
//
// so a change counts 1 when both series rise or both fall, 0.5 when one of them stays the
// same and 0 when they move apart. Both unchanged counts 1, as agreement (Buras & Wilmking
// 2015): the two series do the same thing, and counting it 0 would score two flat series
// as moving in opposite directions. (The formula as written would give 0.)
//
// Its significance is one-sided (only agreement above chance is evidence of a common
// signal), by the normal approximation with s = 1 / (2 sqrt(N - 1)):
//
//   z = (G - 0.5) / s,   p = P(Z >= z)
//
// so G = 0.5 gives p = 0.5, and G = 0.5 + 1.645 s, 0.5 + 2.326 s, 0.5 + 3.090 s give
// p = 0.05, 0.01, 0.001. With `years`, only changes between consecutive calendar years
// count and N - 1 is their number.
struct Gleichlaeufigkeit {
  double G = 0.0;
  double p = 0.0;
  std::int32_t changes = 0;  // N - 1, the year-to-year changes compared
};

// Empty when there is no year-to-year change to compare (fewer than two years, or no two
// consecutive years).
std::optional<Gleichlaeufigkeit> gleichlaeufigkeit(std::span<const double> x,
                                                   std::span<const double> y,
                                                   std::span<const std::int32_t> years = {});

// Sign test (Fritts 1976) of an estimate over verification years: whether the observed and
// the estimated series lie on the same side of a reference mean (the observed series'
// mean over the calibration years) more often than chance. A year in which either value
// equals the reference exactly is a tie and is dropped from n; hits counts the other years
// in which both lie above or both below. Under no skill each year is a hit with
// probability 1/2, so the p is one-sided binomial:
//
//   p = P(K >= hits | n, 1/2) = sum_{k=hits}^{n} C(n, k) / 2^n
//
// Empty p when every year is a tie (n = 0).
struct SignTest {
  std::int32_t hits = 0;
  std::int32_t n = 0;
  std::optional<double> p;
};

SignTest sign_test(std::span<const double> observed, std::span<const double> estimate,
                   double reference);

}  // namespace lignara
