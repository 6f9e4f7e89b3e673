#pragma once
// Daily climate of many years in one file, read into the calendar years of daily readings
// that a per-year climate file holds (climate_file.h), in that file's own units: tenths of
// a millimetre and tenths of a degree Celsius. climate_year_from_readings then makes the
// same model year of the same readings, whichever file they came from.
//
// GHCN-Daily station files (.dly) have fixed columns, one line per month and element:
//   columns 1-11 the station ID, 12-15 the year, 16-17 the month, 18-21 the element, then
//   for each day 1..31 a value in 5 columns (a whole number, right-aligned) followed by
//   three one-column flags: measurement (MFLAG), quality (QFLAG) and source (SFLAG).
// PRCP is the precipitation in tenths of a millimetre, TAVG, TMAX and TMIN temperatures in
// tenths of a degree Celsius, the per-year file's own units, so their digits are taken as
// they stand. A day's temperature is its TAVG; where the station gives no TAVG that day,
// the mean of that day's TMAX and TMIN, (TMAX + TMIN) / 2, when it gives both; otherwise
// a missing reading. -9999 and a value that failed a quality check (a QFLAG that is not
// blank) are missing readings. Every other element is left aside, and so are the fields
// after the last day of a short month. A file holds one station, its months in time
// order, each element of a month once; a month may be left out. A line may lose the
// blanks at its end (blank flags of day 31) to an editor.
//
// CSV tables start with a header row that names the columns; the case of the names does
// not matter, nor do blanks, '-' or '.' in them ("Mean temperature" is mean_temperature).
// The columns read, each by the first of its names that the header holds:
//   date           date, datetime, time, timestamp, day: the date as YYYY-MM-DD;
//                  or else the three columns year (yr, yyyy), month (mon, mo), day (dd)
//   mean temperature in °C   tavg, tmean, temp, temperature, t, tas, tg, mean_temperature,
//                            t_mean, t_avg, temp_mean, mean_temp, avg_temp,
//                            temperature_mean, temperature_2m_mean, air_temperature
//   maximum, minimum in °C   tmax, tx, tasmax, max_temperature, maximum_temperature,
//                            t_max, temp_max, max_temp, temperature_max,
//                            temperature_2m_max; and tmin, tn, tasmin, ... alike
//   precipitation in mm      prcp, precip, precipitation, pr, rain, rr, p, prec, ppt,
//                            rainfall, precipitation_sum
// Other columns are left aside; next to a date column, so are year, month and day. Two
// columns under the name to be read are refused: which one is meant is not clear. A header
// cell may end with its unit in parentheses or brackets ("temp (°C)", "prcp [mm]"); a temperature
// must then be in °C (C, degC, celsius) and a precipitation in mm (mm/day), since a value in
// another unit would be read as a wrong value rather than refused. A date column's unit
// is left aside.
// The temperature of a day is taken as in a .dly file: the mean column, else the mean of
// maximum and minimum. The separator is the comma, the semicolon or the tab that the
// header holds most often; fields may be quoted ("..." with "" for a quote). With a
// semicolon or a tab as separator a value may have a decimal comma. An empty field, NA and
// -9999 are missing readings. Every row has as many fields as the header; a row of empty
// fields is an empty line. Rows hold the days in time order, each day once, and may
// leave days out.
//
// Values in °C and mm become tenths by moving the decimal point in their text ("12.3"
// is "123", "-0.05" is "-0.5", "7" is "70") and are then converted as a per-year file's
// text is, so that the same reading gives the same number to the last bit: multiplying
// the binary value by ten would not (0.07 * 10 is 0.7000000000000001).
//
// A day of a year the file covers in part that the file does not hold (no row, a month
// without line) is an absent day (kAbsentDay, precipitation 0), as the days after the
// end of a short per-year file. A day held without a temperature has a missing
// temperature reading, and one without precipitation a missing precipitation reading.
//
// What cannot be read as days is refused, naming the file, the line and the reason:
// FileError for a date that does not exist, days out of order or repeated, a missing
// column, a row of another length than the header, a line that is not a .dly line, a
// second station; ConversionError for a value or date that is not a number.

#include <cstdint>
#include <string_view>
#include <vector>

#include "io/climate_file.h"
#include "io/text_reader.h"

namespace lignara {

enum class ClimateFormat { per_year, ghcn_daily, csv };

// The format of a climate file by its first line that is not empty (after a byte-order
// mark): the columns of a .dly line (station ID, four-digit year, two-digit month, element)
// make it GHCN-Daily; a word that is not a number (a header) makes it CSV; anything else is
// a per-year file, the first day of its year.
ClimateFormat detect_climate_format(std::string_view text);

// One calendar year of a multi-year file.
struct ClimateSeriesYear {
  std::int32_t year = 0;
  DailyReadings readings;
};

// The calendar years of a multi-year file, in increasing order: only years that hold at
// least one day of the file, so a year the file skips is not there.
struct ClimateSeries {
  std::vector<ClimateSeriesYear> years;
};

// Reads a GHCN-Daily or CSV climate file; the reader's source names it in messages. A
// per-year file is refused (FileError): it is read one year at a time, by its own reader.
// Throws FileError or ConversionError as described above, and FileError for a file that
// holds no day.
ClimateSeries read_climate_series(TextReader& reader);

}  // namespace lignara
