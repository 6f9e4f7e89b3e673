#pragma once
// Daily climate of many years as a CSV table.
//
// A table starts with a header row that names the columns; the case of the names does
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
// cell may end with its unit in parentheses or brackets ("temp (°C)", "prcp [mm]"); a
// temperature must then be in °C (C, degC, celsius) and a precipitation in mm (mm/day),
// since a value in another unit would be read as a wrong value rather than refused. A
// date column's unit is left aside.
//
// The temperature of a day is taken as in a .dly file: the mean column, else the mean of
// maximum and minimum. The separator is the one the header shows (csv_fields.h: the
// comma, the semicolon or the tab it holds most often); a header without any is one
// column. Fields may be quoted ("..." with "" for a quote). With a semicolon or a tab as
// separator a value may have a decimal comma. An empty field, NA and -9999 are missing
// readings; a reading outside the limits of climate_limits.h (in tenths, as below) is
// refused, and so is a control character other than the tab inside a line. Every row has
// as many fields as the header; a row of empty fields is an empty line.
//
// Values in °C and mm become tenths by moving the decimal point in their text ("12.3"
// is "123", "-0.05" is "-0.5", "7" is "70") and are then converted as a per-year file's
// text is, so that the same reading gives the same number to the last bit: multiplying
// the binary value by ten would not (0.07 * 10 is 0.7000000000000001).

#include <string>
#include <string_view>

#include "io/climate_series.h"
#include "io/text_reader.h"

namespace lignara {

// Whether `line` holds a word that is not a number, as a header row does. Bytes beyond
// ASCII count as letters, so a header in another alphabet is still a header.
bool is_climate_csv_header(std::string_view line);

// Reads a CSV table whose header row, `header` (line number `header_line`), has been read
// from `reader` already; the reader's source names the file in messages. Throws FileError
// for a date that does not exist, days out of order or repeated, a missing column or one
// named twice, a unit that is not °C or mm, a row of another length than the header, a
// quote that breaks a row, and a table without a day; ConversionError for a value or a
// date that is not a number.
ClimateSeries read_climate_csv(TextReader& reader, std::string header, int header_line);

}  // namespace lignara
