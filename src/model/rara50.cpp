#include "model/rara50.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "base/error.h"
#include "base/fp_check.h"
#include "model/daylength.h"
#include "model/parameters.h"
#include "model/soil_water.h"

namespace lignara {

std::string_view limit_factor_text(LimitFactor factor) {
  switch (factor) {
    case LimitFactor::prec:
      return "prec";
    case LimitFactor::temp:
      return "temp";
    case LimitFactor::both:
      break;
  }
  return "both";
}

void check_root_depth(const ARRAY30& P, std::string_view parameter_file, bool from_slider) {
  if (P[kRootDepth] > 0) return;
  if (from_slider) {
    throw ArithmeticError(fmt::format(
        "Root depth must be positive: P[13] is {}, set with the root depth slider (P13_TB)",
        P[kRootDepth]));
  }
  if (parameter_file.empty()) {
    throw ArithmeticError(fmt::format(
        "Root depth must be positive: P[13] is {} in the parameter set", P[kRootDepth]));
  }
  throw ArithmeticError(fmt::format("Root depth must be positive: P[13] is {} in the file \"{}\"",
                                    P[kRootDepth], parameter_file));
}

void scale_solar_factor(const ARRAY366& DL, std::int32_t M, double coefficient, ARRAY366& SCALED) {
  for (std::int32_t I = 1; I <= M - 1; ++I) SCALED[I] = DL[I] * coefficient;
}

void sum_peaks(const ARRAY366& TOTAL_TEMP, std::int32_t M, Rara50SumPeaks& peaks) {
  const double none = -std::numeric_limits<double>::infinity();
  double highest = none;
  for (std::int32_t I = 1; I <= M; ++I) {
    highest = TOTAL_TEMP[I] > highest ? TOTAL_TEMP[I] : highest;
    peaks.RISE[I] = highest;
  }
  highest = none;
  for (std::int32_t I = M; I >= 1; --I) {
    highest = TOTAL_TEMP[I] > highest ? TOTAL_TEMP[I] : highest;
    peaks.FALL[I] = highest;
  }
}

// Each sum is formed from 0 in day order, so the loops run over the window's offset
// outside and the days inside: the same additions, without one long chain of dependent
// ones, and two days at a time where the processor can.
void temperature_sums(const ARRAY366& TEM, std::int32_t M, std::int32_t K9, ARRAY366& TOTAL_TEMP) {
  TOTAL_TEMP.fill(0.0);
  if (K9 <= 0) return;
  double* __restrict sums = TOTAL_TEMP.data.data();  // day I at I - 1
  const double* __restrict days = TEM.data.data();
  for (std::int32_t offset = 1 - K9; offset <= 0; ++offset) {
    for (std::int32_t i = K9 - 1; i < M; ++i) sums[i] = sums[i] + days[i + offset];
  }
}

namespace {

// Season length in days after the start before the end test may fire: a season lasts at
// least 15 days.
constexpr std::int32_t kMinSeasonDays = 14;

void check_year_inputs(const Rara50Climate& c, const ARRAY30& P) {
  if (c.M < 1 || c.M > kMaxDays) {
    throw Error(
        fmt::format("The climate series of the year {} has {} days; the model needs 1 to "
                    "{} days",
                    c.YEAR, c.M, kMaxDays));
  }
  if (!(P[kRootDepth] > 0)) {
    throw ArithmeticError(fmt::format(
        "Root depth must be positive: P[13] is {} in the model year {}", P[kRootDepth], c.YEAR));
  }
}

void zero(ARRAY366& a, std::int32_t from, std::int32_t to) {
  for (std::int32_t I = from; I <= to; ++I) a[I] = 0.0;
}

// Whether the year reads the caller's shifted temperatures (Rara50Parameters::TEM_SHIFTED)
// instead of its own: in a yearly evaluation without thaw, whose thawed depth needs none.
bool shares_temperature(const Rara50Parameters& par) {
  return par.TEM_SHIFTED != nullptr && !par.all_days && par.K[kSoilMelting] == 0;
}

// The year's temperatures shifted by P[kTempShift].
const ARRAY366& year_temperature(const Rara50Parameters& par, const Rara50Days& d) {
  return shares_temperature(par) ? *par.TEM_SHIFTED : d.TEM;
}

// Every series starts afresh each year; days the model does not compute read 0. Series
// that the model writes on every day 1..M are cleared only after M.
void reset_days(const Rara50Climate& c, const Rara50Parameters& par, Rara50Days& d) {
  const std::int32_t M = c.M;
  d.YEAR = c.YEAR;
  d.NU = c.NU;
  d.START_MONTH = c.START_MONTH;
  d.M = M;
  d.TBEG = par.P[kTbeg];
  d.MM = 0;
  d.BEGDEP = 0;
  d.ENDDEP = 0;
  // Temperature shift, over the whole array whatever M is; a yearly evaluation reads the
  // caller's shifted temperatures where it has them (year_temperature).
  if (!shares_temperature(par)) {
    for (std::int32_t I = 1; I <= kMaxDays; ++I) d.TEM[I] = c.TEM[I] + par.P[kTempShift];
  }
  d.PRE = c.PRE;
  // The solar factor of days 1..M-1 carries the coefficient; the last day's does not. A
  // yearly evaluation reads the caller's scaled factors where it has them (year_solar).
  if (par.DL_SCALED == nullptr) {
    scale_solar_factor(c.DL, M, par.P[kSolar], d.DL);
  } else if (par.all_days) {
    for (std::int32_t I = 1; I <= M - 1; ++I) d.DL[I] = (*par.DL_SCALED)[I];
  }
  for (std::int32_t I = M; I <= kMaxDays; ++I) d.DL[I] = c.DL[I];
  // Series that no yearly result reads start afresh only when every day is kept.
  if (!par.all_days) return;
  d.MOISTURE.fill(0.0);
  for (ARRAY366* a : {&d.CUMULITIVE_RATE, &d.SMOIST, &d.XM}) a->fill(0.0);
  for (ARRAY366* a : {&d.GRTEMP, &d.SM_DOUBLE, &d.GR_DOUBLE, &d.DEP, &d.SNOW, &d.K6, &d.TR}) {
    zero(*a, M + 1, kMaxDays);
  }
  for (std::int32_t I = M + 1; I <= kMaxDays; ++I) d.LIMIT_FACTOR[I] = LimitFactor::both;
}

// The solar factor the year's days 1..M-1 use: the caller's scaled factors in a yearly
// evaluation that has them, else the days' own.
const ARRAY366& year_solar(const Rara50Parameters& par, const Rara50Days& d) {
  return par.DL_SCALED != nullptr && !par.all_days ? *par.DL_SCALED : d.DL;
}

// Days I and I + 1 of a series as one vector: a pair fills the vector registers every
// x86-64 has, where the searches below run.
[[gnu::always_inline]] inline SetsInLanes<2>::Real two_days(const ARRAY366& a, std::int32_t I) {
  SetsInLanes<2>::Real v;
  std::memcpy(&v, &a[I], sizeof v);
  return v;
}

// The first day of 1..M from which `from_here` holds on every later day as well (M + 1
// if none), found by halving: `from_here` must hold on a tail of the days.
template <class FromHere>
std::int32_t first_of_tail(std::int32_t M, FromHere from_here) {
  // Every day before `first` fails, every day after `last` holds.
  std::int32_t first = 1;
  std::int32_t last = M;
  while (first <= last) {
    const std::int32_t middle = first + (last - first) / 2;
    if (from_here(middle)) {
      last = middle - 1;
    } else {
      first = middle + 1;
    }
  }
  return first;
}

// The last day whose temperature sum reaches Tbeg (0 if none). A season-end candidate on
// day I is withdrawn exactly when some day J >= I reaches Tbeg, that is when I is not
// after this day.
std::int32_t last_day_reaching(const ARRAY366& TOTAL_TEMP, const Rara50SumPeaks* peaks,
                               std::int32_t M, double TBEG) {
  if (peaks != nullptr) {
    return first_of_tail(M, [&](std::int32_t J) { return !(peaks->FALL[J] >= TBEG); }) - 1;
  }
  // Two days at a time back to the pair that holds the day, then day by day.
  std::int32_t J = M;
  for (; J >= 2 && !SetsInLanes<2>::any(two_days(TOTAL_TEMP, J - 1) >= TBEG); J -= 2) {
  }
  for (; J >= 1; --J) {
    if (TOTAL_TEMP[J] >= TBEG) return J;
  }
  return 0;
}

// The first day of 1..M on which `holds` is true, 0 if none: two days at a time with
// holds_two (a mask of days I and I + 1) up to the pair that holds it, then day by day.
template <class HoldsTwo, class Holds>
[[gnu::always_inline]] inline std::int32_t first_day(std::int32_t M, HoldsTwo holds_two,
                                                     Holds holds, std::int32_t I = 1) {
  for (; I + 1 <= M && !SetsInLanes<2>::any(holds_two(I)); I += 2) {
  }
  for (; I <= M; ++I) {
    if (holds(I)) return I;
  }
  return 0;
}

// The first day of 1..M whose temperature sum exceeds x, M + 1 if none.
std::int32_t first_sum_above(const ARRAY366& TOTAL_TEMP, const Rara50SumPeaks* peaks,
                             std::int32_t M, double x) {
  if (peaks != nullptr) {
    return first_of_tail(M, [&](std::int32_t I) { return peaks->RISE[I] > x; });
  }
  const std::int32_t I = first_day(
      M, [&](std::int32_t J) __attribute__((always_inline)) { return two_days(TOTAL_TEMP, J) > x; },
      [&](std::int32_t J) { return TOTAL_TEMP[J] > x; });
  return I == 0 ? M + 1 : I;
}

// The temperature sums of the year: the caller's when given (copied into the days only
// when every day is kept), else formed here.
const ARRAY366& year_temperature_sums(const Rara50Parameters& par, Rara50Days& d) {
  if (par.TOTAL_TEMP == nullptr) {
    temperature_sums(year_temperature(par, d), d.M, par.K[kTempSumDays], d.TOTAL_TEMP);
    return d.TOTAL_TEMP;
  }
  if (!par.all_days) return *par.TOTAL_TEMP;
  d.TOTAL_TEMP = *par.TOTAL_TEMP;
  return d.TOTAL_TEMP;
}

template <class L>
[[gnu::always_inline]] inline typename L::Real moisture_response(typename L::Real MOISTURE,
                                                                 typename L::Real W1,
                                                                 typename L::Real W2,
                                                                 typename L::Real W3,
                                                                 typename L::Real W4) {
  const auto TRW = TFUNC_PRO<L>(MOISTURE, W1, W2, W3, W4);
  return TRW > 1 ? L::real(1.0) : TRW;
}

// The season start and what decides it: the thawed depth, the temperature sums, DAYTMIN
// and the first growing day. The spring release of the dormant period's precipitation
// follows (spring_release), then the water state of day 1 (water_start).
const ARRAY366& season_start(const Rara50Parameters& par, Rara50Days& d, Rara50Result& r) {
  const std::int32_t M = d.M;
  const INTEGER20& K = par.K;
  const ARRAY30& P = par.P;

  if (par.all_days || K[kSoilMelting] != 0) {
    thawed_depth(K, P, d);
  } else {
    // Without thaw the depth is the root depth on every day, which a yearly evaluation
    // reads from the rules (SetDays::DEP, YearInLanes::ROOT_DEPTH).
    d.MM = 0;
  }
  r.BEG_GR1 = 0;
  r.END_GR1 = 0;
  const ARRAY366& TOTAL_TEMP = year_temperature_sums(par, d);
  const ARRAY366& TEM = year_temperature(par, d);
  // DAYTMIN: the first day whose mean temperature over K[kTempSumDays] days exceeds T1.
  const double TMIN_SUM = static_cast<double>(K[kTempSumDays]) * P[kT1];
  const Rara50SumPeaks* peaks = par.TOTAL_TEMP != nullptr ? par.PEAKS : nullptr;
  r.DAYTMIN = first_sum_above(TOTAL_TEMP, peaks, M, TMIN_SUM);
  if (r.DAYTMIN > M) r.DAYTMIN = 0;
  if (r.DAYTMIN != 0) r.TEMTMIN = TOTAL_TEMP[r.DAYTMIN];
  // Season start: the first day warmer than T1 whose temperature sum exceeds Tbeg, looked
  // for from the first day whose sum does.
  d.ENDDEP = 0;
  const std::int32_t warm_enough = first_sum_above(TOTAL_TEMP, peaks, M, P[kTbeg]);
  d.BEGDEP = first_day(
      M,
      [&](std::int32_t I) __attribute__((always_inline)) {
        return two_days(TOTAL_TEMP, I) > P[kTbeg] && two_days(TEM, I) > P[kT1];
      },
      [&](std::int32_t I) { return TOTAL_TEMP[I] > P[kTbeg] && TEM[I] > P[kT1]; }, warm_enough);
  r.BEG_GR1 = d.BEGDEP;
  if (r.BEG_GR1 >= 1) r.TEMTBEG = TOTAL_TEMP[r.BEG_GR1];
  return TOTAL_TEMP;
}

// A yearly evaluation needs of a day whose moisture is held (before the spring release,
// and after the final season end) only its snow: its responses, growth rate and water
// balance are discarded. Such a day is left out when bounded values guarantee that none of
// the arithmetic left out could have raised a division by zero, an invalid operation or
// an overflow, so a year fails exactly when the full computation fails. The bounds are far
// beyond any real site: parameters and the day's climate below 1e6 in size, an exponent of
// the transpiration below 200 (exp < 1e87), and a thawed depth that is 0 or above 1e-200.
constexpr double kBound = 1e6;

bool within(double x) {
  return x < kBound && x > -kBound;
}

// Whether every day of the year is within those bounds, so that any day whose moisture
// is held may be left out. With the range of the year's climate the days' temperature and
// precipitation need not be looked at one by one: a product with C3 grows monotonically
// with the temperature when C3 >= 0 (and falls when C3 < 0), rounding included, so the
// greatest exponent is that of the warmest (or coldest) day.
bool quiet_year(const WaterParameters& w, const Rara50Parameters& par, const Rara50Days& d) {
  const ARRAY30& P = par.P;
  for (const double x :
       {w.C1, w.C2, w.C3, w.Cd, w.Pmax, w.W1, w.W4, w.snow_temperature, P[kW2], P[kW3],
        P[kRootDepth], P[kSolar], d.MOISTURE[1], d.SNOW[1], P[kT1], P[kT2], P[kT3], P[kT4]}) {
    if (!within(x)) return false;
  }
  if (!(P[kRootDepth] > 1e-200)) return false;
  bool quiet = true;
  if (par.RANGE != nullptr) {
    const Rara50ClimateRange& range = *par.RANGE;
    if (!range.TEM_within) return false;
    if ((w.C3 >= 0 ? range.TEM_max : range.TEM_min) * w.C3 >= 200) return false;
    // The spring release replaces the precipitation of day BEGDEP - 1.
    const std::int32_t released = d.BEGDEP >= 2 ? d.BEGDEP - 1 : 0;
    if (released != 0 && !within(d.PRE[released])) return false;
    if (range.PRE_outside > 1) return false;
    if (range.PRE_outside == 1 && range.PRE_outside_day != released) return false;
  } else {
    for (std::int32_t I = 1; I <= d.M; ++I) {
      const double TEM = year_temperature(par, d)[I];
      quiet = quiet && within(TEM) && within(d.PRE[I]) && TEM * w.C3 < 200;
    }
  }
  // Without thaw the depth is the root depth on every day.
  if (!w.drains) {
    for (std::int32_t I = 1; I <= d.M; ++I) {
      const double DEP = d.DEP[I];
      quiet = quiet && (DEP == 0 || DEP > 1e-200);
    }
  }
  return quiet;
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

// The days of one set: each day's forcing formed as the day comes, from the series.
struct SetDays {
  const DayRules<OneSet>& rules;
  const Rara50Days& d;
  const ARRAY366& TEM;  // year_temperature
  const ARRAY366& DL;   // year_solar

  [[gnu::always_inline]] SnowForcing<OneSet> snow(std::int32_t I) const {
    return snow_forcing<OneSet>(rules.w, TEM[I], d.PRE[I]);
  }
  [[gnu::always_inline]] DayForcing<OneSet> forcing(std::int32_t I) const {
    return day_forcing<OneSet>(rules, TEM[I], d.PRE[I], DL[I]);
  }
  [[gnu::always_inline]] double DEP(std::int32_t I) const {
    return rules.w.drains ? rules.ROOT_DEPTH : d.DEP[I];
  }
};

// One year of one set in its daily loop: where it is stored, its rules and the carried
// values of day 1.
struct YearLoop {
  const Rara50Parameters* par = nullptr;
  Rara50Days* d = nullptr;
  Rara50Result* r = nullptr;
  DayRules<OneSet> rules;
  DayCarry<OneSet> first;
};

// Before day 1: the loop's constants and the water state of day 1.
void start_daily_loop(const Rara50Parameters& par, const ARRAY366& TOTAL_TEMP, Rara50Days& d,
                      Rara50Result& r, YearLoop& loop) {
  const ARRAY30& P = par.P;
  loop.par = &par;
  loop.d = &d;
  loop.r = &r;
  DayRules<OneSet>& rules = loop.rules;
  rules.w = water_parameters(par.K, P);
  rules.VCR = par.PC[kVcr];
  rules.ROOT_DEPTH = P[kRootDepth];
  rules.W2 = P[kW2];
  rules.W3 = P[kW3];
  rules.T1 = P[kT1];
  rules.T2 = P[kT2];
  rules.T3 = P[kT3];
  rules.T4 = P[kT4];
  rules.BEGDEP = d.BEGDEP;
  rules.LAST_WARM =
      last_day_reaching(TOTAL_TEMP, par.TOTAL_TEMP != nullptr ? par.PEAKS : nullptr, d.M, P[kTbeg]);
  rules.may_skip = !par.all_days && quiet_year(rules.w, par, d);
  loop.first.ENDDEP = d.ENDDEP;
  loop.first.END_GR1 = r.END_GR1;
  loop.first.MOISTURE = d.MOISTURE[1];
  loop.first.SNOW = d.SNOW[1];
  loop.first.GR_BEFORE = 0.0;
}

// Keeps day I of one set in its series: every value the day formed, or only the carried
// moisture and snow of a day left out.
[[gnu::always_inline]] inline void keep_day(Rara50Days& d, std::int32_t I,
                                            const DayValues<OneSet>& v, const DayCarry<OneSet>& c,
                                            bool snow) {
  if (snow) d.SNOW[I + 1] = c.SNOW;
  d.MOISTURE[I + 1] = c.MOISTURE;
  if (v.skipped) return;
  d.GRTEMP[I] = v.GRTEMP;
  d.SM_DOUBLE[I] = v.SM;
  d.GR_DOUBLE[I] = v.GR;
  d.TR[I] = v.water.TR;
  d.K6[I] = v.water.K6;
  d.XM[I] = v.water.XM;
  d.SMOIST[I] = v.water.SMOIST;
}

// After day M-1. The last day has no water balance; in a complete year it repeats the
// previous day's moisture response, and its solar factor carries no coefficient.
void end_daily_loop(const YearLoop& loop, const DayCarry<OneSet>& last) {
  Rara50Days& d = *loop.d;
  const DayRules<OneSet>& rules = loop.rules;
  const std::int32_t M = d.M;
  d.ENDDEP = last.ENDDEP;
  loop.r->END_GR1 = last.END_GR1;
  d.MOISTURE[M] = last.MOISTURE;
  if (rules.w.snow) d.SNOW[M] = last.SNOW;
  // The last day's values feed no yearly result.
  if (rules.may_skip) return;
  const double TEM = year_temperature(*loop.par, d)[M];
  d.GRTEMP[M] = TFUNC_PRO(TEM, rules.T1, rules.T2, rules.T3, rules.T4);
  d.SM_DOUBLE[M] =
      moisture_response<OneSet>(d.MOISTURE[M], rules.w.W1, rules.W2, rules.W3, rules.w.W4);
  if (M == 365 || M == 366) d.SM_DOUBLE[M] = d.SM_DOUBLE[M - 1];
  d.K6[M] = infiltration(d.PRE[M], rules.w);
  d.GR_DOUBLE[M] = model_min(d.GRTEMP[M], d.SM_DOUBLE[M]) * d.DL[M];
  d.TR[M] = transpiration(TEM, d.GR_DOUBLE[M], rules.w);
}

// What the season adds up to: the water state the next year starts from, the cumulative
// growth, the limiting factor of each day, the post-season precipitation and the yearly
// model growth.
void season_totals(const Rara50Parameters& par, double SEASON_GROWTH, double TOTAL_PRECOUT,
                   Rara50Days& d, Rara50Result& r) {
  const std::int32_t M = d.M;
  r.PINIM = d.MOISTURE[M];
  r.SNOW_LAST = d.SNOW[M];

  if (par.all_days) {
    // Cumulative growth inside the season; without a season start it begins on day 1.
    for (std::int32_t I = std::max(r.BEG_GR1, 1); I <= r.END_GR1; ++I) {
      const double BEFORE = I == 1 ? 0 : d.CUMULITIVE_RATE[I - 1];
      d.CUMULITIVE_RATE[I] = BEFORE + d.GR_DOUBLE[I];
    }

    // Limiting factor: the two responses alone decide, not the solar factor.
    for (std::int32_t I = 1; I <= M; ++I) {
      if (d.GRTEMP[I] > d.SM_DOUBLE[I]) {
        d.LIMIT_FACTOR[I] = LimitFactor::prec;
      } else if (d.GRTEMP[I] < d.SM_DOUBLE[I]) {
        d.LIMIT_FACTOR[I] = LimitFactor::temp;
      } else {
        d.LIMIT_FACTOR[I] = LimitFactor::both;
      }
    }
  }

  r.TOTAL_PRECOUT = TOTAL_PRECOUT;

  // Yearly model growth: the sum of the season's daily rates, from the season start (day 1
  // without one) to its end, added up day by day as the season went; a year without season
  // days counts as PC1_TB. A season end lies at least 14 days after its start, so a year
  // has season days exactly when it has a season end.
  r.GR_MIDDLE = r.END_GR1 == 0 ? par.PC1_TB : SEASON_GROWTH;

  // The cumulative growth at the season's end is the same sum as the yearly growth: a
  // season end lies at least 14 days after its start, so it always closes season days.
  if (r.END_GR1 == 0) {
    r.GROWTH_RATE = 0;
  } else {
    r.GROWTH_RATE = par.all_days ? d.CUMULITIVE_RATE[r.END_GR1] : r.GR_MIDDLE;
  }
}

}  // namespace

namespace {

// A year up to its spring release: the inputs checked, the series reset, the season
// start. Returns the temperature sums.
const ARRAY366& year_to_release(const Rara50Climate& climate, const Rara50Parameters& parameters,
                                Rara50Days& days, Rara50Result& result) {
  check_year_inputs(climate, parameters.P);
  result = Rara50Result{};
  reset_days(climate, parameters, days);
  return season_start(parameters, days, result);
}

// A year from its spring release to its daily loop: the water state of day 1 and the
// loop's constants.
void year_from_release(const Rara50Parameters& parameters, const ARRAY366& TOTAL_TEMP,
                       Rara50Days& days, Rara50Result& result, YearLoop& loop) {
  result.TOTAL_PRECOUT = 0;
  initial_water_state(parameters.P, days);
  start_daily_loop(parameters, TOTAL_TEMP, days, result, loop);
}

// A year after its daily loop, with its post-season precipitation.
void end_year(const YearLoop& loop, const DayCarry<OneSet>& last, double TOTAL_PRECOUT) {
  end_daily_loop(loop, last);
  season_totals(*loop.par, last.SEASON_GROWTH, TOTAL_PRECOUT, *loop.d, *loop.r);
}

}  // namespace

void compute_rara50(const Rara50Climate& climate, const Rara50Parameters& parameters,
                    Rara50Days& days, Rara50Result& result) {
  // The label of a floating-point failure, formatted without allocating.
  char what[96];
  const auto label =
      fmt::format_to_n(what, sizeof what,
                       "the growth model of the year {}: check the model parameters", climate.YEAR);
  FpScope scope(std::string_view(what, std::min(label.size, sizeof what)));
  YearLoop loop;
  const ARRAY366& TOTAL_TEMP = year_to_release(climate, parameters, days, result);
  spring_release(parameters.TOTAL_PRECIN, days);
  year_from_release(parameters, TOTAL_TEMP, days, result, loop);
  // Copies whose addresses never leave this function: the compiler keeps what is carried
  // from day to day in registers, not in memory that the day's stores might alias.
  DayCarry<OneSet> carry = loop.first;
  const DayRules<OneSet> rules = loop.rules;
  const bool snow = rules.w.snow;
  const SetDays set_days{rules, days, year_temperature(parameters, days),
                         year_solar(parameters, days)};
  for (std::int32_t I = 1; I <= climate.M - 1; ++I) {
    keep_day(days, I, daily_step<OneSet>(rules, carry, I, I, set_days), carry, snow);
  }
  end_year(loop, carry, post_season_precipitation(days, carry.END_GR1));
  scope.check();
}

namespace {

// Lane j of sets in lanes, from one set and back.
template <class L>
void set_lane(DayRules<L>& to, std::size_t j, const DayRules<OneSet>& from) {
  const auto mask = [](bool b) { return b ? -1 : 0; };
  to.w.C1[j] = from.w.C1;
  to.w.C2[j] = from.w.C2;
  to.w.C3[j] = from.w.C3;
  to.w.Pmax[j] = from.w.Pmax;
  to.w.Cd[j] = from.w.Cd;
  to.w.W1[j] = from.w.W1;
  to.w.W4[j] = from.w.W4;
  to.w.snow_temperature[j] = from.w.snow_temperature;
  to.w.snow[j] = mask(from.w.snow);
  to.w.thaws[j] = mask(from.w.thaws);
  to.w.drains[j] = mask(from.w.drains);
  to.VCR[j] = from.VCR;
  to.ROOT_DEPTH[j] = from.ROOT_DEPTH;
  to.W2[j] = from.W2;
  to.W3[j] = from.W3;
  to.T1[j] = from.T1;
  to.T2[j] = from.T2;
  to.T3[j] = from.T3;
  to.T4[j] = from.T4;
  to.BEGDEP[j] = from.BEGDEP;
  to.LAST_WARM[j] = from.LAST_WARM;
  to.may_skip[j] = mask(from.may_skip);
}

template <class L>
void set_lane(DayCarry<L>& to, std::size_t j, const DayCarry<OneSet>& from) {
  to.MOISTURE[j] = from.MOISTURE;
  to.SNOW[j] = from.SNOW;
  to.GR_BEFORE[j] = from.GR_BEFORE;
  to.GROWN[j] = from.GROWN;
  to.SEASON_GROWTH[j] = from.SEASON_GROWTH;
  to.ENDDEP[j] = from.ENDDEP;
  to.END_GR1[j] = from.END_GR1;
}

template <class L>
DayCarry<OneSet> lane(const DayCarry<L>& from, std::size_t j) {
  DayCarry<OneSet> to;
  to.MOISTURE = from.MOISTURE[j];
  to.SNOW = from.SNOW[j];
  to.GR_BEFORE = from.GR_BEFORE[j];
  to.GROWN = from.GROWN[j];
  to.SEASON_GROWTH = from.SEASON_GROWTH[j];
  to.ENDDEP = static_cast<std::int32_t>(from.ENDDEP[j]);
  to.END_GR1 = static_cast<std::int32_t>(from.END_GR1[j]);
  return to;
}

// The year of N sets in vector lanes, formed before the daily loop: each day's forcing,
// and the thawed depths when some lane's soil does not simply drain.
template <class L>
struct YearInLanes {
  Array1<DayForcing<L>, kMaxDays> forcing;
  Array1<typename L::Real, kMaxDays> depth;
  typename L::Real ROOT_DEPTH{};
  bool depth_varies = false;
};

// One group of sets in lanes: lanes beyond `n` repeat the group's first set and keep
// nothing.
template <class L>
struct LaneGroup {
  DayRules<L> rules;
  DayCarry<L> carry;
  std::array<const Rara50Days*, L::width> days{};
  std::array<const ARRAY366*, L::width> temperature{};  // year_temperature
  std::array<const ARRAY366*, L::width> solar{};        // year_solar
  // The exponentials of the transpiration of each lane's set, kept once per distinct
  // temperature (NaN where not formed yet): used when every lane has one and the climate
  // is keyed (memo_keyed).
  std::array<double*, L::width> exp_memo{};
  bool memo_keyed = false;
  // Whether every lane reads the same temperatures, the same solar factors: a day's value
  // is then one number for all lanes.
  bool one_temperature = false;
  bool one_solar = false;
  // Each lane's precipitation differs from the climate's only on the day of its spring
  // release (the day before its season start, 0 if none), which then brings RELEASE.
  typename L::Day RELEASE_DAY{};
  typename L::Real RELEASE{};
  std::size_t n = 0;
};

template <class L>
[[gnu::always_inline]] inline void start_group(LaneGroup<L>& group, YearLoop* const* loops,
                                               std::size_t n, const Rara50Climate& climate) {
  group.n = n;
  for (std::size_t j = 0; j < L::width; ++j) {
    const YearLoop& loop = *loops[j < n ? j : 0];
    set_lane(group.rules, j, loop.rules);
    set_lane(group.carry, j, loop.first);
    group.days[j] = loop.d;
    group.temperature[j] = &year_temperature(*loop.par, *loop.d);
    group.solar[j] = &year_solar(*loop.par, *loop.d);
    group.exp_memo[j] = loop.par->EXP_MEMO;
    const std::int32_t release_day = loop.d->BEGDEP >= 2 ? loop.d->BEGDEP - 1 : 0;
    group.RELEASE_DAY[j] = release_day;
    group.RELEASE[j] = release_day != 0 ? loop.d->PRE[release_day] : 0.0;
  }
  group.one_temperature = std::all_of(group.temperature.begin(), group.temperature.end(),
                                      [&](const ARRAY366* a) { return a == group.temperature[0]; });
  group.memo_keyed =
      climate.KEYED && std::all_of(group.exp_memo.begin(), group.exp_memo.end(),
                                   [](const double* memo) { return memo != nullptr; });
  group.one_solar = std::all_of(group.solar.begin(), group.solar.end(),
                                [&](const ARRAY366* a) { return a == group.solar[0]; });
}

// The gathered value of a series on day I in every lane of a group.
template <class L>
[[gnu::always_inline]] inline typename L::Real day_of(const LaneGroup<L>& group,
                                                      const ARRAY366 Rara50Days::*series,
                                                      std::int32_t I) {
  return L::gather([&](std::size_t j)
                       __attribute__((always_inline)) { return (group.days[j]->*series)[I]; });
}

template <class L>
[[gnu::always_inline]] inline typename L::Real day_of(
    const std::array<const ARRAY366*, L::width>& series, bool one, std::int32_t I) {
  if (one) return L::real((*series[0])[I]);
  return L::gather([&](std::size_t j) __attribute__((always_inline)) { return (*series[j])[I]; });
}

template <class L>
[[gnu::always_inline]] inline typename L::Real temperature_of(const LaneGroup<L>& group,
                                                              std::int32_t I) {
  return day_of<L>(group.temperature, group.one_temperature, I);
}

// The precipitation of day I in every lane, as each lane's days hold it.
template <class L>
[[gnu::always_inline]] inline typename L::Real precipitation_of(const LaneGroup<L>& group,
                                                                const Rara50Climate& climate,
                                                                std::int32_t I) {
  return group.RELEASE_DAY == L::day(I) ? group.RELEASE : L::real(climate.PRE[I]);
}

// The days of sets in lanes: the snow forcing formed as each day comes (from a day's
// temperature and precipitation alone, which the lanes mostly share), the growth forcing
// and depths read from the year formed ahead.
template <class L>
struct LaneDays {
  const YearInLanes<L>& year;
  const LaneGroup<L>& group;
  const Rara50Climate& climate;

