#pragma once
// The daily series of one model year: the private copies of the year's inputs and every
// daily quantity the growth model and its water balance produce. A caller provides the
// storage and may reuse it year after year; the model overwrites all of it.

#include <cstdint>
#include <string_view>

#include "base/array1.h"

namespace lignara {

// Which response limited growth on a day: the soil-moisture response ("prec"), the
// temperature response ("temp"), or both equally ("both").
enum class LimitFactor : std::uint8_t { prec, temp, both };

// The word the daily table writes for a limiting factor.
std::string_view limit_factor_text(LimitFactor factor);

struct Rara50Days {
  std::int32_t YEAR = 0;  // calendar year, written on every line of the daily table
  std::int32_t NU = 0;    // days of the calendar year before day 1 of the series
  std::int32_t M = 0;     // days in the series
  std::int32_t START_MONTH = 1;  // the month day 1 of the year (not of the series) lies in
  double TBEG = 0.0;      // Tbeg, the season-start temperature sum, for the daily table

  std::int32_t MM = 0;      // last day on which the whole soil is frozen (0 without thaw)
  std::int32_t BEGDEP = 0;  // first day of the growth season, 0 if none
  std::int32_t ENDDEP = 0;  // final season end, 0 if none or only a withdrawn candidate

  // The year's inputs as the model uses them: temperature shifted by P[kTempShift] (deg C),
  // precipitation with the spring release (mm), solar factor scaled by P[kSolar] on days
  // 1..M-1.
  ARRAY366 TEM, PRE, DL;

  ARRAY366 TOTAL_TEMP;       // temperature sum over the K[kTempSumDays] days ending with the day
  ARRAY366 GRTEMP;           // temperature response
  ARRAY366 SM_DOUBLE;        // soil-moisture response times the thawed-depth factor
  ARRAY366 GR_DOUBLE;        // growth rate
  ARRAY366 CUMULITIVE_RATE;  // running sum of the growth rate inside the season, else 0

  ARRAY366 DEP;       // thawed soil depth, in the unit of precipitation
  ARRAY366 SNOW;      // water stored as snow at the start of the day
  ARRAY366 MOISTURE;  // relative soil moisture at the start of the day
  ARRAY366 SMOIST;    // water in the thawed layer at the end of the day (days 1..M-1)
  ARRAY366 K6;        // precipitation entering the soil
  ARRAY366 XM;        // melt water entering the soil (days 1..M-1)
  ARRAY366 TR;        // transpiration

  Array1<LimitFactor, 366> LIMIT_FACTOR;
};

}  // namespace lignara
