#pragma once
// The stages of one set's year that the one-set model (rara50.cpp) and the lanes
// (rara50_lanes.cpp) share: up to the spring release, from it to the daily loop, and
// after the loop. Between them lies the spring release and the daily loop, which the
// lanes run for several sets side by side.

#include <cstdint>

#include "base/array1.h"
#include "model/daily_step.h"
#include "model/lanes.h"
#include "model/rara50_days.h"
#include "model/rara50_year.h"

namespace lignara {

// One year of one set in its daily loop: where it is stored, its rules and the carried
// values of day 1.
struct YearLoop {
  const Rara50Parameters* par = nullptr;
  const Rara50YearCache* cache = nullptr;
  Rara50Days* d = nullptr;
  Rara50Result* r = nullptr;
  DayRules<OneSet> rules;
  DayCarry<OneSet> first;
};

// The year's temperatures shifted by P[kTempShift]: the cache's in a yearly evaluation
// without thaw, else the days' own.
const ARRAY366& year_temperature(const Rara50Parameters& par, const Rara50YearCache& cache,
                                 const Rara50Days& d);

// The solar factor the year's days 1..M-1 use: the cache's scaled factors in a yearly
// evaluation that has them, else the days' own.
const ARRAY366& year_solar(const Rara50Parameters& par, const Rara50YearCache& cache,
                           const Rara50Days& d);

// A year up to its spring release: the inputs checked, the series reset, the season
// start. Returns the temperature sums.
const ARRAY366& year_to_release(const Rara50Climate& climate, const Rara50Parameters& parameters,
                                const Rara50YearCache& cache, Rara50Days& days,
                                Rara50Result& result);

// A year from its spring release to its daily loop: the water state of day 1 and the
// loop's constants.
void year_from_release(const Rara50Parameters& parameters, const Rara50YearCache& cache,
                       const ARRAY366& TOTAL_TEMP, Rara50Days& days, Rara50Result& result,
                       YearLoop& loop);

// A year after its daily loop, with its post-season precipitation.
void end_year(const YearLoop& loop, const DayCarry<OneSet>& last, double TOTAL_PRECOUT);

}  // namespace lignara
