#include "io/climate_file.h"

#include <algorithm>

#include <cassert>
#include <string>

#include <fmt/format.h>

#include "base/error.h"
#include "base/fp_check.h"
#include "base/utf8.h"
#include "io/calendar.h"
#include "io/climate_limits.h"
#include "model/parameters.h"

namespace lignara {

namespace {

// A missing reading, in the file's own units (tenths), before any scaling.
constexpr double kMissing = kMissingReading;
// Temperatures below this (°C, after scaling) are days the model cannot use.
constexpr double kUnusableBelow = kUnusableDayBelow / 10;
// An unusable stretch at the end of the year shorter than this is bridged with the last
// usable value; a longer one is left out of the year.
constexpr int kLongEndGap = 11;

// The directory separators of the platform: '/' on POSIX; on Windows the backslash, with
// the slash that the file system accepts as well.
constexpr char kSeparators[] = {static_cast<char>(std::filesystem::path::preferred_separator), '/',
                                '\0'};

std::string utf8_text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// One line of the file, the day `expected`: day, month, year, precipitation and
// temperature in tenths; numbers after these five are not read. Returns false when
// nothing but separators is left, that is when the file has ended before this day.
// A line that cannot be that day is refused: a token that is not a number (a date field
// must be a whole number), fewer than five numbers on the line (an empty line included),
// or another date, which would shift every later day of the year.
bool read_day(TextReader& reader, const CalendarDate& expected, double& prec, double& temp) {
  static constexpr std::string_view kFields[] = {"the day", "the month", "the year",
                                                 "the precipitation", "the temperature"};
  static constexpr ClimateElement kElements[] = {ClimateElement::precipitation,
                                                 ClimateElement::temperature};
  const int line = reader.line();
  CalendarDate found;
  std::int32_t* const date_fields[] = {&found.day, &found.month, &found.year};
  double* const value_fields[] = {&prec, &temp};
  for (int field = 0; field < 5; ++field) {
    const TextReader::Token token = reader.next_token();
    if (!token.found && field == 0) return false;
    if (!token.found || token.line != line) {
      const std::string what = field == 0 ? fmt::format("an empty line {}", line)
                                          : fmt::format("only {} number{} on line {}", field,
                                                        field == 1 ? "" : "s", line);
      throw FileError(
          fmt::format("The climate file \"{}\" has {}; a day needs five numbers: day, month, year, "
                      "precipitation and temperature",
                      reader.source(), what));
    }
    if (field < 3) {
      const auto value = parse_integer(token.text);
      if (!value) {
        reader.fail_conversion(token, fmt::format("a whole number for {}", kFields[field]));
      }
      *date_fields[field] = *value;
    } else {
      const auto value = parse_real(token.text);
      if (!value) {
        reader.fail_conversion(token, fmt::format("a number for {}", kFields[field]));
      }
      check_reading(kElements[field - 3], *value, {reader.source(), line, true},
                    [&] { return fmt::format("{} {}", kFields[field], token.text); });
      *value_fields[field - 3] = *value;
    }
  }
  if (found != expected) {
    throw FileError(
        fmt::format("The climate file \"{}\" has the date {} on line {} where {} is expected "
                    "(day.month.year; line 1 is 1 January, one line a day)",
                    reader.source(), date_text(found), line, date_text(expected)));
  }
  reader.skip_line();
  return true;
}

// The value that stands in for a missing temperature of day I, in tenths. Later days
// see earlier replacements. The first two days lack the two days before: day 1 takes the
// first later reading, day 2 repeats day 1.
double replacement_temperature(const ARRAY366& TEMP, std::int32_t I, std::int32_t LEAP_YEAR) {
  if (I >= 3) {
    // Beside an unusable day the mean would be a temperature of several hundred degrees
    // below zero that passes for a reading: the day is unusable too, and is bridged with
    // the other unusable days.
    if (TEMP[I - 1] < kUnusableBelow || TEMP[I - 2] < kUnusableBelow) {
      return std::min(TEMP[I - 1], TEMP[I - 2]);
    }
    return (TEMP[I - 1] + TEMP[I - 2]) * 0.5;
  }
  if (I == 2) return TEMP[1];
  for (std::int32_t d = 2; d <= LEAP_YEAR; ++d) {
    if (TEMP[d] != kMissing) return TEMP[d];
  }
  return kMissing;  // not one reading in the year: it will have no usable day
}

void replace_missing(ARRAY366& TEMP, ARRAY366& PREC, std::int32_t LEAP_YEAR) {
  for (std::int32_t I = 1; I <= LEAP_YEAR; ++I) {
    if (TEMP[I] == kMissing) TEMP[I] = replacement_temperature(TEMP, I, LEAP_YEAR);
    if (PREC[I] == kMissing) PREC[I] = 0.0;
  }
}

// Days a+1 .. b-1 on the straight line from day a to day b.
void fill_line(ARRAY366& X, std::int32_t a, std::int32_t b) {
  const double span = static_cast<double>(b - a);
  for (std::int32_t d = a + 1; d < b; ++d) {
    X[d] = X[a] + (X[b] - X[a]) * static_cast<double>(d - a) / span;
  }
}

}  // namespace

ClimatePathParts NOOF(std::string_view PATH) {
  const std::size_t separator = PATH.find_last_of(kSeparators);
  const std::size_t name_begin = separator == std::string_view::npos ? 0 : separator + 1;
  const std::string_view name = PATH.substr(name_begin);
  const std::size_t extension = start_of_last_chars(name, 4);

  ClimatePathParts parts;
  parts.PATHCLI = std::string(PATH.substr(0, name_begin));
  if (extension != std::string_view::npos) parts.FILECLI = std::string(name.substr(0, extension));
  return parts;
}

std::int32_t climate_file_year(std::string_view PATH) {
  const std::size_t year_begin = start_of_last_chars(PATH, 8);
  const std::size_t year_end = start_of_last_chars(PATH, 4);
  const std::string_view year_text = year_begin == std::string_view::npos
                                         ? std::string_view()
                                         : PATH.substr(year_begin, year_end - year_begin);
  const auto year = parse_integer(year_text);
  if (!year) {
    throw ConversionError(fmt::format(
        "The climate file name \"{}\" must give the year in the four characters before its "
        "extension (as in site1960.cli); \"{}\" is not a year",
        PATH, year_text));
  }
  return *year;
}

std::int32_t L_Y(std::string_view YEAR_STR) {
  return days_in_year(climate_file_year(YEAR_STR));
}

std::optional<UsableDays> INTPOL(ARRAY366 X, std::int32_t LEAP_YEAR) {
  const auto usable = [&X](std::int32_t d) { return !(X[d] < kUnusableBelow); };

  std::int32_t M1 = 1;
  while (M1 <= LEAP_YEAR && !usable(M1)) ++M1;
  if (M1 > LEAP_YEAR) return std::nullopt;

  std::int32_t last_usable = M1;
  for (std::int32_t d = M1 + 1; d <= LEAP_YEAR; ++d) {
    if (!usable(d)) continue;
    fill_line(X, last_usable, d);
    last_usable = d;
  }

  std::int32_t M2 = LEAP_YEAR;
  if (LEAP_YEAR - last_usable >= kLongEndGap) {
    M2 = last_usable;
  } else {
    for (std::int32_t d = last_usable + 1; d <= LEAP_YEAR; ++d) X[d] = X[last_usable];
  }
  return UsableDays{M1, M2, X};
}

ClimateYear climate_year_from_readings(DailyReadings readings, std::int32_t LEAP_YEAR,
                                       const ARRAY30& P, std::string_view source) {
  assert(LEAP_YEAR >= 1 && LEAP_YEAR <= kMaxDays);
  ARRAY366& TEMP = readings.TEMP;
  ARRAY366& PREC = readings.PREC;

  const std::string what = fmt::format("the climate values of the file \"{}\"", source);
  FpScope fp(what);

  replace_missing(TEMP, PREC, LEAP_YEAR);
  for (std::int32_t I = 1; I <= LEAP_YEAR; ++I) {
    TEMP[I] = TEMP[I] / 10;
    PREC[I] = PREC[I] / 10;
  }

  const auto span = INTPOL(TEMP, LEAP_YEAR);
  if (!span) {
    throw FileError(fmt::format(
        "The climate file \"{}\" has no usable day: every temperature is missing or below "
        "-900 °C",
        source));
  }

  // The model reads positions 1..M as the days NU+1..NU+M, so the year is moved to start
  // at its first usable day.
  ClimateYear year;
  year.M = span->M2 - span->M1 + 1;
  year.NU = span->M1 - 1;
  for (std::int32_t I = 1; I + year.NU <= LEAP_YEAR; ++I) {
    year.TEMP[I] = span->X[I + year.NU];
    year.PREC[I] = PREC[I + year.NU];
  }

  // Linear corrections of the station to the site; precipitation cannot be negative.
  for (std::int32_t I = 1; I <= year.M; ++I) {
    year.TEMP[I] = P[kTempScale] * year.TEMP[I] + P[kTempOffset];
    year.PREC[I] = P[kPrecScale] * year.PREC[I] + P[kPrecOffset];
    if (year.PREC[I] <= 0) year.PREC[I] = 0;
  }
  fp.check();
  return year;
}

DailyReadings read_daily_readings(TextReader& reader, std::int32_t LEAP_YEAR) {
  assert(LEAP_YEAR >= 1 && LEAP_YEAR <= kMaxDays);
  const std::int32_t YEAR = climate_file_year(reader.source());
  reader.refuse_control_characters("climate", true);
  DailyReadings readings;
  std::int32_t days_read = 0;
  CalendarDate expected{YEAR, 1, 1};  // line I is day I of the year
  while (days_read < LEAP_YEAR) {
    const std::int32_t I = days_read + 1;
    if (!read_day(reader, expected, readings.PREC[I], readings.TEMP[I])) break;
    days_read = I;
    expected = next_day(expected);
  }
  if (days_read == 0) {
    throw FileError(
        fmt::format("The climate file \"{}\" holds no day: it is empty", reader.source()));
  }
  // A file that stops before the end of its year does not hold the days after its last
  // line. Unless it ends inside a number: then it was cut off while being written or
  // copied, and its last number may have lost digits ("-123" read as "-1").
  if (days_read < LEAP_YEAR && reader.ends_inside_token()) {
    throw FileError(fmt::format(
        "The climate file \"{}\" ends inside a number on line {}, without a line end, after {} "
        "of the {} days of its year: it looks cut off, and its last number may have lost "
        "digits; check that the file was written and copied whole",
        reader.source(), reader.last_line(), days_read, LEAP_YEAR));
  }
  for (std::int32_t I = days_read + 1; I <= LEAP_YEAR; ++I) {
    readings.TEMP[I] = kAbsentDay;
    readings.PREC[I] = 0.0;
  }
  return readings;
}

ClimateYear read_climate_year(TextReader& reader, std::int32_t LEAP_YEAR, const ARRAY30& P) {
  return climate_year_from_readings(read_daily_readings(reader, LEAP_YEAR), LEAP_YEAR, P,
                                    reader.source());
}

ClimateYear INPCLI(const std::filesystem::path& CLIMFILE, const ARRAY30& P) {
  const std::int32_t LEAP_YEAR = L_Y(utf8_text(CLIMFILE));
  TextReader reader = TextReader::from_file(CLIMFILE);
  return read_climate_year(reader, LEAP_YEAR, P);
}

}  // namespace lignara
