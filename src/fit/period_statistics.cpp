#include "fit/period_statistics.h"

#include <fmt/format.h>

#include <vector>

#include "base/error.h"
#include "fit/skill.h"
#include "fit/verification.h"

namespace lignara {

namespace {

void require_length(std::size_t n, std::size_t expected, const char* what) {
  if (n != expected) {
    throw Error(fmt::format("The statistics of a period: {} covers {} years, the chronology {}",
                            what, n, expected));
  }
}

// What needs only the series compared and the chronology. `compare` comes first, so that a
// series without spread is refused with the words of a run's comparison.
PeriodStatistics series_statistics(std::span<const double> series,
                                   std::span<const double> chronology,
                                   std::span<const std::int32_t> years) {
  require_length(years.size(), chronology.size(), "the list of years");
  PeriodStatistics s;
  s.comparison = compare(series, chronology);  // refuses no years and unequal lengths
  s.first_year = years.front();
  s.last_year = years.back();
  s.n_years = static_cast<std::int32_t>(years.size());
  s.n_effective =
      effective_years(static_cast<double>(s.n_years), lag1_autocorrelation(series, years),
                      lag1_autocorrelation(chronology, years));
  s.p = correlation_p(s.comparison.C_COEF, s.n_effective);
  if (const std::optional<Gleichlaeufigkeit> g = gleichlaeufigkeit(series, chronology, years)) {
    s.glk = g->G;
    s.glk_p = g->p;
  }
  return s;
}

// What judges the estimate on the chronology's scale.
void add_estimate_statistics(PeriodStatistics& s, std::span<const double> estimate,
                             std::span<const double> chronology,
                             std::span<const double> calibration_chronology, bool verification) {
  require_length(estimate.size(), chronology.size(), "the estimate");
  s.rmse_estimate = RMSE(chronology, estimate);
  if (!verification) return;
  s.RE = reduction_of_error(calibration_chronology, chronology, estimate);
  s.CE = coefficient_of_efficiency(chronology, estimate);
  // RE has refused an empty calibration, so the mean exists; summed as RE sums it.
  double sum = 0.0;
  for (const double v : calibration_chronology) sum += v;
  const double reference = sum / static_cast<double>(calibration_chronology.size());
  const SignTest sign = sign_test(chronology, estimate, reference);
  s.sign_hits = sign.hits;
  s.sign_n = sign.n;
  s.sign_p = sign.p;
}

std::vector<std::int32_t> calendar_years(const INTEGER100& years_array, YearSet years) {
  std::vector<std::int32_t> calendar;
  calendar.reserve(static_cast<std::size_t>(years.count()));
  for (std::int32_t k = years.first; k <= years.last; ++k) calendar.push_back(years_array[k]);
  return calendar;
}

}  // namespace

PeriodStatistics period_statistics(const REAL100& model, const REAL100& chronology,
                                   const INTEGER100& years_array, YearSet years,
                                   YearSet calibration, bool verification) {
  const std::vector<std::int32_t> calendar = calendar_years(years_array, years);
  PeriodStatistics s = series_statistics(over(model, years), over(chronology, years), calendar);
  // The chronology as the model index estimates it, through the line fitted over the
  // calibration years: the model index is on its own scale, and verification judges the
  // calibrated estimate, as for any reconstruction.
  const REAL100 estimate = calibrated_estimate(model, chronology, calibration, years);
  add_estimate_statistics(s, over(estimate, years), over(chronology, years),
                          over(chronology, calibration), verification);
  return s;
}

PeriodStatistics estimate_statistics(const PeriodSeries& period,
                                     std::span<const double> calibration_chronology,
                                     bool verification) {
  PeriodStatistics s = series_statistics(period.series, period.chronology, period.years);
  add_estimate_statistics(s, period.estimate, period.chronology, calibration_chronology,
                          verification);
  return s;
}

StatisticsByPeriod statistics_by_period(const REAL100& index, const Site& site,
                                        const Periods& periods) {
  StatisticsByPeriod s;
  s.calibration = period_statistics(index, site.GR_INI, site.YEARS_ARRAY, periods.calibration,
                                    periods.calibration, false);
  if (periods.verification) {
    s.verification = period_statistics(index, site.GR_INI, site.YEARS_ARRAY,
                                       *periods.verification, periods.calibration, true);
  }
  s.all = period_statistics(index, site.GR_INI, site.YEARS_ARRAY, YearSet::all(site.NUM()),
                            periods.calibration, false);
  return s;
}

}  // namespace lignara
