#pragma once
// The daily step of the growth model, written once over the number types of model/lanes.h:
// for one parameter set (OneSet, compute_rara50) and for several sets in vector lanes
// (SetsInLanes, compute_rara50_lanes). Day I: the temperature and moisture responses, the
// growth rate, the season-end test, then the water step that gives the next day's
// moisture (model/soil_water.h).

#include <cstdint>

#include "model/daylength.h"
#include "model/lanes.h"
#include "model/soil_water.h"

namespace lignara {

// Season length in days after the start before the end test may fire: a season lasts at
// least 15 days.
inline constexpr std::int32_t kMinSeasonDays = 14;

template <class L>
[[gnu::always_inline]] inline typename L::Real moisture_response(typename L::Real MOISTURE,
                                                                 typename L::Real W1,
                                                                 typename L::Real W2,
                                                                 typename L::Real W3,
                                                                 typename L::Real W4) {
  const auto TRW = TFUNC_PRO<L>(MOISTURE, W1, W2, W3, W4);
  return TRW > 1 ? L::real(1.0) : TRW;
}

// What the daily loop of one year works with: the constants the season start has left
// (DayRules) and what is carried from one day to the next (DayCarry), for one set
// (OneSet) or one per lane (model/lanes.h).
template <class L>
struct DayRules {
  WaterRules<L> w;
  typename L::Real VCR{}, ROOT_DEPTH{}, W2{}, W3{}, T1{}, T2{}, T3{}, T4{};
  typename L::Day BEGDEP{};     // the season start, 0 if none
  typename L::Day LAST_WARM{};  // the last day whose temperature sum reaches Tbeg
  typename L::Mask may_skip{};  // whether a held day may be left out (quiet_year)
};

template <class L>
struct DayCarry {
  typename L::Real MOISTURE{};
  typename L::Real SNOW{};
  typename L::Real GR_BEFORE{};  // the growth rate of day I - 1
  // The growth rates summed from the season start (day 1 without one) in day order, and
  // that sum up to the last season-end candidate: the yearly model growth.
  typename L::Real GROWN{};
  typename L::Real SEASON_GROWTH{};
  typename L::Day ENDDEP{};   // the season end as the test has left it
  typename L::Day END_GR1{};  // the last season-end candidate, 0 if none
};

// What a day brings to growth whatever the soil holds: the temperature response, the
// solar factor and the day's water forcing. Formed as each day comes for one set; formed
// for the whole year ahead of the daily loop in lanes, where the exponentials are then
// called outside the loop that waits on each day's moisture.
template <class L>
struct DayForcing {
  typename L::Real GRTEMP{};
  typename L::Real DL{};
  WaterForcing<L> water;
};

template <class L>
[[gnu::always_inline]] inline DayForcing<L> day_forcing(const DayRules<L>& r, typename L::Real TEM,
                                                        typename L::Real PRE, typename L::Real DL) {
  DayForcing<L> f;
  f.GRTEMP = TFUNC_PRO<L>(TEM, r.T1, r.T2, r.T3, r.T4);
  f.DL = DL;
  f.water = water_forcing<L>(r.w, TEM, PRE);
  return f;
}

// What a day gives. Where `skipped` holds only the carried moisture and snow are formed
// (a held day left out): the other values are not the day's.
template <class L>
struct DayValues {
  typename L::Mask skipped;
  typename L::Real GRTEMP, SM, GR;
  WaterDay<L> water;
};

// Day I of 1..M-1: responses, growth rate, season-end test, then the water step that
// gives the next day's moisture. `days` gives day `day`'s forcing (forcing, snow) and
// thawed depth (DEP). Inline: it is the body of the daily loop, of one set or of sets in
// lanes, and must be inlined into both loops for the carried values to stay in registers.
template <class L, class Days>
[[gnu::always_inline]] inline DayValues<L> daily_step(const DayRules<L>& r, DayCarry<L>& c,
                                                      typename L::Day I, std::int32_t day,
                                                      const Days& days) {
  DayValues<L> v;
  const auto held = I < r.BEGDEP - 1 || (c.ENDDEP != 0 && c.ENDDEP < I);
  v.skipped = r.may_skip && held;
  if (L::all(v.skipped)) {
    // Only the snow goes on, and the held moisture. No season-end test can fire on such
    // a day or the next: before the season it is too early, after a final end the test
    // is over.
    c.SNOW = snow_step<L>(r.w, days.snow(day), c.SNOW).SNOW;
    c.MOISTURE = clamp_moisture<L>(c.MOISTURE, r.w);
    return v;
  }
  // A lane that skips the day computes it in full with the others, which raises no flag
  // (quiet_year) and carries the same moisture and snow: the held moisture is kept below,
  // and no season-end test fires on its day.
  const DayForcing<L> f = days.forcing(day);
  const auto DEP = days.DEP(day);
  const auto DEP_NEXT = days.DEP(day + 1);
  const auto TRW = moisture_response<L>(c.MOISTURE, r.w.W1, r.W2, r.W3, r.w.W4);
  const auto TRD =
      L::any(r.w.thaws)
          ? L::divide(
                r.w.thaws, [&]() __attribute__((always_inline)) { return DEP; },
                [&]() __attribute__((always_inline)) { return r.ROOT_DEPTH; }, L::real(1.0))
          : L::real(1.0);
  v.SM = TRW * TRD;
  v.GRTEMP = f.GRTEMP;
  v.GR = model_min(f.GRTEMP, v.SM) * f.DL;
  const auto fires =
      c.ENDDEP == 0 && I > r.BEGDEP + kMinSeasonDays && v.GR < r.VCR && c.GR_BEFORE < r.VCR;
  c.END_GR1 = fires ? I - 1 : c.END_GR1;
  c.SEASON_GROWTH = fires ? c.GROWN : c.SEASON_GROWTH;
  c.GROWN = I >= r.BEGDEP ? c.GROWN + v.GR : c.GROWN;
  // A later return of the warmth withdraws the candidate; the test goes on.
  c.ENDDEP = fires ? (r.LAST_WARM >= I ? L::day(0) : I - 1) : c.ENDDEP;
  const auto holds = I < r.BEGDEP - 1 || (c.ENDDEP != 0 && c.ENDDEP < I);
  v.water = water_step<L>(r.w, f.water, days.snow(day), DEP, DEP_NEXT, v.GR, c.MOISTURE, c.SNOW,
                          holds, !v.skipped);
  c.MOISTURE = v.water.MOISTURE;
  c.SNOW = v.water.SNOW;
  c.GR_BEFORE = v.skipped ? c.GR_BEFORE : v.GR;
  return v;
}

}  // namespace lignara