  [[gnu::always_inline]] SnowForcing<L> snow(std::int32_t I) const {
    return snow_forcing<L>(group.rules.w, temperature_of(group, I),
                           precipitation_of(group, climate, I));
  }
  [[gnu::always_inline]] DayForcing<L> forcing(std::int32_t I) const { return year.forcing[I]; }
  [[gnu::always_inline]] typename L::Real DEP(std::int32_t I) const {
    return year.depth_varies ? year.depth[I] : year.ROOT_DEPTH;
  }
};

// Forms the thawed depths of a group's days when some lane's soil does not simply drain.
// Returns the first day on which some lane is not left out (before it every lane's day is
// held and quiet).
template <class L>
[[gnu::always_inline]] inline std::int32_t form_year(const LaneGroup<L>& group,
                                                     const Rara50Climate& climate,
                                                     YearInLanes<L>& year) {
  const std::int32_t M = climate.M;
  const DayRules<L>& rules = group.rules;
  std::int32_t first_full = M;
  for (std::size_t j = 0; j < L::width; ++j) {
    const std::int32_t begins =
        rules.may_skip[j] != 0 ? std::max(static_cast<std::int32_t>(rules.BEGDEP[j]) - 1, 1) : 1;
    first_full = std::min(first_full, begins);
  }
  year.ROOT_DEPTH = rules.ROOT_DEPTH;
  year.depth_varies = !L::all(rules.w.drains);
  if (year.depth_varies) {
    for (std::int32_t I = 1; I <= M; ++I) year.depth[I] = day_of(group, &Rara50Days::DEP, I);
  }
  return first_full;
}

// Forms the growth forcing of days from..to-1 of a group ahead of its daily loop: what no
// day's moisture changes. The exponential of the transpiration is formed ahead where a
// lane may grow on the day (its temperature response is not 0, and its season has begun)
// and the exponent is below 200, so that it cannot overflow: a day that transpires is such
// a day (unless its exponent is larger, when the loop forms it as one set does), and a day
// that does not just leaves the value unused.
template <class L>
[[gnu::always_inline]] inline void form_days(const LaneGroup<L>& group,
                                             const Rara50Climate& climate, std::int32_t from,
                                             std::int32_t to, YearInLanes<L>& year) {
  using Real = typename L::Real;
  const DayRules<L>& rules = group.rules;
  for (std::int32_t I = from; I < to; ++I) {
    const Real TEM = temperature_of(group, I);
    DayForcing<L> f = day_forcing<L>(rules, TEM, precipitation_of(group, climate, I),
                                     day_of<L>(group.solar, group.one_solar, I));
    f.water.ahead = f.GRTEMP != 0 && !(L::day(I) < rules.BEGDEP - 1) && f.water.exponent < 200;
    f.water.E = L::real(1.0);
    if (group.memo_keyed && L::any(f.water.ahead)) {
      // Every lane's memo at the day's temperature; a lane forms the exponential only where
      // its memo does not hold it yet.
      const std::int32_t key = climate.TEM_KEY[I];
      Real kept = L::gather([&](std::size_t j)
                                __attribute__((always_inline)) { return group.exp_memo[j][key]; });
      const auto missing = f.water.ahead && kept != kept;
      if (L::any(missing)) {
        for (std::size_t j = 0; j < L::width; ++j) {
          if (missing[j] != 0) kept[j] = group.exp_memo[j][key] = std::exp(f.water.exponent[j]);
        }
      }
      f.water.E = f.water.ahead ? kept : L::real(1.0);
    } else if (L::any(f.water.ahead)) {
      f.water.E = L::gather([&](std::size_t j) __attribute__((always_inline)) {
        return f.water.ahead[j] != 0 ? std::exp(f.water.exponent[j]) : 1.0;
      });
    }
    year.forcing[I] = f;
  }
}

// Whether every lane of a group is left out on every day from `from` on: its year is quiet
// and its season has had its final end before.
template <class L>
[[gnu::always_inline]] inline bool ended(const LaneGroup<L>& group, std::int32_t from) {
  const DayCarry<L>& c = group.carry;
  return L::all(group.rules.may_skip && c.ENDDEP != 0 && c.ENDDEP < L::day(from));
}

// The precipitation from each lane's season end (day 1 without one) to the end of the
// year, summed in day order as post_season_precipitation sums it, the lanes side by side.
template <class L>
[[gnu::always_inline]] inline typename L::Real post_season_in_lanes(const LaneGroup<L>& group,
                                                                    const Rara50Climate& climate) {
  const auto from = group.carry.END_GR1 == 0 ? L::day(1) : group.carry.END_GR1;
  std::int32_t first = climate.M;
  for (std::size_t j = 0; j < L::width; ++j) {
    first = std::min(first, static_cast<std::int32_t>(from[j]));
  }
  auto TOTAL_PRECOUT = L::real(0.0);
  for (std::int32_t I = first; I <= climate.M; ++I) {
    TOTAL_PRECOUT =
        L::day(I) >= from ? TOTAL_PRECOUT + precipitation_of(group, climate, I) : TOTAL_PRECOUT;
  }
  return TOTAL_PRECOUT;
}

template <class L>
[[gnu::always_inline]] inline void end_group(const LaneGroup<L>& group, YearLoop* const* loops,
                                             const Rara50Climate& climate) {
  const auto TOTAL_PRECOUT = post_season_in_lanes(group, climate);
  for (std::size_t j = 0; j < group.n; ++j) {
    end_year(*loops[j], lane(group.carry, j), TOTAL_PRECOUT[j]);
  }
}

// The year's own working storage for sets in lanes, one per thread, made on first use.
template <class L, std::size_t G>
std::array<YearInLanes<L>, G>& lanes_storage() {
  thread_local std::unique_ptr<std::array<YearInLanes<L>, G>> storage;
  if (!storage) storage = std::make_unique<std::array<YearInLanes<L>, G>>();
  return *storage;
}

// The days of up to G groups of sets in lanes advanced together. What no day's moisture
// changes is formed ahead of the days that need it; then the daily loop, in which each
// lane's moisture depends on its own day before: the lanes of a group share each vector
// instruction, and the groups' independent chains overlap in the processor. A yearly result
// reads nothing of the days in between but what the carried values hold (the season's
// growth is summed as it goes), so the lanes keep no day.
template <class L, std::size_t G>
[[gnu::always_inline]] inline void advance_in_lanes(YearLoop* const* loops, std::size_t n,
                                                    const Rara50Climate& climate) {
  const std::int32_t M = climate.M;
  std::array<YearInLanes<L>, G>& years = lanes_storage<L, G>();
  std::array<LaneGroup<L>, G> groups;
  std::array<std::int32_t, G> first_full{};
  std::array<bool, G> done{};
  // Every group holds sets of its own: the caller takes G groups only for more than G - 1
  // groups' sets.
  for (std::size_t g = 0; g < G; ++g) {
    start_group(groups[g], loops + g * L::width, std::min(L::width, n - g * L::width), climate);
    first_full[g] = form_year(groups[g], climate, years[g]);
  }
  // The days in blocks: each block's growth forcing is formed just before the block, and
  // not at all once every lane of a group has ended its season.
  constexpr std::int32_t kBlock = 16;
  for (std::int32_t from = 1; from <= M - 1; from += kBlock) {
    const std::int32_t to = std::min(from + kBlock, M);
    for (std::size_t g = 0; g < G; ++g) {
      if (!done[g] && to > first_full[g]) {
        form_days(groups[g], climate, std::max(from, first_full[g]), to, years[g]);
      }
    }
    for (std::int32_t I = from; I < to; ++I) {
      const auto day = L::day(I);
#pragma GCC unroll 4
      for (std::size_t g = 0; g < G; ++g) {
        daily_step<L>(groups[g].rules, groups[g].carry, day, I,
                      LaneDays<L>{years[g], groups[g], climate});
      }
    }
    for (std::size_t g = 0; g < G; ++g) done[g] = done[g] || ended(groups[g], to);
  }
  for (std::size_t g = 0; g < G; ++g) end_group(groups[g], loops + g * L::width, climate);
}

using LanesKernel = void (*)(YearLoop* const* loops, std::size_t n, const Rara50Climate& climate);

// The kernel for the vector unit the processor has: vectors of four lanes in AVX2
// registers, or in the portable form (which the compiler lays out in the registers the
// target has, two SSE2 registers on any x86-64), and up to two such groups advanced
// together. No variant fuses a multiply and an add.
#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] void advance_avx2(YearLoop* const* loops, std::size_t n,
                                          const Rara50Climate& climate) {
  if (n <= 4) {
    advance_in_lanes<SetsInLanes<4>, 1>(loops, n, climate);
  } else {
    advance_in_lanes<SetsInLanes<4>, 2>(loops, n, climate);
  }
}
#endif
void advance_portable(YearLoop* const* loops, std::size_t n, const Rara50Climate& climate) {
  if (n <= 4) {
    advance_in_lanes<SetsInLanes<4>, 1>(loops, n, climate);
  } else {
    advance_in_lanes<SetsInLanes<4>, 2>(loops, n, climate);
  }
}

struct LanesChoice {
  LanesKernel kernel;
  std::size_t width;
};

LanesChoice choose_lanes() {
#if defined(__x86_64__) && defined(__GNUC__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return {advance_avx2, 8};
#endif
  return {advance_portable, 8};
}

std::atomic<bool> portable_lanes{false};

LanesChoice lanes_choice() {
  static const LanesChoice best = choose_lanes();
  return portable_lanes.load(std::memory_order_relaxed) ? LanesChoice{advance_portable, 8} : best;
}

void compute_lanes(const Rara50Climate& climate, std::span<Rara50Lane> lanes) {
  std::array<YearLoop, kMaxRara50Lanes> loop;
  std::array<YearLoop*, kMaxRara50Lanes> started;
  std::array<std::size_t, kMaxRara50Lanes> active;
  // A set that keeps every day is computed on its own: the lanes keep only what yearly
  // results read.
  for (Rara50Lane& lane : lanes) {
    if (lane.failure || !lane.parameters->all_days) continue;
    try {
      compute_rara50(climate, *lane.parameters, *lane.days, *lane.result);
    } catch (const Error&) {
      lane.failure = std::current_exception();
    }
  }
  std::size_t n = 0;
  std::array<const ARRAY366*, kMaxRara50Lanes> sums;
  std::array<Rara50Days*, kMaxRara50Lanes> days;
  std::array<double, kMaxRara50Lanes> carried;
  fp_clear();
  for (std::size_t k = 0; k < lanes.size(); ++k) {
    Rara50Lane& lane = lanes[k];
    if (lane.failure || lane.parameters->all_days) continue;
    try {
      sums[n] = &year_to_release(climate, *lane.parameters, *lane.days, *lane.result);
      days[n] = lane.days;
      carried[n] = lane.parameters->TOTAL_PRECIN;
      active[n++] = k;
    } catch (const Error&) {
      lane.failure = std::current_exception();
    }
  }
  spring_release_in_lanes(climate.PRE, std::span(carried.data(), n), std::span(days.data(), n));
  for (std::size_t j = 0; j < n; ++j) {
    Rara50Lane& lane = lanes[active[j]];
    year_from_release(*lane.parameters, *sums[j], *lane.days, *lane.result, loop[j]);
    started[j] = &loop[j];
  }
  const LanesChoice lanes_kernel = lanes_choice();
  for (std::size_t first = 0; first < n; first += lanes_kernel.width) {
    lanes_kernel.kernel(started.data() + first, std::min(lanes_kernel.width, n - first), climate);
  }
  if (!fp_raised()) return;
  // The lanes share the processor's floating-point flags, and a lane may raise one that
  // its set alone would not (it computes what it then throws away): which lanes failed is
  // found by computing the year again for each on its own, which gives every lane that did
  // not fail the same bits once more.
  for (std::size_t j = 0; j < n; ++j) {
    Rara50Lane& lane = lanes[active[j]];
    try {
      compute_rara50(climate, *lane.parameters, *lane.days, *lane.result);
    } catch (const Error&) {
      lane.failure = std::current_exception();
    }
  }
}

}  // namespace

std::size_t rara50_lane_width() {
  return lanes_choice().width;
}

void use_portable_lanes(bool portable) {
  portable_lanes.store(portable, std::memory_order_relaxed);
}

void compute_rara50_lanes(const Rara50Climate& climate, std::span<Rara50Lane> lanes) {
  for (std::size_t first = 0; first < lanes.size(); first += kMaxRara50Lanes) {
    compute_lanes(climate, lanes.subspan(first, std::min(kMaxRara50Lanes, lanes.size() - first)));
  }
}

std::int32_t key_temperatures(std::span<Rara50Climate* const> years) {
  std::vector<std::uint64_t> values;
  for (const Rara50Climate* c : years) {
    for (std::int32_t I = 1; I <= c->M; ++I)
      values.push_back(std::bit_cast<std::uint64_t>(c->TEM[I]));
  }
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  for (Rara50Climate* c : years) {
    c->TEM_KEY.fill(0);
    for (std::int32_t I = 1; I <= c->M; ++I) {
      const auto at =
          std::lower_bound(values.begin(), values.end(), std::bit_cast<std::uint64_t>(c->TEM[I]));
      c->TEM_KEY[I] = static_cast<std::int32_t>(at - values.begin());
    }
    c->KEYED = true;
  }
  return static_cast<std::int32_t>(values.size());
}

Rara50ClimateRange climate_range(const ARRAY366& TEM, const ARRAY366& PRE, std::int32_t M) {
  Rara50ClimateRange range;
  range.TEM_within = true;
  range.TEM_min = TEM[1];
  range.TEM_max = TEM[1];
  for (std::int32_t I = 1; I <= M; ++I) {
    range.TEM_within = range.TEM_within && within(TEM[I]);
    range.TEM_min = std::min(range.TEM_min, TEM[I]);
    range.TEM_max = std::max(range.TEM_max, TEM[I]);
    if (!within(PRE[I])) {
      ++range.PRE_outside;
      range.PRE_outside_day = I;
    }
  }
  return range;
}

void accumulate_rara50_days(const Rara50Days& days, ARRAY366& GRW, ARRAY366& GRT) {
  for (std::int32_t I = 1; I <= days.M; ++I) {
    GRW[I] = GRW[I] + days.SM_DOUBLE[I];
    GRT[I] = GRT[I] + days.GRTEMP[I];
  }
}

}  // namespace lignara
