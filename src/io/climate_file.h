#pragma once
// Daily climate files: one text file per calendar year, named after the site followed by
// the four-digit year and a four-character extension (site1960.cli). Line n is day n of
// that year, from 1 January: day, month, year (whole numbers), precipitation in tenths of
// a millimetre and mean temperature in tenths of a degree Celsius. Further numbers on a
// line are ignored, and so are the lines after the year's last day.
//
// -9999 in either value field marks a missing reading. A temperature below -900 °C after
// scaling marks a day that the model cannot use. A file that stops before the end of its
// year (trailing empty lines are no days) leaves the days after its last line unusable.
//
// What cannot be a day is refused rather than read as one: a token that is not a number
// (a date field holding a decimal number included), a line with fewer than five numbers
// (an empty line before the end of the file included) and a date that is not the day the
// line stands for. Any of these would otherwise shift or fill the days after it. So are a
// reading no instrument gives (climate_limits.h), a control character inside a line read
// (a tab separates, as a blank does), and a file shorter than its year whose last line
// ends inside a number without a line end: cut off, its last number may have lost digits.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/array1.h"
#include "io/calendar.h"
#include "io/climate_limits.h"
#include "io/text_reader.h"

namespace lignara {

// The pieces of a climate file path that the multi-year driver builds the names of the
// following years from.
struct ClimatePathParts {
  std::string PATHCLI;  // folder part with its trailing separator; empty if there is none
  std::string FILECLI;  // file name without its last 4 characters (the extension)
};

// Splits `PATH` at its last directory separator (the platform's own). Characters are
// counted as UTF-8 code points, so names with non-ASCII letters keep whole letters.
ClimatePathParts NOOF(std::string_view PATH);

// The length of the year (365 or 366) written by the 4 characters before the 4-character
// extension of `YEAR_STR` (a full climate file path). Gregorian rule: a year divisible by
// 4 is a leap year, except century years not divisible by 400. Throws ConversionError
// naming the file when those 4 characters are not a whole number.
std::int32_t L_Y(std::string_view YEAR_STR);


// The year written by the 4 characters before the 4-character extension of a climate file
// path (site1960.cli gives 1960). Throws ConversionError naming the file otherwise.
std::int32_t climate_file_year(std::string_view PATH);

// The usable span of a day series and the series with its gaps filled.
struct UsableDays {
  std::int32_t M1 = 0;  // first usable day
  std::int32_t M2 = 0;  // last day of the span
  ARRAY366 X;           // the series, unusable days inside M1..M2 filled
};

// Finds the span of usable days (value not below -900) among days 1..LEAP_YEAR of `X`,
// a daily temperature series in °C. Works on its own copy and returns it repaired:
// - unusable days between two usable days take the straight line between those two;
// - unusable days that run to the end of the year take the last usable value when they
//   are fewer than 11; 11 or more end the span at the last usable day and stay as read;
// - days before M1 are left as they are.
// Returns nothing when no day of the year is usable.
std::optional<UsableDays> INTPOL(ARRAY366 X, std::int32_t LEAP_YEAR);

// One year of climate as the daily model takes it.
struct ClimateYear {
  ARRAY366 TEMP;        // °C, positions 1..M are the days NU+1..NU+M
  ARRAY366 PREC;        // mm, same positions, never negative in 1..M
  std::int32_t M = 0;   // number of usable days
  std::int32_t NU = 0;  // days before the first usable day
  friend bool operator==(const ClimateYear&, const ClimateYear&) = default;
};

// One calendar year of daily readings in the per-year file's own units (tenths), before
// any gap filling: positions 1..366 are the days of the year from 1 January; a common
// year's position 366 is not read. Every climate format is brought to this, so that the
// same readings become the same model year whatever file they came from.
struct DailyReadings {
  ARRAY366 PREC;  // tenths of a millimetre; kMissingReading = missing reading
  ARRAY366 TEMP;  // tenths of a degree Celsius; kMissingReading = missing reading;
                  // kAbsentDay = a day the source does not hold
};

// The temperature of a day the source does not hold (after the last line of a per-year
// file that stops early, a day without a row in a multi-year file): below the usable
// limit, so that it is exactly an unusable day (bridged at the end of the year when the
// gap is short, ending the year otherwise). It is not a missing reading, whose stand-in
// would be made up from the days before. Such a day has precipitation 0.
inline constexpr double kAbsentDay = -10000.0;

// The climate year of one calendar year's readings, `LEAP_YEAR` (365 or 366) days long:
// missing readings filled, tenths scaled to °C and mm, unusable days bridged or cut off
// as INTPOL does, the year moved to start at its first usable day, and the station's
// corrections to the site applied (P[kTempScale], P[kTempOffset], P[kPrecScale],
// P[kPrecOffset]). `source` names the file in messages. Throws FileError when no day is
// usable, ArithmeticError when the corrections overflow.
ClimateYear climate_year_from_readings(DailyReadings readings, std::int32_t LEAP_YEAR,
                                       const ARRAY30& P, std::string_view source);

// Reads the climate year of `CLIMFILE`, its length decided by the year in its name, and
// applies the station's linear corrections to the site. Throws FileError when the file cannot
// be opened, is empty, has no usable day, a line with fewer than five numbers, a date
// that is not the line's day or a control character, or is cut off; ConversionError when
// its name holds no year, a token is not a number or a reading lies outside the limits of
// climate_limits.h; ArithmeticError when the corrections overflow.
ClimateYear INPCLI(const std::filesystem::path& CLIMFILE, const ARRAY30& P);

// The readings of a per-year climate file, `LEAP_YEAR` days, the days after its last line
// absent (kAbsentDay). Throws what read_climate_year throws for the file's text.
DailyReadings read_daily_readings(TextReader& reader, std::int32_t LEAP_YEAR);

// The same from an open reader whose source is the file's path: the year in that name
// gives the dates the lines must hold. `LEAP_YEAR` is that year's length (L_Y of the
// same name).
ClimateYear read_climate_year(TextReader& reader, std::int32_t LEAP_YEAR, const ARRAY30& P);

}  // namespace lignara
