#include "model/rara50.h"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "base/error.h"
#include "base/fp_check.h"
#include "io/daily_file.h"
#include "io/fixed_writer.h"
#include "model/daylength.h"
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

void check_root_depth(const ARRAY30& P, std::string_view parameter_file) {
  if (P[13] > 0) return;
  if (parameter_file.empty()) {
    throw ArithmeticError(
        fmt::format("Root depth must be positive: P[13] is {} in the parameter set", P[13]));
  }
  throw ArithmeticError(fmt::format("Root depth must be positive: P[13] is {} in the file \"{}\"",
                                    P[13], parameter_file));
}

namespace {

// Season length in days after the start before the end test may fire: a season lasts at
// least 15 days.
constexpr std::int32_t kMinSeasonDays = 14;

void check_year_inputs(const Rara50Input& in) {
  if (in.M < 1 || in.M > kMaxDays) {
    throw Error(
        fmt::format("The climate series of the year {} has {} days; the model needs 1 to "
                    "{} days",
                    in.YEAR, in.M, kMaxDays));
  }
  if (!(in.P[13] > 0)) {
    throw ArithmeticError(fmt::format(
        "Root depth must be positive: P[13] is {} in the model year {}", in.P[13], in.YEAR));
  }
}

// Every series starts afresh each year; days the model does not compute read 0.
void reset_days(const Rara50Input& in, Rara50Days& d) {
  d.YEAR = in.YEAR;
  d.NU = in.NU;
  d.M = in.M;
  d.TBEG = in.P[22];
  d.MM = 0;
  d.BEGDEP = 0;
  d.ENDDEP = 0;
  d.TEM = in.TEM;
  d.PRE = in.PRE;
  d.DL = in.DL;
  for (ARRAY366* a : {&d.TOTAL_TEMP, &d.GRTEMP, &d.SM_DOUBLE, &d.GR_DOUBLE, &d.CUMULITIVE_RATE,
                      &d.DEP, &d.SNOW, &d.MOISTURE, &d.SMOIST, &d.K6, &d.XM, &d.TR}) {
    a->fill(0.0);
  }
  d.LIMIT_FACTOR.fill(LimitFactor::both);
}

// TOTAL_TEMP[I] = TEM[I-K9+1] + ... + TEM[I] for I = K9..M; earlier days keep 0, and
// with K9 <= 0 every sum stays 0.
void moving_temperature_sum(std::int32_t K9, Rara50Days& d) {
  if (K9 <= 0) return;
  for (std::int32_t I = K9; I <= d.M; ++I) {
    double SUM = 0;
    for (std::int32_t J = I - K9 + 1; J <= I; ++J) SUM = SUM + d.TEM[J];
    d.TOTAL_TEMP[I] = SUM;
  }
}

// The last day whose temperature sum reaches Tbeg (0 if none). A season-end candidate on
// day I is withdrawn exactly when some day J >= I reaches Tbeg, that is when I is not
// after this day.
std::int32_t last_day_reaching(const Rara50Days& d, double TBEG) {
  for (std::int32_t J = d.M; J >= 1; --J) {
    if (d.TOTAL_TEMP[J] >= TBEG) return J;
  }
  return 0;
}

double moisture_response(double MOISTURE, const ARRAY30& P) {
  double TRW = TFUNC_PRO(MOISTURE, P[17], P[18], P[19], P[5]);
  if (TRW > 1) TRW = 1;
  return TRW;
}

void compute_year(const Rara50Input& in, Rara50Days& d, Rara50Result& r) {
  const std::int32_t M = in.M;
  const INTEGER20& K = in.K;
  const ARRAY30& P = in.P;

  // The steps below run in the model's order; each uses the results of the ones before.
  r = Rara50Result{};
  // Temperature correction, over the whole array whatever M is.
  for (std::int32_t I = 1; I <= kMaxDays; ++I) d.TEM[I] = d.TEM[I] + P[6];
  thawed_depth(K, P, d);
  r.BEG_GR1 = 0;
  r.END_GR1 = 0;
  const double VCR = in.PC[1];
  moving_temperature_sum(K[9], d);
  // DAYTMIN: the first day whose mean temperature over K[9] days exceeds T1.
  const double TMIN_SUM = static_cast<double>(K[9]) * P[1];
  for (std::int32_t I = 1; I <= M; ++I) {
    if (d.TOTAL_TEMP[I] > TMIN_SUM) {
      r.DAYTMIN = I;
      r.TEMTMIN = d.TOTAL_TEMP[I];
      break;
    }
  }
  // Season start: the first day warmer than T1 whose temperature sum exceeds Tbeg.
  d.BEGDEP = 0;
  d.ENDDEP = 0;
  for (std::int32_t I = 1; I <= M; ++I) {
    if (d.TOTAL_TEMP[I] > P[22] && d.TEM[I] > P[1]) {
      d.BEGDEP = I;
      break;
    }
  }
  r.BEG_GR1 = d.BEGDEP;
  if (r.BEG_GR1 >= 1) r.TEMTBEG = d.TOTAL_TEMP[r.BEG_GR1];
  spring_release(in.TOTAL_PRECIN, d);
  r.TOTAL_PRECOUT = 0;
  for (std::int32_t I = 1; I <= M; ++I) d.GRTEMP[I] = TFUNC_PRO(d.TEM[I], P[1], P[2], P[3], P[4]);
  initial_water_state(P, d);

  // Days 1..M-1: responses, growth rate, season-end test, then the water step that
  // gives the next day's moisture.
  const std::int32_t LAST_WARM = last_day_reaching(d, P[22]);
  for (std::int32_t I = 1; I <= M - 1; ++I) {
    const double TRW = moisture_response(d.MOISTURE[I], P);
    const double TRD = K[1] == 1 ? d.DEP[I] / P[13] : 1;
    d.SM_DOUBLE[I] = TRW * TRD;
    d.DL[I] = d.DL[I] * P[31];
    d.GR_DOUBLE[I] = MIN1(d.GRTEMP[I], d.SM_DOUBLE[I]) * d.DL[I];
    if (d.ENDDEP == 0 && I > d.BEGDEP + kMinSeasonDays && d.GR_DOUBLE[I] < VCR &&
        d.GR_DOUBLE[I - 1] < VCR) {
      d.ENDDEP = I - 1;
      r.END_GR1 = I - 1;
      // A later return of the warmth withdraws the candidate; the test goes on.
      if (LAST_WARM >= I) d.ENDDEP = 0;
    }
    water_step(I, K, P, d);
  }

  // The last day has no water balance; in a complete year it repeats the previous
  // day's moisture response, and its solar factor is not scaled by P[31].
  d.SM_DOUBLE[M] = moisture_response(d.MOISTURE[M], P);
  if (M == 365 || M == 366) d.SM_DOUBLE[M] = d.SM_DOUBLE[M - 1];
  d.K6[M] = infiltration(d.PRE[M], P);
  d.GR_DOUBLE[M] = MIN1(d.GRTEMP[M], d.SM_DOUBLE[M]) * d.DL[M];
  d.TR[M] = transpiration(d.TEM[M], d.GR_DOUBLE[M], P);

  // The water state the next year starts from.
  r.PINIM = d.MOISTURE[M];
  r.SNOW_LAST = d.SNOW[M];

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

  // The daily table and the run's daily sums are the caller's (write_rara50_days,
  // accumulate_rara50_days).
  r.TOTAL_PRECOUT = post_season_precipitation(d, r.END_GR1);

  // Yearly model growth: the sum of the season's daily rates; a year without season days
  // counts as PC1_TB.
  std::int32_t I_INDEX = 0;
  r.GR_MIDDLE = 0;
  for (std::int32_t I = 1; I <= M; ++I) {
    if (r.BEG_GR1 <= I && I <= r.END_GR1) {
      r.GR_MIDDLE = r.GR_MIDDLE + d.GR_DOUBLE[I];
      I_INDEX = I_INDEX + 1;
    }
  }
  if (I_INDEX == 0) r.GR_MIDDLE = in.PC1_TB;

  r.GROWTH_RATE = r.END_GR1 == 0 ? 0 : d.CUMULITIVE_RATE[r.END_GR1];
}

}  // namespace

