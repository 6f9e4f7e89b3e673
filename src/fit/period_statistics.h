#pragma once
// The comparison of the model index with the chronology over one period of a fit: the
// calibration years, the verification years or all years; and the same statistics for any
// estimate of the chronology given on arbitrary years (the climate baseline of
// fit/baseline.h), through one code path.
//
// Two series enter a period's statistics:
//   - the series compared with the chronology: the model index on its own scale (or the
//     baseline's estimate). r, synchronicity and RMSE are run/statistics.h's `compare` of
//     it with the chronology, exactly as a run reports them; the autocorrelation allowance
//     and the Gleichläufigkeit are taken of it too;
//   - the estimate: the chronology as the series estimates it, in chronology units, through
//     the least-squares line of the chronology on the series fitted over the CALIBRATION
//     years (fit/verification.h calibration_line, calibrated_estimate). rmse_estimate, RE,
//     CE and the sign test judge it.
//
// The statistics (fit/skill.h has the formulas):
//   r, p           Pearson's r and its two-sided p by Student's t with n_eff - 2 degrees of
//                  freedom; p is empty (n/a) when n_eff <= 2.
//   n_effective    n (1 - r1s r1c) / (1 + r1s r1c), never more than n, with r1s and r1c
//                  the lag-1 autocorrelations of the series and the chronology over the
//                  period's years.
//   glk, glk_p     Gleichläufigkeit of the series and the chronology and its one-sided p
//                  (normal approximation); empty when no two consecutive years are
//                  compared.
//   rmse_estimate  sqrt(sum (chronology - estimate)^2 / n), chronology units.
//   RE, CE         verification only: 1 - SSE / sum (y - reference)^2 with the calibration
//                  mean (RE) or the verification mean (CE) as reference.
//   sign test      verification only: years in which chronology and estimate lie on the
//                  same side of the chronology's calibration mean (one-sided binomial p,
//                  ties dropped).
// Neighbouring years (lag-1 autocorrelation, Gleichläufigkeit) are consecutive calendar
// years: a pair across a missing year is left out. Synchronicity is `compare`'s, which
// compares each value with the one before it in the span.

#include <cstdint>
#include <optional>
#include <span>

#include "base/array1.h"
#include "fit/periods.h"
#include "run/site.h"
#include "run/statistics.h"

namespace lignara {

struct PeriodStatistics {
  std::int32_t first_year = 0;  // calendar years of the first and last year compared
  std::int32_t last_year = 0;
  Comparison comparison;
  std::optional<double> RE;  // verification only
  std::optional<double> CE;

  std::int32_t n_years = 0;  // years compared
  double n_effective = 0.0;
  std::optional<double> p;  // two-sided p of comparison.C_COEF with n_effective years
  std::optional<double> glk;
  std::optional<double> glk_p;  // one-sided
  double rmse_estimate = 0.0;   // chronology units
  std::int32_t sign_hits = 0;   // verification only, else 0
  std::int32_t sign_n = 0;
  std::optional<double> sign_p;  // verification only; empty too when every year is a tie
};

// The model index `model` against `chronology` over the positions `years`, with the line of
// the estimate fitted over the positions `calibration`. `verification` adds RE, CE and the
// sign test (the years are then the verification years). For the calibration period pass
// the calibration years as both.
//
// Failures come in the order of a run's comparison: compare's refusals first (a series
// without spread over the years), then the line's (a model index without spread over the
// calibration years), then RE's and CE's.
PeriodStatistics period_statistics(const REAL100& model, const REAL100& chronology,
                                   const INTEGER100& years_array, YearSet years,
                                   YearSet calibration, bool verification);

// The statistics of one model index over a fit's periods (the calibration years, the
// verification years when there are any, and all years), as a fit reports them.
struct StatisticsByPeriod {
  PeriodStatistics calibration;
  std::optional<PeriodStatistics> verification;
  PeriodStatistics all;
};
StatisticsByPeriod statistics_by_period(const REAL100& index, const Site& site,
                                        const Periods& periods);

// A period's series as spans of the same length, in year order: the years compared need
// not follow each other.
struct PeriodSeries {
  std::span<const double> series;       // compared with the chronology (model index)
  std::span<const double> estimate;     // the chronology as the series estimates it
  std::span<const double> chronology;   // observed
  std::span<const std::int32_t> years;  // calendar years, increasing
};

// All the statistics of a period. `calibration_chronology` is the chronology over the
// years the estimate's line was fitted on: its mean is the reference of RE and of the sign
// test (read only when `verification`). Unequal lengths are an Error; no years, and the
// comparisons' other refusals, an ArithmeticError.
PeriodStatistics estimate_statistics(const PeriodSeries& period,
                                     std::span<const double> calibration_chronology,
                                     bool verification);

}  // namespace lignara
