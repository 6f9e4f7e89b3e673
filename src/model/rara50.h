#pragma once
// RARA50: one year of the daily tree-growth model.
//
// From the daily temperature (deg C) and precipitation (mm) of one year, the solar factor
// of DAYLENGTH and the parameter set, the model forms for every day a temperature
// response, a soil-moisture response (limited by the thawed fraction of the root zone
// when the soil thaws during the year) and a growth rate: the smaller response times the
// solar factor. It finds the growth season (start: the first warm day whose
// K[kTempSumDays]-day temperature sum exceeds Tbeg; end: the day before two consecutive
// days below the critical rate Vcr, once no later day reaches Tbeg again; at least 15
// days), sums the season's daily rates into the yearly model growth and hands back the
// water state the next year starts from.
//
// The computation touches no file and allocates nothing, so that an evaluation of a site
// can run it many thousands of times a second. Writing the daily table and summing the
// run's daily responses are the caller's steps (io/daily_file.h, accumulate_rara50_days).
//
// The order of the floating-point operations is the model's own and must not be changed:
// results are meant to be the same to the last bit on every machine.
//
// Where the parts are: the year's types in model/rara50_year.h, the daily step in
// model/daily_step.h, the season searches in model/season_search.h, the refusals and the
// bounds for leaving days out in model/rara50_guards.h, several sets at once in
// model/rara50_lanes.h.

#include <cstdint>

#include "base/array1.h"
#include "model/rara50_days.h"
#include "model/rara50_year.h"

namespace lignara {

// DL[I] * coefficient for I = 1..M-1 into SCALED: the solar factor of every day but the
// last, as the model uses it. SCALED[M..366] are left as they were.
void scale_solar_factor(const ARRAY366& DL, std::int32_t M, double coefficient, ARRAY366& SCALED);

// Computes one year into caller-provided storage, with what the caller formed ahead for
// the year in `cache`. No file, no allocation.
// Throws Error when M is not 1..366 and ArithmeticError when the root depth is not
// positive or the year's arithmetic divides by zero, overflows or becomes invalid (for
// instance an absurd transpiration coefficient), so no infinity or NaN leaves it.
void compute_rara50(const Rara50Climate& climate, const Rara50Parameters& parameters,
                    const Rara50YearCache& cache, Rara50Days& days, Rara50Result& result);
inline void compute_rara50(const Rara50Climate& climate, const Rara50Parameters& parameters,
                           Rara50Days& days, Rara50Result& result) {
  compute_rara50(climate, parameters, Rara50YearCache{}, days, result);
}
inline void compute_rara50(const Rara50Input& in, Rara50Days& days, Rara50Result& result) {
  compute_rara50(in, in, days, result);
}

// Adds the year's soil-moisture and temperature responses into the run's daily sums:
// GRW[I] += SM_DOUBLE[I], GRT[I] += GRTEMP[I] for I = 1..M.
void accumulate_rara50_days(const Rara50Days& days, ARRAY366& GRW, ARRAY366& GRT);

}  // namespace lignara
