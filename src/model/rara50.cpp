#include "model/rara50.h"

#include <algorithm>
#include <array>
#include <exception>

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
    throw ArithmeticError(fmt::format("Root depth must be positive: P[13] is {} in the parameter set",
                                      P[kRootDepth]));
  }
  throw ArithmeticError(fmt::format("Root depth must be positive: P[13] is {} in the file \"{}\"",
                                    P[kRootDepth], parameter_file));
}

void scale_solar_factor(const ARRAY366& DL, std::int32_t M, double coefficient,
                        ARRAY366& SCALED) {
  for (std::int32_t I = 1; I <= M - 1; ++I) SCALED[I] = DL[I] * coefficient;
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
  d.TEM = c.TEM;
  d.PRE = c.PRE;
  // The solar factor of days 1..M-1 carries the coefficient; the last day's does not.
  if (par.DL_SCALED != nullptr) {
    for (std::int32_t I = 1; I <= M - 1; ++I) d.DL[I] = (*par.DL_SCALED)[I];
  } else {
    scale_solar_factor(c.DL, M, par.P[kSolar], d.DL);
  }
  for (std::int32_t I = M; I <= kMaxDays; ++I) d.DL[I] = c.DL[I];
  d.MOISTURE.fill(0.0);
  // Series that no yearly result reads start afresh only when every day is kept.
  if (!par.all_days) return;
  for (ARRAY366* a : {&d.CUMULITIVE_RATE, &d.SMOIST, &d.XM}) a->fill(0.0);
  for (ARRAY366* a : {&d.GRTEMP, &d.SM_DOUBLE, &d.GR_DOUBLE, &d.DEP, &d.SNOW, &d.K6, &d.TR}) {
    zero(*a, M + 1, kMaxDays);
  }
  for (std::int32_t I = M + 1; I <= kMaxDays; ++I) d.LIMIT_FACTOR[I] = LimitFactor::both;
}

// The last day whose temperature sum reaches Tbeg (0 if none). A season-end candidate on
// day I is withdrawn exactly when some day J >= I reaches Tbeg, that is when I is not
// after this day.
std::int32_t last_day_reaching(const ARRAY366& TOTAL_TEMP, std::int32_t M, double TBEG) {
  for (std::int32_t J = M; J >= 1; --J) {
    if (TOTAL_TEMP[J] >= TBEG) return J;
  }
  return 0;
}

// The temperature sums of the year: the caller's when given (copied into the days only
// when every day is kept), else formed here.
const ARRAY366& year_temperature_sums(const Rara50Parameters& par, Rara50Days& d) {
  if (par.TOTAL_TEMP == nullptr) {
    temperature_sums(d.TEM, d.M, par.K[kTempSumDays], d.TOTAL_TEMP);
    return d.TOTAL_TEMP;
  }
  if (!par.all_days) return *par.TOTAL_TEMP;
  d.TOTAL_TEMP = *par.TOTAL_TEMP;
  return d.TOTAL_TEMP;
}

double moisture_response(double MOISTURE, double W1, double W2, double W3, double W4) {
  double TRW = TFUNC_PRO(MOISTURE, W1, W2, W3, W4);
  if (TRW > 1) TRW = 1;
  return TRW;
}

