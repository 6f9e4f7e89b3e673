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
#include "model/lanes.h"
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
// runs on these copies, which stay in registers. For one set (OneSet) or several in lanes
// (model/lanes.h), one value per set.
template <class L>
struct WaterRules {
  using Real = typename L::Real;
  using Mask = typename L::Mask;
  Real C1{};                // P[kC1]
  Real C2{};                // P[kC2]
  Real C3{};                // P[kC3]
  Real Pmax{};              // P[kPmax]
  Real Cd{};                // P[kCd]
  Real W1{};                // P[kW1]
  Real W4{};                // P[kW4]
  Real snow_temperature{};  // P[kSnowMeltTemp]
  Mask snow{};              // K[kSnowMelting] != 0
  Mask thaws{};             // K[kSoilMelting] == 1: the soil freezes and thaws
  Mask drains{};            // K[kSoilMelting] == 0: the whole root depth holds water all year
};
using WaterParameters = WaterRules<OneSet>;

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
  w.snow = K[kSnowMelting] != 0;
  w.thaws = K[kSoilMelting] == 1;
  w.drains = K[kSoilMelting] == 0;
  return w;
}

// What a day brings to the water balance whatever the soil holds: the precipitation
// that passes the crown (at most Pmax), and the exponent of the transpiration with its
// exponential when the caller could form it ahead (`ahead`; one set forms it only on a
// day that transpires).
template <class L>
struct WaterForcing {
  typename L::Real K6{};        // infiltration
  typename L::Real exponent{};  // TEM * C3
  typename L::Real E{};         // exp(exponent) where `ahead`
  typename L::Mask ahead{};
};

// Precipitation entering the soil: the fraction C1 that passes the crown, at most Pmax a
// day.
template <class L>
[[gnu::always_inline]] inline typename L::Real infiltration(typename L::Real PRE,
                                                            const WaterRules<L>& w) {
  return model_min(w.C1 * PRE, w.Pmax);
}

inline double infiltration(double PRE, const WaterParameters& w) {
  return infiltration<OneSet>(PRE, w);
}

template <class L>
[[gnu::always_inline]] inline WaterForcing<L> water_forcing(const WaterRules<L>& w,
                                                            typename L::Real TEM,
                                                            typename L::Real PRE) {
  WaterForcing<L> f;
  f.K6 = infiltration<L>(PRE, w);
  f.exponent = TEM * w.C3;
  return f;
}

// Transpiration of a day: C2 * growth rate * exp(C3 * temperature), formed as
// exp(TEM * C3) * (GR * C2). `used` says which lanes keep it; the others form no
// exponential.
template <class L>
[[gnu::always_inline]] inline typename L::Real transpiration(const WaterForcing<L>& f,
                                                             typename L::Real GR,
                                                             const WaterRules<L>& w,
                                                             typename L::Mask used) {
  const auto amount = GR * w.C2;
  // Most days of a year do not grow. exp() of a finite exponent below its overflow is a
  // positive finite number, so the product is then exactly `amount` (a zero keeps its
  // sign), and the exponential need not be formed.
  const auto forms = used && !(amount == 0 && f.exponent < 700);
  const auto E = L::exp(forms && !f.ahead, f.exponent);
  return forms ? (f.ahead ? f.E : E) * amount : amount;
}

inline double transpiration(double TEM, double GR, const WaterParameters& w) {
  WaterForcing<OneSet> f;
  f.exponent = TEM * w.C3;
  return transpiration<OneSet>(f, GR, w, true);
}

// The snow of a day before the store is known: at or below the snow temperature the
// day's precipitation falls as snow and nothing melts; above it one unit of melt water per
// degree. Nothing without snow melting.
template <class L>
struct SnowForcing {
  typename L::Real PRSNOW{};  // precipitation stored as snow
  typename L::Real MELT{};    // melt water, before the store limits it
};

template <class L>
[[gnu::always_inline]] inline SnowForcing<L> snow_forcing(const WaterRules<L>& w,
                                                          typename L::Real TEM,
                                                          typename L::Real PRE) {
  SnowForcing<L> f;
  if (!L::any(w.snow)) return f;
  const auto cold = TEM <= w.snow_temperature;
  f.PRSNOW = cold ? PRE : L::real(0.0);
  f.MELT = cold ? L::real(0.0) : (TEM - w.snow_temperature) * 1.0;
  return f;
}

