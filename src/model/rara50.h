#pragma once
// RARA50: one year of the daily tree-growth model.
//
// From the daily temperature (deg C) and precipitation (mm) of one year, the solar factor
// of DAYLENGTH and the parameter set, the model forms for every day a temperature
// response, a soil-moisture response (limited by the thawed fraction of the root zone
// when the soil thaws during the year) and a growth rate: the smaller response times the
// solar factor. It finds the growth season (start: the first warm day whose
// K[kTempSumDays]-day temperature sum exceeds Tbeg; end: the day before two consecutive
// days below the critical rate Vcr, once no later day reaches Tbeg again; at least 15
// days), sums the season's daily rates into the yearly model growth and hands back the
// water state the next year starts from.
//
// The computation touches no file and allocates nothing, so that an evaluation of a site
// can run it many thousands of times a second. Writing the daily table and summing the
// run's daily responses are the caller's steps (io/daily_file.h, accumulate_rara50_days).
//
// The order of the floating-point operations is the model's own and must not be changed:
// results are meant to be the same to the last bit on every machine.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <string_view>

#include "base/array1.h"
#include "model/rara50_days.h"

namespace lignara {

// The climate of one model year: what a site holds for the year, the same for every
// parameter set.
struct Rara50Climate {
  ARRAY366 TEM;         // daily mean temperature, deg C, days 1..M
  ARRAY366 PRE;         // daily precipitation, mm, days 1..M
  std::int32_t NU = 0;  // days of the calendar year before day 1 of the series
  std::int32_t M = 0;   // days in the series, 1..366
  ARRAY366 DL;          // solar factor from DAYLENGTH for the same M
  std::int32_t YEAR = 0;
  // The month the model year starts in (1 = January: the calendar year); a later month
  // makes it a growth year that runs on into YEAR + 1, day NU + I counted from its start.
  std::int32_t START_MONTH = 1;
  // Optional (KEYED): for days 1..M, which of the site's distinct temperatures the day has
  // (key_temperatures), so that what a set forms from the temperature alone can be kept
  // once per distinct temperature (Rara50Parameters::EXP_MEMO).
  Array1<std::int32_t, 366> TEM_KEY;
  bool KEYED = false;
};

// Keys the temperatures of every year: days with the same temperature, bit for bit, get
// the same key, 0 up to the number of distinct temperatures, which is returned.
std::int32_t key_temperatures(std::span<Rara50Climate* const> years);

// What one year's climate reaches, with the temperatures shifted by P[kTempShift]: found
// once for every set with that shift (climate_range), it lets the model decide without a
// pass over the days whether the days whose moisture is held may be left out.
struct Rara50ClimateRange {
  bool TEM_within = false;  // every shifted temperature of days 1..M is far from overflow
  double TEM_min = 0.0;     // the least and greatest shifted temperature of days 1..M
  double TEM_max = 0.0;
  std::int32_t PRE_outside = 0;      // days of 1..M whose precipitation is not
  std::int32_t PRE_outside_day = 0;  // the last of them
};

// The range of a year whose shifted temperatures are TEM and precipitation PRE, days 1..M.
Rara50ClimateRange climate_range(const ARRAY366& TEM, const ARRAY366& PRE, std::int32_t M);

// The greatest temperature sum of a year up to each day (RISE[I], over days 1..I) and
// from each day on (FALL[I], over days I..M), NaN sums left out (-infinity where a span has
// none). The first day whose sum exceeds a threshold is the first day whose RISE does, and
// the last day whose sum reaches one the last whose FALL does: found by halving instead of
// a pass over the days, with the same days.
struct Rara50SumPeaks {
  ARRAY366 RISE;
  ARRAY366 FALL;
};

// The peaks of TOTAL_TEMP over days 1..M.
void sum_peaks(const ARRAY366& TOTAL_TEMP, std::int32_t M, Rara50SumPeaks& peaks);

// The parameters of one model year and the state carried in from the year before.
struct Rara50Parameters {
  INTEGER20 K;
  ARRAY30 P;                  // P[kW0] and P[kSnow0]: moisture and snow store of day 1
  REAL20 PC;                  // PC[kVcr]: Vcr
  double TOTAL_PRECIN = 0.0;  // precipitation after the previous year's season (0 at first)
  double PC1_TB = 0.0;        // the yearly growth of a year without season days; the run's Vcr
  // Optional: DL[I] * P[kSolar] for I = 1..M-1, computed once for the coefficient by the
  // caller. Without it the model scales DL itself; both give the same bits.
  const ARRAY366* DL_SCALED = nullptr;
  // Optional: temperature_sums of the year's temperatures shifted by P[kTempShift], with
  // K[kTempSumDays] days, computed once by the caller.
  const ARRAY366* TOTAL_TEMP = nullptr;
  // Optional, with TOTAL_TEMP: its sum_peaks, which the season searches then use.
  const Rara50SumPeaks* PEAKS = nullptr;
  // Optional: the year's temperatures shifted by P[kTempShift] (every place of the series),
  // formed once by the caller. A yearly evaluation without thaw then reads them from there
  // instead of shifting its own copy; both give the same bits.
  const ARRAY366* TEM_SHIFTED = nullptr;
  // Optional: climate_range of the year's temperatures shifted by P[kTempShift] and its
  // precipitation, found once by the caller. Without it the model looks at every day;
  // both give the same bits.
  const Rara50ClimateRange* RANGE = nullptr;
  // Optional, with a keyed climate: per distinct temperature (Rara50Climate::TEM_KEY) the
  // exponential of the transpiration, exp(TEM * C3) of the set's shifted temperature, or
  // NaN where not yet formed. The lanes fill it as they need it, for exponents below 200
  // only (which cannot overflow); its owner sets it to NaN when the temperature shift or C3
  // changes. The same bits as each day's own exponential.
  double* EXP_MEMO = nullptr;
  // False: the cumulative growth and the limiting factor of each day (which only the
  // daily table shows) are left out; every yearly result stays the same to the bit.
  bool all_days = true;
};

// Both in one, for a single year computed on its own. The model works on its own copies:
// nothing here changes.
struct Rara50Input : Rara50Climate, Rara50Parameters {};

struct Rara50Result {
  double GR_MIDDLE = 0.0;      // yearly model growth: sum of the season's daily rates
  std::int32_t BEG_GR1 = 0;    // first day of the season, 0 if no day qualifies
  std::int32_t END_GR1 = 0;    // last day of the season, 0 if none was found
  double PINIM = 0.0;          // soil moisture of the last day, the next year's P[kW0]
  double GROWTH_RATE = 0.0;    // cumulative growth rate at the season's end
  double TOTAL_PRECOUT = 0.0;  // post-season precipitation, the next year's TOTAL_PRECIN
  double TEMTMIN = 0.0;        // temperature sum on DAYTMIN
  double TEMTBEG = 0.0;        // temperature sum on the season's first day
  std::int32_t DAYTMIN = 0;    // first day whose mean over K[kTempSumDays] days exceeds T1
  double SNOW_LAST = 0.0;      // snow store of the last day, the next year's P[kSnow0]
};

// Refuses a root depth that is not positive: the model divides by it. Drivers call this
// before the first year; `parameter_file` names the file the value came from, unless the
// root depth slider set it (`from_slider`). Throws ArithmeticError.
void check_root_depth(const ARRAY30& P, std::string_view parameter_file = {},
                      bool from_slider = false);

// DL[I] * coefficient for I = 1..M-1 into SCALED: the solar factor of every day but the
// last, as the model uses it. SCALED[M..366] are left as they were.
void scale_solar_factor(const ARRAY366& DL, std::int32_t M, double coefficient, ARRAY366& SCALED);

// TOTAL_TEMP[I] = TEM[I-K9+1] + ... + TEM[I], each sum formed from 0 in day order, for
// I = K9..M; every other day 0, and every day with K9 <= 0.
void temperature_sums(const ARRAY366& TEM, std::int32_t M, std::int32_t K9, ARRAY366& TOTAL_TEMP);

// Computes one year into caller-provided storage. No file, no allocation.
// Throws Error when M is not 1..366 and ArithmeticError when the root depth is not
// positive or the year's arithmetic divides by zero, overflows or becomes invalid (for
// instance an absurd transpiration coefficient), so no infinity or NaN leaves it.
void compute_rara50(const Rara50Climate& climate, const Rara50Parameters& parameters,
                    Rara50Days& days, Rara50Result& result);
inline void compute_rara50(const Rara50Input& in, Rara50Days& days, Rara50Result& result) {
  compute_rara50(in, in, days, result);
}

// One parameter set of a year computed in lanes: its parameters, storage and result, and
// the error compute_rara50 throws for it. A lane that enters with a failure is left alone.
struct Rara50Lane {
  const Rara50Parameters* parameters = nullptr;
  Rara50Days* days = nullptr;
  Rara50Result* result = nullptr;
  std::exception_ptr failure;
};

// The most lanes advanced together; more are taken in groups of this size.
inline constexpr std::size_t kMaxRara50Lanes = 8;

// The same year for up to kMaxRara50Lanes parameter sets at once: every lane gets, to the
// bit, the result that compute_rara50 gives its set, or in `failure` the error it throws;
// a failing lane touches no other. Each set's year starts and ends on its own; the days
// between run through the one daily step compute_rara50 uses, with a vector of numbers
// in place of each number, one lane per set (model/lanes.h): a single set's day waits on
// its divisions (the moisture of each day depends on the day before), while the lanes of
// independent sets share each instruction. The days keep what yearly results read (a set
// with all_days is computed on its own).
void compute_rara50_lanes(const Rara50Climate& climate, std::span<Rara50Lane> lanes);

// How many sets the lanes advance together: two vectors of four.
std::size_t rara50_lane_width();

// Makes compute_rara50_lanes use the portable vectors (true) or the best this processor
// offers (false, the start): both give the same bits, which a test can so compare.
void use_portable_lanes(bool portable);

// Adds the year's soil-moisture and temperature responses into the run's daily sums:
// GRW[I] += SM_DOUBLE[I], GRT[I] += GRTEMP[I] for I = 1..M.
void accumulate_rara50_days(const Rara50Days& days, ARRAY366& GRW, ARRAY366& GRT);

}  // namespace lignara
