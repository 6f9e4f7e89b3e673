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

// The slots of the water balance, read from the parameter set once a year: the daily step
// runs on these copies, which stay in registers.
struct WaterParameters {
  double C1 = 0.0;    // P[kC1]
  double C2 = 0.0;    // P[kC2]
  double C3 = 0.0;    // P[kC3]
  double Pmax = 0.0;  // P[kPmax]
  double Cd = 0.0;    // P[kCd]
  double W1 = 0.0;    // P[kW1]
  double W4 = 0.0;    // P[kW4]
  double snow_temperature = 0.0;  // P[kSnowMeltTemp]
  std::int32_t K1 = 0;            // K[kSoilMelting]
  bool snow = false;              // K[kSnowMelting] != 0
};

inline WaterParameters water_parameters(const INTEGER20& K, const ARRAY30& P) {
  WaterParameters w;
  w.C1 = P[kC1];
  w.C2 = P[kC2];
  w.C3 = P[kC3];
  w.Pmax = P[kPmax];
  w.Cd = P[kCd];
  w.W1 = P[kW1];
  w.W4 = P[kW4];
  w.snow_temperature = P[kSnowMeltTemp];
  w.K1 = K[kSoilMelting];
  w.snow = K[kSnowMelting] != 0;
  return w;
}

// Transpiration of a day: C2 * growth rate * exp(C3 * temperature), formed as
// exp(TEM * C3) * (GR * C2).
inline double transpiration(double TEM, double GR, const WaterParameters& w) {
  const double amount = GR * w.C2;
  const double exponent = TEM * w.C3;
  // Most days of a year do not grow. exp() of a finite exponent below its overflow is a
  // positive finite number, so the product is then exactly `amount` (a zero keeps its
  // sign), and the exponential need not be formed.
  if (amount == 0 && exponent < 700) return amount;
  return std::exp(exponent) * amount;
}

// Precipitation entering the soil: the fraction C1 that passes the crown, at most Pmax a
// day.
inline double infiltration(double PRE, const WaterParameters& w) {
  return model_min(w.C1 * PRE, w.Pmax);
}

// The water and snow step of day I (1 <= I < M), after the growth rate GR and the
// season-end test of day I: transpiration, snow and melt, infiltration, the water balance
// of the thawed layer. Returns MOISTURE[I+1], the day's MOISTURE being MOISTURE[I]; SNOW
// goes from SNOW[I] to SNOW[I+1]; ENDDEP is the season end as the test has left it. Inline, with the day's values in
// locals: it is the body of the model's daily loop, and the moisture carried from day to
// day is the loop's critical path.
[[gnu::always_inline]] inline double water_step(std::int32_t I, const WaterParameters& w,
                                                double GR, double MOISTURE,
                                                double& SNOW, std::int32_t ENDDEP, Rara50Days& d) {
  const double TEM = d.TEM[I];
  const double PRE = d.PRE[I];
  const double TR = transpiration(TEM, GR, w);
  d.TR[I] = TR;

  // Snow: at or below the snow temperature the day's precipitation is stored as snow and
  // nothing melts; above it one unit of melt water per degree, never more than the store.
  double XMELT = 0;
  if (w.snow) {
    double PRSNOW = 0;
    if (TEM <= w.snow_temperature) {
      PRSNOW = PRE;
      XMELT = 0;
    } else {
      PRSNOW = 0;
      XMELT = (TEM - w.snow_temperature) * 1.0;
    }
    double NEXT_SNOW = SNOW - XMELT + PRSNOW;
    if (NEXT_SNOW <= 0) {
      NEXT_SNOW = 0;
      XMELT = SNOW + PRSNOW;
    }
    d.SNOW[I + 1] = NEXT_SNOW;
    SNOW = NEXT_SNOW;
  }

  // Rain and melt are capped separately, so one day can bring up to 2 * Pmax into the
  // soil. The rain counts in full also on a day whose precipitation fell as snow.
  const double K6 = infiltration(PRE, w);
  const double XM = model_min(XMELT, w.Pmax);
  d.K6[I] = K6;
  d.XM[I] = XM;

  const double DEP = d.DEP[I];
  const double DEP_NEXT = d.DEP[I + 1];
  double SMOIST = DEP * MOISTURE + K6 - TR + XM - DEP * MOISTURE * w.Cd;
  if (SMOIST <= 0) SMOIST = 0;
  d.SMOIST[I] = SMOIST;

  double NEXT = d.MOISTURE[I + 1];
  if (w.K1 == 1) {
    // While the soil is frozen, and on the first thaw day, the moisture stays as it was.
    NEXT = (DEP_NEXT > 0 && DEP > 0) ? SMOIST / DEP_NEXT : MOISTURE;
  }
  if (w.K1 == 0) NEXT = SMOIST / DEP_NEXT;
  // Before the season the soil keeps its moisture: dormant-period water arrives only
  // through the spring release on day BEGDEP - 1.
  if (I < d.BEGDEP - 1) NEXT = MOISTURE;
  // After a final season end the moisture is held again.
  if (ENDDEP != 0 && ENDDEP < I) NEXT = MOISTURE;
  if (NEXT >= w.W4) NEXT = w.W4;
  if (NEXT <= w.W1) NEXT = w.W1;
  d.MOISTURE[I + 1] = NEXT;
  return NEXT;
}

// The precipitation from the season's last day to the end of the year (from day 1 when
// there is no season end), handed to the next year as its dormant-period precipitation.
double post_season_precipitation(const Rara50Days& d, std::int32_t END_GR1);

}  // namespace lignara
