#pragma once
// The searches that place a growth season in a year: the first day whose temperature sum
// exceeds a threshold (DAYTMIN, the season start) and the last day whose sum reaches Tbeg
// (after which a season end is final). Over the caller's sum peaks they halve; without
// them they look at the days in order, two at a time. Both find the same days.

#include <cstdint>

#include "base/array1.h"
#include "model/rara50_year.h"

namespace lignara {

// TOTAL_TEMP[I] = TEM[I-K9+1] + ... + TEM[I], each sum formed from 0 in day order, for
// I = K9..M; every other day 0, and every day with K9 <= 0.
void temperature_sums(const ARRAY366& TEM, std::int32_t M, std::int32_t K9, ARRAY366& TOTAL_TEMP);

// The peaks of TOTAL_TEMP over days 1..M.
void sum_peaks(const ARRAY366& TOTAL_TEMP, std::int32_t M, Rara50SumPeaks& peaks);

// The first day of 1..M whose temperature sum exceeds x, M + 1 if none. `peaks` are
// those of TOTAL_TEMP, or null.
std::int32_t first_sum_above(const ARRAY366& TOTAL_TEMP, const Rara50SumPeaks* peaks,
                             std::int32_t M, double x);

// The last day whose temperature sum reaches TBEG (0 if none). A season-end candidate on
// day I is withdrawn exactly when some day J >= I reaches Tbeg, that is when I is not
// after this day.
std::int32_t last_day_reaching(const ARRAY366& TOTAL_TEMP, const Rara50SumPeaks* peaks,
                               std::int32_t M, double TBEG);

// The season start: the first day of from..M whose temperature sum exceeds TBEG and whose
// temperature exceeds T1, 0 if none. `from` is a day before which no sum exceeds TBEG.
std::int32_t first_warm_day(const ARRAY366& TOTAL_TEMP, const ARRAY366& TEM, std::int32_t M,
                            double TBEG, double T1, std::int32_t from);

}  // namespace lignara