// The snow store of the next day and the day's melt water, never more than the store.
// SNOW is the store at the start of the day.
template <class L>
struct SnowDay {
  typename L::Real SNOW;   // the store at the start of the next day
  typename L::Real XMELT;  // the melt water of the day
};

template <class L>
[[gnu::always_inline]] inline SnowDay<L> snow_step(const WaterRules<L>& w, const SnowForcing<L>& f,
                                                   typename L::Real SNOW) {
  if (!L::any(w.snow)) return {SNOW, L::real(0.0)};
  auto NEXT_SNOW = SNOW - f.MELT + f.PRSNOW;
  const auto gone = NEXT_SNOW <= 0;
  const auto XMELT = gone ? SNOW + f.PRSNOW : f.MELT;
  NEXT_SNOW = gone ? L::real(0.0) : NEXT_SNOW;
  return {w.snow ? NEXT_SNOW : SNOW, w.snow ? XMELT : L::real(0.0)};
}

// A relative soil moisture kept within W1..W4.
template <class L>
[[gnu::always_inline]] inline typename L::Real clamp_moisture(typename L::Real NEXT,
                                                              const WaterRules<L>& w) {
  NEXT = NEXT >= w.W4 ? w.W4 : NEXT;
  NEXT = NEXT <= w.W1 ? w.W1 : NEXT;
  return NEXT;
}

// What the water step of a day gives: the day's transpiration, infiltration, melt water
// and water in the thawed layer, and the next day's moisture and snow store.
template <class L>
struct WaterDay {
  typename L::Real TR, K6, XM, SMOIST, MOISTURE, SNOW;
};

// The water and snow step of day I (1 <= I < M), after the growth rate GR and the
// season-end test of day I: transpiration, snow and melt, infiltration, the water balance
// of the thawed layer. MOISTURE and SNOW are the day's; DEP and DEP_NEXT the thawed depth
// of the day and the next. `held` says where the moisture is held (before the season, and
// after a final season end); `used` which lanes keep the day's transpiration. Inline: it
// is the body of the model's daily loop, and the moisture carried from day to day is the
// loop's critical path.
template <class L>
[[gnu::always_inline]] inline WaterDay<L> water_step(
    const WaterRules<L>& w, const WaterForcing<L>& water, const SnowForcing<L>& snow_day,
    typename L::Real DEP, typename L::Real DEP_NEXT, typename L::Real GR, typename L::Real MOISTURE,
    typename L::Real SNOW, typename L::Mask held, typename L::Mask used) {
  WaterDay<L> day;
  day.TR = transpiration<L>(water, GR, w, used);
  const SnowDay<L> snow = snow_step<L>(w, snow_day, SNOW);
  day.SNOW = snow.SNOW;

  // Rain and melt are capped separately, so one day can bring up to 2 * Pmax into the
  // soil. The rain counts in full also on a day whose precipitation fell as snow.
  day.K6 = water.K6;
  day.XM = model_min(snow.XMELT, w.Pmax);

  auto SMOIST = DEP * MOISTURE + day.K6 - day.TR + day.XM - DEP * MOISTURE * w.Cd;
  SMOIST = SMOIST <= 0 ? L::real(0.0) : SMOIST;
  day.SMOIST = SMOIST;

  // The water of the thawed layer spread over the next day's depth. While the soil is
  // frozen, and on the first thaw day, the moisture stays as it was.
  const auto spreads = w.drains || (w.thaws && DEP_NEXT > 0 && DEP > 0);
  auto NEXT = L::divide(
      spreads, [&]() __attribute__((always_inline)) { return SMOIST; },
      [&]() __attribute__((always_inline)) { return DEP_NEXT; }, MOISTURE);
  // A soil-melting switch that is neither 0 nor 1 leaves the day at 0.
  NEXT = w.drains || w.thaws ? NEXT : L::real(0.0);
  // Before the season the soil keeps its moisture (dormant-period water arrives only
  // through the spring release on day BEGDEP - 1), and after a final season end it is held
  // again.
  NEXT = held ? MOISTURE : NEXT;
  day.MOISTURE = clamp_moisture<L>(NEXT, w);
  return day;
}

// The precipitation from the season's last day to the end of the year (from day 1 when
// there is no season end), handed to the next year as its dormant-period precipitation.
double post_season_precipitation(const Rara50Days& d, std::int32_t END_GR1);

}  // namespace lignara
