#pragma once
// The water side of the yearly growth model: soil thaw, snow, infiltration,
// transpiration and the relative soil moisture each day starts with. The steps work on
// one year's series (Rara50Days) and are called by the yearly model in its fixed order.
//
// Units: precipitation, melt, transpiration and soil water in the unit of the climate
// file's precipitation (mm); the thawed depth and root depth P[13] in the same unit, so
// that depth times relative moisture is a water amount.

#include <cstdint>

#include "base/array1.h"
#include "model/rara50_days.h"

namespace lignara {

// Last day MM on which the whole soil is frozen: the last day of the first 11-day window
// whose temperature sum reaches P[7] (Tm). With Tm <= 0 the first window is taken
// whatever its sum (MM = 11). The window never reaches past day M; when no window of
// the series qualifies, or the series is shorter than one window, the soil stays frozen
// all year (MM = M).
std::int32_t thaw_start(const ARRAY366& TEM, std::int32_t M, double Tm);

// DEP[1..M]: the whole root depth P[13] when K[1] = 0; otherwise 0 up to MM and then a
// thaw driven by the previous day's temperature, slowed as the layer deepens
// (coefficients P[8], P[9]), kept within 0..P[13]. Sets d.MM (0 when K[1] = 0).
void thawed_depth(const INTEGER20& K, const ARRAY30& P, Rara50Days& d);

// Spring water release: the precipitation of the dormant period (TOTAL_PRECIN, carried
// from the previous year, plus PRE[1..BEGDEP-1]) reaches the soil as 60 % of its total
// on the day before the season start. No day changes when BEGDEP <= 1.
void spring_release(double TOTAL_PRECIN, Rara50Days& d);

// Day 1 starts from moisture P[10] (W0, not clamped) and snow store P[23].
void initial_water_state(const ARRAY30& P, Rara50Days& d);

// Transpiration of a day: C2 * growth rate * exp(C3 * temperature), formed as
// exp(TEM * P[15]) * (GR * P[14]).
double transpiration(double TEM, double GR, const ARRAY30& P);

// Precipitation entering the soil: the fraction P[16] (C1) that passes the crown, at most
// P[11] (Pmax) a day.
double infiltration(double PRE, const ARRAY30& P);

// The water and snow step of day I (1 <= I < M), after the growth rate and the season-end
// test of day I: transpiration, snow and melt, infiltration, the water balance of the
// thawed layer and MOISTURE[I+1].
void water_step(std::int32_t I, const INTEGER20& K, const ARRAY30& P, Rara50Days& d);

// The precipitation from the season's last day to the end of the year (from day 1 when
// there is no season end), handed to the next year as its dormant-period precipitation.
double post_season_precipitation(const Rara50Days& d, std::int32_t END_GR1);

}  // namespace lignara
