// Fuzz target of the multi-year climate files (GHCN-Daily .dly and CSV): read_climate_series
// on the input, then every year it gives through climate_year_from_readings.
//
// What the reader guarantees and is checked here:
// - a per-year file is never read as a series (the caller reads it year by year);
// - the years increase and every reading is a finite number (a NaN would pass every
//   comparison of the gap filling and reach the model) within the limits of
//   climate_limits.h, which every format shares;
// - every line was read, so the file holds no control character but the line ends and,
//   outside a .dly file, the tab;
// - a common year's day 366, which no calendar holds, is left an absent day;
// - the seam between reading and conversion is exact: a year whose days the file holds
//   from 1 January up to some day, written out as a per-year file of those days, gives the
//   same model year through read_climate_year as the series' readings do.
//
// P is that of a site without corrections (P[26] = 1, P[28] = 1, offsets 0).

#include <cstddef>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "fuzz_support.h"
#include "io/climate_file.h"
#include "io/climate_formats.h"
#include "io/climate_limits.h"
#include "io/text_reader.h"

namespace {

using namespace lignara;
using lignara::fuzz::holds_refused_control;
using lignara::fuzz::read_or_refuse;
using lignara::fuzz::require;
using lignara::fuzz::require_finite;

bool is_leap(std::int32_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool absent(const DailyReadings& r, std::int32_t I) {
  return r.TEMP[I] == kAbsentDay && r.PREC[I] == 0;
}

void check_model_year(const ClimateYear& year, std::int32_t LEAP_YEAR) {
  require(year.M >= 1 && year.NU >= 0 && year.NU + year.M <= LEAP_YEAR,
          "a climate year outside its calendar year");
  for (std::int32_t I = 1; I <= kMaxDays; ++I) {
    require_finite(year.TEMP[I], "TEMP");
    require_finite(year.PREC[I], "PREC");
  }
}

// The held days 1..n of a year as a per-year file, when the year holds exactly those days
// (absent days after them only); empty otherwise. A value is written in the shortest text
// that reads back as the same number.
std::string as_per_year_file(std::int32_t YEAR, const DailyReadings& r, std::int32_t LEAP_YEAR) {
  std::int32_t held = 0;
  while (held < LEAP_YEAR && !absent(r, held + 1)) ++held;
  for (std::int32_t I = held + 1; I <= LEAP_YEAR; ++I) {
    if (!absent(r, I)) return {};
  }
  if (held == 0) return {};
  static constexpr std::int32_t kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::string text;
  std::int32_t day = 1;
  std::int32_t month = 1;
  for (std::int32_t I = 1; I <= held; ++I) {
    text += fmt::format("{} {} {} {} {}\n", day, month, YEAR, r.PREC[I], r.TEMP[I]);
    const std::int32_t length = month == 2 && LEAP_YEAR == 366 ? 29 : kMonthDays[month - 1];
    if (++day > length) {
      day = 1;
      ++month;
    }
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ClimateFormat format = detect_climate_format(text);

  TextReader reader(text, "fuzz.dly");
  ClimateSeries series;
  const bool read = read_or_refuse([&] { series = read_climate_series(reader); });
  if (format == ClimateFormat::per_year) require(!read, "a per-year file was read as a series");
  if (!read) return 0;

  require(!series.years.empty(), "a series without a year was returned");
  require(!holds_refused_control(text, format != ClimateFormat::ghcn_daily),
          "a climate file with a control character was read");
  ARRAY30 P;
  P[26] = 1;
  P[28] = 1;
  for (std::size_t k = 0; k < series.years.size(); ++k) {
    const ClimateSeriesYear& y = series.years[k];
    require(y.year >= 0 && y.year <= 9999, "a year outside 0..9999");
    if (k > 0) require(y.year > series.years[k - 1].year, "the years do not increase");
    const std::int32_t LEAP_YEAR = is_leap(y.year) ? 366 : 365;
    for (std::int32_t I = 1; I <= kMaxDays; ++I) {
      require_finite(y.readings.TEMP[I], "a temperature reading");
      require_finite(y.readings.PREC[I], "a precipitation reading");
      require(is_plausible_reading(ClimateElement::temperature, y.readings.TEMP[I]),
              "a temperature reading outside the limits");
      require(is_plausible_reading(ClimateElement::precipitation, y.readings.PREC[I]),
              "a precipitation reading outside the limits");
      if (I > LEAP_YEAR) require(absent(y.readings, I), "day 366 of a common year holds readings");
    }

    ClimateYear from_series;
    const bool converted = read_or_refuse(
        [&] { from_series = climate_year_from_readings(y.readings, LEAP_YEAR, P, "fuzz"); });
    if (converted) check_model_year(from_series, LEAP_YEAR);

    const std::string per_year = as_per_year_file(y.year, y.readings, LEAP_YEAR);
    if (per_year.empty()) continue;
    TextReader file(per_year, fmt::format("fuzz{:04}.cli", y.year));
    ClimateYear from_file;
    const bool read_file =
        read_or_refuse([&] { from_file = read_climate_year(file, LEAP_YEAR, P); });
    require(read_file == converted, "a year reads from a per-year file but not from the series");
    if (converted) require(from_file == from_series, "a year differs from its per-year file");
  }
  return 0;
}
