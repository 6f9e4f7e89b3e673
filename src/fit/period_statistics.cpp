#include "fit/period_statistics.h"

#include "fit/verification.h"

namespace lignara {

PeriodStatistics period_statistics(const REAL100& model, const REAL100& chronology,
                                   const INTEGER100& years_array, YearSet years,
                                   std::optional<YearSet> calibration) {
  PeriodStatistics s;
  s.first_year = years_array[years.first];
  s.last_year = years_array[years.last];
  s.comparison = compare(over(model, years), over(chronology, years));
  if (calibration) {
    // The chronology as the model index estimates it, through the line fitted over the
    // calibration years: the model index is on its own scale, and verification judges the
    // calibrated estimate, as for any reconstruction.
    const REAL100 estimate = calibrated_estimate(model, chronology, *calibration, years);
    s.RE = reduction_of_error(over(chronology, *calibration), over(chronology, years),
                              over(estimate, years));
    s.CE = coefficient_of_efficiency(over(chronology, years), over(estimate, years));
  }
  return s;
}

}  // namespace lignara
