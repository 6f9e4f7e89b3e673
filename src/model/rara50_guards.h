#pragma once
// What the yearly model refuses, and what lets it leave out days without hiding a failure.
//
// The model refuses a series length it cannot hold and a root depth it would divide by.
// A yearly evaluation needs of a day whose moisture is held (before the spring release,
// and after the final season end) only its snow: its responses, growth rate and water
// balance are discarded. Such a day is left out only when bounded values guarantee that
// none of the arithmetic left out could have raised a division by zero, an invalid
// operation or an overflow, so a year fails exactly when the full computation fails.

#include <cstdint>
#include <string_view>

#include "base/array1.h"
#include "model/rara50_days.h"
#include "model/rara50_year.h"
#include "model/soil_water.h"

namespace lignara {

// Refuses a root depth that is not positive: the model divides by it. Drivers call this
// before the first year; `parameter_file` names the file the value came from, unless the
// root depth slider set it (`from_slider`). Throws ArithmeticError.
void check_root_depth(const ARRAY30& P, std::string_view parameter_file = {},
                      bool from_slider = false);

// Refuses a year whose series is not 1..366 days long (Error) or whose root depth is not
// positive (ArithmeticError naming the model year).
void check_year_inputs(const Rara50Climate& climate, const ARRAY30& P);

// The range of a year whose shifted temperatures are TEM and precipitation PRE, days 1..M.
Rara50ClimateRange climate_range(const ARRAY366& TEM, const ARRAY366& PRE, std::int32_t M);

// Whether every day of the year d is within the bounds that let any day whose moisture is
// held be left out. TEM are the year's shifted temperatures; `range`, when given, their
// climate_range, so that the days need not be looked at one by one. d holds the season
// start, the spring release, the water state of day 1 and, with thaw, the thawed depths.
bool quiet_year(const WaterParameters& w, const ARRAY30& P, const Rara50ClimateRange* range,
                const ARRAY366& TEM, const Rara50Days& d);

}  // namespace lignara
