#pragma once
// What one model year is made of: its climate, the parameter set with the state carried in
// from the year before, what a caller may have formed ahead for many sets of the year, and
// the yearly results. The computation is compute_rara50 (model/rara50.h) for one set and
// compute_rara50_lanes (model/rara50_lanes.h) for several at once.

#include <cstdint>

#include "base/array1.h"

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
};

// What one year's climate reaches, with the temperatures shifted by P[kTempShift]: found
// once for every set with that shift (climate_range, model/rara50_guards.h), it lets the
// model decide without a pass over the days whether the days whose moisture is held may
// be left out.
struct Rara50ClimateRange {
  bool TEM_within = false;  // every shifted temperature of days 1..M is far from overflow
  double TEM_min = 0.0;     // the least and greatest shifted temperature of days 1..M
  double TEM_max = 0.0;
  std::int32_t PRE_outside = 0;      // days of 1..M whose precipitation is not
  std::int32_t PRE_outside_day = 0;  // the last of them
};

// The greatest temperature sum of a year up to each day (RISE[I], over days 1..I) and
// from each day on (FALL[I], over days I..M), NaN sums left out (-infinity where a span has
// none). The first day whose sum exceeds a threshold is the first day whose RISE does, and
// the last day whose sum reaches one the last whose FALL does: found by halving instead of
// a pass over the days, with the same days (sum_peaks, model/season_search.h).
struct Rara50SumPeaks {
  ARRAY366 RISE;
  ARRAY366 FALL;
};

// The parameters of one model year and the state carried in from the year before.
struct Rara50Parameters {
  INTEGER20 K;
  ARRAY30 P;                  // P[kW0] and P[kSnow0]: moisture and snow store of day 1
  REAL20 PC;                  // PC[kVcr]: Vcr
  double TOTAL_PRECIN = 0.0;  // precipitation after the previous year's season (0 at first)
  double PC1_TB = 0.0;        // the yearly growth of a year without season days; the run's Vcr
  // False: the cumulative growth and the limiting factor of each day (which only the
  // daily table shows) are left out; every yearly result stays the same to the bit.
  bool all_days = true;
};

// What a caller formed once for a year and hands to the model for every set that shares
// the values it depends on (an evaluation keeps it from one set and one year to the next).
// Every part is optional: without it the model forms the same itself, and both give the
// same bits.
struct Rara50YearCache {
  // DL[I] * P[kSolar] for I = 1..M-1 (scale_solar_factor).
  const ARRAY366* DL_SCALED = nullptr;
  // The year's temperatures shifted by P[kTempShift] (every place of the series). A yearly
  // evaluation without thaw then reads them from here instead of shifting its own copy.
  const ARRAY366* TEM_SHIFTED = nullptr;
  // temperature_sums of those temperatures with K[kTempSumDays] days, and with them their
  // sum_peaks, which the season searches then use.
  const ARRAY366* TOTAL_TEMP = nullptr;
  const Rara50SumPeaks* PEAKS = nullptr;
  // climate_range of those temperatures and the year's precipitation. Without it the
  // model looks at every day.
  const Rara50ClimateRange* RANGE = nullptr;
  // For the lanes, both or neither: which of the site's distinct temperatures each day of
  // 1..M has (TEM_KEY), and per distinct temperature the exponential of the transpiration,
  // exp(TEM * C3) of the set's shifted temperature, or NaN where not yet formed
  // (EXP_MEMO). The lanes fill the memo as they need it, for exponents below 200 only
  // (which cannot overflow); its owner sets it to NaN when the temperature shift or C3
  // changes. The same bits as each day's own exponential.
  const Array1<std::int32_t, 366>* TEM_KEY = nullptr;
  double* EXP_MEMO = nullptr;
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

}  // namespace lignara
