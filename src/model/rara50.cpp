#include "model/rara50.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include <fmt/format.h>

#include "base/fp_check.h"
#include "model/daily_step.h"
#include "model/daylength.h"
#include "model/parameters.h"
#include "model/rara50_guards.h"
#include "model/rara50_stages.h"
#include "model/season_search.h"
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

void scale_solar_factor(const ARRAY366& DL, std::int32_t M, double coefficient, ARRAY366& SCALED) {
  for (std::int32_t I = 1; I <= M - 1; ++I) SCALED[I] = DL[I] * coefficient;
}

namespace {

void zero(ARRAY366& a, std::int32_t from, std::int32_t to) {
  for (std::int32_t I = from; I <= to; ++I) a[I] = 0.0;
}

// Whether the year reads the cache's shifted temperatures instead of its own: in a yearly
// evaluation without thaw, whose thawed depth needs none.
bool shares_temperature(const Rara50Parameters& par, const Rara50YearCache& cache) {
  return cache.TEM_SHIFTED != nullptr && !par.all_days && par.K[kSoilMelting] == 0;
}

// Every series starts afresh each year; days the model does not compute read 0. Series
// that the model writes on every day 1..M are cleared only after M.
void reset_days(const Rara50Climate& c, const Rara50Parameters& par, const Rara50YearCache& cache,
                Rara50Days& d) {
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
  // cache's shifted temperatures where it has them (year_temperature).
  if (!shares_temperature(par, cache)) {
    for (std::int32_t I = 1; I <= kMaxDays; ++I) d.TEM[I] = c.TEM[I] + par.P[kTempShift];
  }
  d.PRE = c.PRE;
  // The solar factor of days 1..M-1 carries the coefficient; the last day's does not. A
  // yearly evaluation reads the cache's scaled factors where it has them (year_solar).
  if (cache.DL_SCALED == nullptr) {
    scale_solar_factor(c.DL, M, par.P[kSolar], d.DL);
  } else if (par.all_days) {
    for (std::int32_t I = 1; I <= M - 1; ++I) d.DL[I] = (*cache.DL_SCALED)[I];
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

// The temperature sums of the year: the cache's when given (copied into the days only
// when every day is kept), else formed here.
const ARRAY366& year_temperature_sums(const Rara50Parameters& par, const Rara50YearCache& cache,
                                      Rara50Days& d) {
  if (cache.TOTAL_TEMP == nullptr) {
    temperature_sums(year_temperature(par, cache, d), d.M, par.K[kTempSumDays], d.TOTAL_TEMP);
    return d.TOTAL_TEMP;
  }
  if (!par.all_days) return *cache.TOTAL_TEMP;
  d.TOTAL_TEMP = *cache.TOTAL_TEMP;
  return d.TOTAL_TEMP;
}

// The cache's peaks of the temperature sums, when the sums are the cache's too.
const Rara50SumPeaks* year_peaks(const Rara50YearCache& cache) {
  return cache.TOTAL_TEMP != nullptr ? cache.PEAKS : nullptr;
}

// The season start and what decides it: the thawed depth, the temperature sums, DAYTMIN
// and the first growing day. The spring release of the dormant period's precipitation
// follows (spring_release), then the water state of day 1 (water_start).
const ARRAY366& season_start(const Rara50Parameters& par, const Rara50YearCache& cache,
                             Rara50Days& d, Rara50Result& r) {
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
  const ARRAY366& TOTAL_TEMP = year_temperature_sums(par, cache, d);
  const ARRAY366& TEM = year_temperature(par, cache, d);
  // DAYTMIN: the first day whose mean temperature over K[kTempSumDays] days exceeds T1.
  const double TMIN_SUM = static_cast<double>(K[kTempSumDays]) * P[kT1];
  const Rara50SumPeaks* peaks = year_peaks(cache);
  r.DAYTMIN = first_sum_above(TOTAL_TEMP, peaks, M, TMIN_SUM);
  if (r.DAYTMIN > M) r.DAYTMIN = 0;
  if (r.DAYTMIN != 0) r.TEMTMIN = TOTAL_TEMP[r.DAYTMIN];
  // Season start: the first day warmer than T1 whose temperature sum exceeds Tbeg, looked
  // for from the first day whose sum does.
  d.ENDDEP = 0;
  const std::int32_t warm_enough = first_sum_above(TOTAL_TEMP, peaks, M, P[kTbeg]);
  d.BEGDEP = first_warm_day(TOTAL_TEMP, TEM, M, P[kTbeg], P[kT1], warm_enough);
  r.BEG_GR1 = d.BEGDEP;
  if (r.BEG_GR1 >= 1) r.TEMTBEG = TOTAL_TEMP[r.BEG_GR1];
  return TOTAL_TEMP;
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

// Before day 1: the loop's constants and the water state of day 1.
void start_daily_loop(const Rara50Parameters& par, const Rara50YearCache& cache,
                      const ARRAY366& TOTAL_TEMP, Rara50Days& d, Rara50Result& r, YearLoop& loop) {
  const ARRAY30& P = par.P;
  loop.par = &par;
  loop.cache = &cache;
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
  rules.LAST_WARM = last_day_reaching(TOTAL_TEMP, year_peaks(cache), d.M, P[kTbeg]);
  rules.may_skip =
      !par.all_days && quiet_year(rules.w, P, cache.RANGE, year_temperature(par, cache, d), d);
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
  const double TEM = year_temperature(*loop.par, *loop.cache, d)[M];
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

const ARRAY366& year_temperature(const Rara50Parameters& par, const Rara50YearCache& cache,
                                 const Rara50Days& d) {
  return shares_temperature(par, cache) ? *cache.TEM_SHIFTED : d.TEM;
}

const ARRAY366& year_solar(const Rara50Parameters& par, const Rara50YearCache& cache,
                           const Rara50Days& d) {
  return cache.DL_SCALED != nullptr && !par.all_days ? *cache.DL_SCALED : d.DL;
}

const ARRAY366& year_to_release(const Rara50Climate& climate, const Rara50Parameters& parameters,
                                const Rara50YearCache& cache, Rara50Days& days,
                                Rara50Result& result) {
  check_year_inputs(climate, parameters.P);
  result = Rara50Result{};
  reset_days(climate, parameters, cache, days);
  return season_start(parameters, cache, days, result);
}

void year_from_release(const Rara50Parameters& parameters, const Rara50YearCache& cache,
                       const ARRAY366& TOTAL_TEMP, Rara50Days& days, Rara50Result& result,
                       YearLoop& loop) {
  result.TOTAL_PRECOUT = 0;
  initial_water_state(parameters.P, days);
  start_daily_loop(parameters, cache, TOTAL_TEMP, days, result, loop);
}

void end_year(const YearLoop& loop, const DayCarry<OneSet>& last, double TOTAL_PRECOUT) {
  end_daily_loop(loop, last);
  season_totals(*loop.par, last.SEASON_GROWTH, TOTAL_PRECOUT, *loop.d, *loop.r);
}

void compute_rara50(const Rara50Climate& climate, const Rara50Parameters& parameters,
                    const Rara50YearCache& cache, Rara50Days& days, Rara50Result& result) {
  // The label of a floating-point failure, formatted without allocating.
  char what[96];
  const auto label =
      fmt::format_to_n(what, sizeof what,
                       "the growth model of the year {}: check the model parameters", climate.YEAR);
  FpScope scope(std::string_view(what, std::min(label.size, sizeof what)));
  YearLoop loop;
  const ARRAY366& TOTAL_TEMP = year_to_release(climate, parameters, cache, days, result);
  spring_release(parameters.TOTAL_PRECIN, days);
  year_from_release(parameters, cache, TOTAL_TEMP, days, result, loop);
  // Copies whose addresses never leave this function: the compiler keeps what is carried
  // from day to day in registers, not in memory that the day's stores might alias.
  DayCarry<OneSet> carry = loop.first;
  const DayRules<OneSet> rules = loop.rules;
  const bool snow = rules.w.snow;
  const SetDays set_days{rules, days, year_temperature(parameters, cache, days),
                         year_solar(parameters, cache, days)};
  for (std::int32_t I = 1; I <= climate.M - 1; ++I) {
    keep_day(days, I, daily_step<OneSet>(rules, carry, I, I, set_days), carry, snow);
  }
  end_year(loop, carry, post_season_precipitation(days, carry.END_GR1));
  scope.check();
}

void accumulate_rara50_days(const Rara50Days& days, ARRAY366& GRW, ARRAY366& GRT) {
  for (std::int32_t I = 1; I <= days.M; ++I) {
    GRW[I] = GRW[I] + days.SM_DOUBLE[I];
    GRT[I] = GRT[I] + days.GRTEMP[I];
  }
}

}  // namespace lignara