void compute_rara50(const Rara50Input& in, Rara50Days& days, Rara50Result& result) {
  check_year_inputs(in);
  // The label of a floating-point failure, formatted without allocating.
  char what[96];
  const auto label = fmt::format_to_n(
      what, sizeof what, "the growth model of the year {}: check the model parameters", in.YEAR);
  FpScope scope(std::string_view(what, std::min(label.size, sizeof what)));
  reset_days(in, days);
  compute_year(in, days, result);
  scope.check();
}

void write_rara50_days(const std::filesystem::path& RESULT_FILE, std::int32_t RARA_CHECK,
                       const Rara50Days& days) {
  FixedWriter out;
  out.reserve(static_cast<std::size_t>(days.M) * (kDailyLineLength + 2));
  for (std::int32_t I = 1; I <= days.M; ++I) {
    DailyLine line;
    line.YEAR = days.YEAR;
    line.DAY = days.NU + I;
    line.TEM = days.TEM[I];
    line.PRE = days.PRE[I];
    line.MOISTURE = days.MOISTURE[I];
    line.K6 = days.K6[I];
    line.TR = days.TR[I];
    line.DEP = days.DEP[I];
    line.GR_DOUBLE = days.GR_DOUBLE[I];
    line.SM_DOUBLE = days.SM_DOUBLE[I];
    line.GRTEMP = days.GRTEMP[I];
    line.DL = days.DL[I];
    line.CUMULITIVE_RATE = days.CUMULITIVE_RATE[I];
    line.TOTAL_TEMP = days.TOTAL_TEMP[I];
    line.TBEG = days.TBEG;
    line.LIMIT_FACTOR = limit_factor_text(days.LIMIT_FACTOR[I]);
    append_daily_line(out, line);
  }
  write_daily_lines(RESULT_FILE, RARA_CHECK == 0 ? DailyFileMode::create : DailyFileMode::append,
                    out.str());
}

