#pragma once
// The comparison of the model index with the chronology over one period of a fit: the
// calibration years, the verification years or all years.

#include <cstdint>
#include <optional>

#include "base/array1.h"
#include "run/statistics.h"

namespace lignara {

struct PeriodStatistics {
  std::int32_t first_year = 0;
  std::int32_t last_year = 0;
  Comparison comparison;
  std::optional<double> RE;  // verification only
  std::optional<double> CE;
};

// The comparison of `series` (the model index) with `chronology` over `years`, with RE and
// CE when `calibration` is given (the years are then the verification years).
PeriodStatistics period_statistics(const REAL100& model, const REAL100& chronology,
                                   const INTEGER100& years_array, YearSet years,
                                   std::optional<YearSet> calibration = std::nullopt);

}  // namespace lignara