// The season start and what decides it: the temperature shift, the thawed depth, the
// temperature sums, DAYTMIN, the first growing day, the spring release of the dormant
// period's precipitation, the temperature responses and the water state of day 1.
const ARRAY366& season_start(const Rara50Parameters& par, Rara50Days& d, Rara50Result& r) {
  const std::int32_t M = d.M;
  const INTEGER20& K = par.K;
  const ARRAY30& P = par.P;

  // Temperature shift, over the whole array whatever M is.
  for (std::int32_t I = 1; I <= kMaxDays; ++I) d.TEM[I] = d.TEM[I] + P[kTempShift];
  thawed_depth(K, P, d);
  r.BEG_GR1 = 0;
  r.END_GR1 = 0;
  const ARRAY366& TOTAL_TEMP = year_temperature_sums(par, d);
  // DAYTMIN: the first day whose mean temperature over K[kTempSumDays] days exceeds T1.
  const double TMIN_SUM = static_cast<double>(K[kTempSumDays]) * P[kT1];
  for (std::int32_t I = 1; I <= M; ++I) {
    if (TOTAL_TEMP[I] > TMIN_SUM) {
      r.DAYTMIN = I;
      r.TEMTMIN = TOTAL_TEMP[I];
      break;
    }
  }
  // Season start: the first day warmer than T1 whose temperature sum exceeds Tbeg.
  d.BEGDEP = 0;
  d.ENDDEP = 0;
  for (std::int32_t I = 1; I <= M; ++I) {
    if (TOTAL_TEMP[I] > P[kTbeg] && d.TEM[I] > P[kT1]) {
      d.BEGDEP = I;
      break;
    }
  }
  r.BEG_GR1 = d.BEGDEP;
  if (r.BEG_GR1 >= 1) r.TEMTBEG = TOTAL_TEMP[r.BEG_GR1];
  spring_release(par.TOTAL_PRECIN, d);
  r.TOTAL_PRECOUT = 0;
  initial_water_state(P, d);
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
// is held may be left out.
bool quiet_year(const WaterParameters& w, const ARRAY30& P, const Rara50Days& d) {
  for (const double x : {w.C1, w.C2, w.C3, w.Cd, w.Pmax, w.W1, w.W4, w.snow_temperature, P[kW2],
                         P[kW3], P[kRootDepth], P[kSolar], d.MOISTURE[1], d.SNOW[1], P[kT1],
                         P[kT2], P[kT3], P[kT4]}) {
    if (!within(x)) return false;
  }
  if (!(P[kRootDepth] > 1e-200)) return false;
  bool quiet = true;
  for (std::int32_t I = 1; I <= d.M; ++I) {
    const double TEM = d.TEM[I];
    const double DEP = d.DEP[I];
    quiet = quiet && within(TEM) && within(d.PRE[I]) && TEM * w.C3 < 200 &&
            (DEP == 0 || DEP > 1e-200);
  }
  return quiet;
}

// The snow of a day whose moisture is held, as water_step computes it, and the held
// moisture.
[[gnu::always_inline]] inline double held_day(std::int32_t I, const WaterParameters& w,
                                              double MOISTURE, double& SNOW,
                                              Rara50Days& d) {
  if (w.snow) {
    const double TEM = d.TEM[I];
    double XMELT = 0;
    double PRSNOW = 0;
    if (TEM <= w.snow_temperature) {
      PRSNOW = d.PRE[I];
    } else {
      XMELT = (TEM - w.snow_temperature) * 1.0;
    }
    double NEXT_SNOW = SNOW - XMELT + PRSNOW;
    if (NEXT_SNOW <= 0) NEXT_SNOW = 0;
    d.SNOW[I + 1] = NEXT_SNOW;
    SNOW = NEXT_SNOW;
  }
  double NEXT = MOISTURE;
  if (NEXT >= w.W4) NEXT = w.W4;
  if (NEXT <= w.W1) NEXT = w.W1;
  d.MOISTURE[I + 1] = NEXT;
  return NEXT;
}

// What the daily loop of one year works with: the constants the season start has left
// (DailyLoop) and what is carried from one day to the next (DayCarry). One year of one
// parameter set; the lanes of a batch each hold their own.
struct DayCarry {
  double MOISTURE = 0.0;
  double SNOW = 0.0;
  double GR_BEFORE = 0.0;  // the growth rate of day I - 1
  std::int32_t ENDDEP = 0;
};

struct DailyLoop {
  const Rara50Parameters* par = nullptr;
  Rara50Days* d = nullptr;
  Rara50Result* r = nullptr;
  WaterParameters w;
  double VCR = 0.0;
  double ROOT_DEPTH = 0.0;
  double W1 = 0.0, W2 = 0.0, W3 = 0.0, W4 = 0.0;
  double T1 = 0.0, T2 = 0.0, T3 = 0.0, T4 = 0.0;
  bool thaws = false;
  bool may_skip = false;
  std::int32_t BEGDEP = 0;
  std::int32_t LAST_WARM = 0;
  DayCarry first;  // the carried values of day 1

  double temperature_response(std::int32_t I) const {
    return d->GRTEMP[I] = TFUNC_PRO(d->TEM[I], T1, T2, T3, T4);
  }
  double moisture_factor(std::int32_t I, double moisture) const {
    const double TRW = moisture_response(moisture, W1, W2, W3, W4);
    const double TRD = thaws ? d->DEP[I] / ROOT_DEPTH : 1;
    return TRW * TRD;
  }
};

// Before day 1: the loop's constants and the water state of day 1, and every day's
// temperature response, unless the days left out go without theirs.
void start_daily_loop(const Rara50Parameters& par, const ARRAY366& TOTAL_TEMP, Rara50Days& d,
                      Rara50Result& r, DailyLoop& loop) {
  const ARRAY30& P = par.P;
  loop.par = &par;
  loop.d = &d;
  loop.r = &r;
  loop.w = water_parameters(par.K, P);
  loop.VCR = par.PC[kVcr];
  loop.ROOT_DEPTH = P[kRootDepth];
  loop.W1 = P[kW1];
  loop.W2 = P[kW2];
  loop.W3 = P[kW3];
  loop.W4 = P[kW4];
  loop.T1 = P[kT1];
  loop.T2 = P[kT2];
  loop.T3 = P[kT3];
  loop.T4 = P[kT4];
  loop.thaws = par.K[kSoilMelting] == 1;
  loop.BEGDEP = d.BEGDEP;
  loop.may_skip = !par.all_days && quiet_year(loop.w, P, d);
  if (!loop.may_skip) {
    for (std::int32_t I = 1; I <= d.M; ++I) loop.temperature_response(I);
  }
  loop.LAST_WARM = last_day_reaching(TOTAL_TEMP, d.M, P[kTbeg]);
  loop.first.ENDDEP = d.ENDDEP;
  loop.first.MOISTURE = d.MOISTURE[1];
  loop.first.SNOW = d.SNOW[1];
  loop.first.GR_BEFORE = 0.0;
}

// Day I of 1..M-1: responses, growth rate, season-end test, then the water step that
// gives the next day's moisture. Inline: it is the body of the daily loop, of one set or
// of several advanced together, and must be inlined into both loops for the carried values
// to stay in registers.
[[gnu::always_inline]] inline void daily_step(const DailyLoop& loop, DayCarry& c,
                                              std::int32_t I) {
  Rara50Days& d = *loop.d;
  const bool held = I < loop.BEGDEP - 1 || (c.ENDDEP != 0 && c.ENDDEP < I);
  if (loop.may_skip && held) {
    // No season-end test can fire on such a day or the next: before the season it is
    // too early, after a final end the test is over.
    c.MOISTURE = held_day(I, loop.w, c.MOISTURE, c.SNOW, d);
    return;
  }
  const double SM = loop.moisture_factor(I, c.MOISTURE);
  const double GRTEMP = loop.may_skip ? loop.temperature_response(I) : d.GRTEMP[I];
  const double GR = model_min(GRTEMP, SM) * d.DL[I];
  d.SM_DOUBLE[I] = SM;
  d.GR_DOUBLE[I] = GR;
  if (c.ENDDEP == 0 && I > loop.BEGDEP + kMinSeasonDays && GR < loop.VCR &&
      c.GR_BEFORE < loop.VCR) {
    c.ENDDEP = I - 1;
    loop.r->END_GR1 = I - 1;
    // A later return of the warmth withdraws the candidate; the test goes on.
    if (loop.LAST_WARM >= I) c.ENDDEP = 0;
  }
  c.MOISTURE = water_step(I, loop.w, GR, c.MOISTURE, c.SNOW, c.ENDDEP, d);
  c.GR_BEFORE = GR;
}

// After day M-1. The last day has no water balance; in a complete year it repeats the
// previous day's moisture response, and its solar factor carries no coefficient.
void end_daily_loop(const DailyLoop& loop, const DayCarry& last) {
  Rara50Days& d = *loop.d;
  const std::int32_t M = d.M;
  d.ENDDEP = last.ENDDEP;
  // The last day's values feed no yearly result.
  if (loop.may_skip) return;
  d.SM_DOUBLE[M] = moisture_response(d.MOISTURE[M], loop.W1, loop.W2, loop.W3, loop.W4);
  if (M == 365 || M == 366) d.SM_DOUBLE[M] = d.SM_DOUBLE[M - 1];
  d.K6[M] = infiltration(d.PRE[M], loop.w);
  d.GR_DOUBLE[M] = model_min(d.GRTEMP[M], d.SM_DOUBLE[M]) * d.DL[M];
  d.TR[M] = transpiration(d.TEM[M], d.GR_DOUBLE[M], loop.w);
}

// What the season adds up to: the water state the next year starts from, the cumulative
// growth, the limiting factor of each day, the post-season precipitation and the yearly
// model growth.
void season_totals(const Rara50Parameters& par, Rara50Days& d, Rara50Result& r) {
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

  r.TOTAL_PRECOUT = post_season_precipitation(d, r.END_GR1);

  // Yearly model growth: the sum of the season's daily rates; a year without season days
  // counts as PC1_TB.
  std::int32_t I_INDEX = 0;
  r.GR_MIDDLE = 0;
  for (std::int32_t I = std::max(r.BEG_GR1, 1); I <= std::min(r.END_GR1, M); ++I) {
    r.GR_MIDDLE = r.GR_MIDDLE + d.GR_DOUBLE[I];
    I_INDEX = I_INDEX + 1;
  }
  if (I_INDEX == 0) r.GR_MIDDLE = par.PC1_TB;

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

// A year up to its daily loop: the inputs checked, the series reset, the season start.
void start_year(const Rara50Climate& climate, const Rara50Parameters& parameters,
                Rara50Days& days, Rara50Result& result, DailyLoop& loop) {
  check_year_inputs(climate, parameters.P);
  result = Rara50Result{};
  reset_days(climate, parameters, days);
  const ARRAY366& TOTAL_TEMP = season_start(parameters, days, result);
  start_daily_loop(parameters, TOTAL_TEMP, days, result, loop);
}

// A year after its daily loop.
void end_year(const DailyLoop& loop, const DayCarry& last) {
  end_daily_loop(loop, last);
  season_totals(*loop.par, *loop.d, *loop.r);
}

}  // namespace

void compute_rara50(const Rara50Climate& climate, const Rara50Parameters& parameters,
                    Rara50Days& days, Rara50Result& result) {
  // The label of a floating-point failure, formatted without allocating.
  char what[96];
  const auto label = fmt::format_to_n(
      what, sizeof what, "the growth model of the year {}: check the model parameters",
      climate.YEAR);
  FpScope scope(std::string_view(what, std::min(label.size, sizeof what)));
  DailyLoop loop;
  start_year(climate, parameters, days, result, loop);
  // A copy whose address never leaves this function: the compiler keeps what is carried
  // from day to day in registers, not in memory that the day's stores might alias.
  DayCarry carry = loop.first;
  const DailyLoop rules = loop;
  for (std::int32_t I = 1; I <= climate.M - 1; ++I) daily_step(rules, carry, I);
  end_year(loop, carry);
  scope.check();
}

namespace {

static_assert(kMaxRara50Lanes == 8);

// The days of N lanes advanced together: each lane's moisture depends on its own day
// before, so the steps of different lanes are independent and overlap in the processor.
// N is fixed at compile time so that the lanes' carried values can stay in registers.
template <std::size_t N>
void advance_lanes(const DailyLoop* loop, std::int32_t M) {
  std::array<DayCarry, N> carry;
  for (std::size_t j = 0; j < N; ++j) carry[j] = loop[j].first;
  for (std::int32_t I = 1; I <= M - 1; ++I) {
    for (std::size_t j = 0; j < N; ++j) daily_step(loop[j], carry[j], I);
  }
  for (std::size_t j = 0; j < N; ++j) end_year(loop[j], carry[j]);
}

void compute_lanes(const Rara50Climate& climate, std::span<Rara50Lane> lanes) {
  std::array<DailyLoop, kMaxRara50Lanes> loop;
  std::array<std::size_t, kMaxRara50Lanes> active;
  std::size_t n = 0;
  fp_clear();
  for (std::size_t k = 0; k < lanes.size(); ++k) {
    Rara50Lane& lane = lanes[k];
    if (lane.failure) continue;
    try {
      start_year(climate, *lane.parameters, *lane.days, *lane.result, loop[n]);
      active[n++] = k;
    } catch (const Error&) {
      lane.failure = std::current_exception();
    }
  }
  switch (n) {
    case 0: break;
    case 1: advance_lanes<1>(loop.data(), climate.M); break;
    case 2: advance_lanes<2>(loop.data(), climate.M); break;
    case 3: advance_lanes<3>(loop.data(), climate.M); break;
    case 4: advance_lanes<4>(loop.data(), climate.M); break;
    case 5: advance_lanes<5>(loop.data(), climate.M); break;
    case 6: advance_lanes<6>(loop.data(), climate.M); break;
    case 7: advance_lanes<7>(loop.data(), climate.M); break;
    default: advance_lanes<8>(loop.data(), climate.M); break;
  }
  if (!fp_raised()) return;
  // The lanes share the processor's floating-point flags: which of them failed is found
  // by computing the year again for each on its own, which gives every lane that did not
  // fail the same bits once more.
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

void compute_rara50_lanes(const Rara50Climate& climate, std::span<Rara50Lane> lanes) {
  for (std::size_t first = 0; first < lanes.size(); first += kMaxRara50Lanes) {
    compute_lanes(climate, lanes.subspan(first, std::min(kMaxRara50Lanes, lanes.size() - first)));
  }
}

void accumulate_rara50_days(const Rara50Days& days, ARRAY366& GRW, ARRAY366& GRT) {
  for (std::int32_t I = 1; I <= days.M; ++I) {
    GRW[I] = GRW[I] + days.SM_DOUBLE[I];
    GRT[I] = GRT[I] + days.GRTEMP[I];
  }
}

}  // namespace lignara