void accumulate_rara50_days(const Rara50Days& days, ARRAY366& GRW, ARRAY366& GRT) {
  for (std::int32_t I = 1; I <= days.M; ++I) {
    GRW[I] = GRW[I] + days.SM_DOUBLE[I];
    GRT[I] = GRT[I] + days.GRTEMP[I];
  }
}

Rara50Result RARA50(ARRAY366 TEM, ARRAY366 PRE, std::int32_t NU, std::int32_t M, INTEGER20 K,
                    ARRAY30 P, REAL20 PC, ARRAY366 DL, const std::filesystem::path& RESULT_FILE,
                    std::int32_t YEAR, std::int32_t RARA_CHECK, double TOTAL_PRECIN, double PC1_TB,
                    ARRAY366& GRW, ARRAY366& GRT) {
  // About 60 kB of series: kept off the stack.
  struct Year {
    Rara50Input in;
    Rara50Days days;
  };
  auto year = std::make_unique<Year>();
  year->in.TEM = TEM;
  year->in.PRE = PRE;
  year->in.NU = NU;
  year->in.M = M;
  year->in.K = K;
  year->in.P = P;
  year->in.PC = PC;
  year->in.DL = DL;
  year->in.YEAR = YEAR;
  year->in.TOTAL_PRECIN = TOTAL_PRECIN;
  year->in.PC1_TB = PC1_TB;

  Rara50Result result;
  compute_rara50(year->in, year->days, result);
  write_rara50_days(RESULT_FILE, RARA_CHECK, year->days);
  accumulate_rara50_days(year->days, GRW, GRT);
  return result;
}

}  // namespace lignara
