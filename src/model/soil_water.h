#pragma once
// The water side of the yearly growth model: soil thaw, snow, infiltration,
// transpiration and the relative soil moisture each day starts with. The steps work on
// one year's series (Rara50Days) and are called by the yearly model in its fixed order.
//
// Units: precipitation, melt, transpiration and soil water in the unit of the climate
// file's precipitation (mm); the thawed depth and root depth P[kRootDepth] in the same unit, so
// that depth times relative moisture is a water amount.

#include <cmath>
#include <cstdint>

#include "base/array1.h"
#include "model/daylength.h"
#include "model/parameters.h"
#include "model/rara50_days.h"

namespace lignara {

// Last day MM on which the whole soil is frozen: the last day of the first 11-day window
// whose temperature sum reaches Tm. With Tm <= 0 the first window is taken
// whatever its sum (MM = 11). The window never reaches past day M; when no window of
// the series qualifies, or the series is shorter than one window, the soil stays frozen
// all year (MM = M).
std::int32_t thaw_start(const ARRAY366& TEM, std::int32_t M, double Tm);

// DEP[1..M]: the whole root depth when K[kSoilMelting] = 0; otherwise 0 up to MM and then a
// thaw driven by the previous day's temperature, slowed as the layer deepens
// (coefficients Sm1, Sm2), kept within 0..root depth. Sets d.MM (0 without thaw).
void thawed_depth(const INTEGER20& K, const ARRAY30& P, Rara50Days& d);

// Spring water release: the precipitation of the dormant period (TOTAL_PRECIN, carried
// from the previous year, plus PRE[1..BEGDEP-1]) reaches the soil as 60 % of its total
// on the day before the season start. No day changes when BEGDEP <= 1.
void spring_release(double TOTAL_PRECIN, Rara50Days& d);

// Day 1 starts from moisture W0 (not clamped) and the snow store Sno.
void initial_water_state(const ARRAY30& P, Rara50Days& d);

// Transpiration of a day: C2 * growth rate * exp(C3 * temperature), formed as
// exp(TEM * P[kC3]) * (GR * P[kC2]).
inline double transpiration(double TEM, double GR, const ARRAY30& P) {
  const double amount = GR * P[kC2];
  const double exponent = TEM * P[kC3];
  // Most days of a year do not grow. exp() of a finite exponent below its overflow is a
  // positive finite number, so the product is then exactly `amount` (a zero keeps its
  // sign), and the exponential need not be formed.
  if (amount == 0 && exponent < 700) return amount;
  return std::exp(exponent) * amount;
}

// Precipitation entering the soil: the fraction C1 that passes the crown, at most Pmax a
// day.
inline double infiltration(double PRE, const ARRAY30& P) {
  return model_min(P[kC1] * PRE, P[kPmax]);
}

// The water and snow step of day I (1 <= I < M), after the growth rate and the season-end
// test of day I: transpiration, snow and melt, infiltration, the water balance of the
// thawed layer and MOISTURE[I+1]. Inline: it is the body of the model's daily loop.
inline void water_step(std::int32_t I, const INTEGER20& K, const ARRAY30& P, Rara50Days& d) {
  d.TR[I] = transpiration(d.TEM[I], d.GR_DOUBLE[I], P);

  // Snow: at or below the snow temperature the day's precipitation is stored as snow and
  // nothing melts; above it one unit of melt water per degree, never more than the store.
  double XMELT = 0;
  if (K[kSnowMelting] != 0) {
    double PRSNOW = 0;
    if (d.TEM[I] <= P[kSnowMeltTemp]) {
      PRSNOW = d.PRE[I];
      XMELT = 0;
    } else {
      PRSNOW = 0;
      XMELT = (d.TEM[I] - P[kSnowMeltTemp]) * 1.0;
    }
    d.SNOW[I + 1] = d.SNOW[I] - XMELT + PRSNOW;
    if (d.SNOW[I + 1] <= 0) {
      d.SNOW[I + 1] = 0;
      XMELT = d.SNOW[I] + PRSNOW;
    }
  }

  // Rain and melt are capped separately, so one day can bring up to 2 * Pmax into the
  // soil. The rain counts in full also on a day whose precipitation fell as snow.
  d.K6[I] = infiltration(d.PRE[I], P);
  d.XM[I] = model_min(XMELT, P[kPmax]);

  double SMOIST = d.DEP[I] * d.MOISTURE[I] + d.K6[I] - d.TR[I] + d.XM[I] -
                  d.DEP[I] * d.MOISTURE[I] * P[kCd];
  if (SMOIST <= 0) SMOIST = 0;
  d.SMOIST[I] = SMOIST;

  double NEXT = d.MOISTURE[I + 1];
  if (K[kSoilMelting] == 1) {
    // While the soil is frozen, and on the first thaw day, the moisture stays as it was.
    NEXT = (d.DEP[I + 1] > 0 && d.DEP[I] > 0) ? SMOIST / d.DEP[I + 1] : d.MOISTURE[I];
  }
  if (K[kSoilMelting] == 0) NEXT = SMOIST / d.DEP[I + 1];
  // Before the season the soil keeps its moisture: dormant-period water arrives only
  // through the spring release on day BEGDEP - 1.
  if (I < d.BEGDEP - 1) NEXT = d.MOISTURE[I];
  // After a final season end the moisture is held again.
  if (d.ENDDEP != 0 && d.ENDDEP < I) NEXT = d.MOISTURE[I];
  if (NEXT >= P[kW4]) NEXT = P[kW4];
  if (NEXT <= P[kW1]) NEXT = P[kW1];
  d.MOISTURE[I + 1] = NEXT;
}

// The precipitation from the season's last day to the end of the year (from day 1 when
// there is no season end), handed to the next year as its dormant-period precipitation.
double post_season_precipitation(const Rara50Days& d, std::int32_t END_GR1);

}  // namespace lignara
