#pragma once
// GHCN-Daily station files (.dly): the daily climate of one station over many years.
//
// Fixed columns, one line per month and element: columns 1-11 the station ID, 12-15 the
// year, 16-17 the month, 18-21 the element, then for each day 1..31 a value in 5 columns
// (a whole number, right-aligned) followed by three one-column flags: measurement (MFLAG),
// quality (QFLAG) and source (SFLAG). PRCP is the precipitation in tenths of a
// millimetre, TAVG, TMAX and TMIN temperatures in tenths of a degree Celsius, the per-year
// file's own units, so their digits are taken as they stand. A day's temperature is its
// TAVG; where the station gives no TAVG that day, the mean of that day's TMAX and TMIN,
// (TMAX + TMIN) / 2, when it gives both; otherwise a missing reading. -9999 and a value
// that failed a quality check (a QFLAG that is not blank) are missing readings. Every
// other element is left aside, and so are the fields after the last day of a short month.
// A file holds one station, its months in time order, each element of a month once; a
// month may be left out. A line may lose the blanks at its end (blank flags of day 31) to
// an editor.
//
// Missing lines: a month that has a line of PRCP, TAVG, TMAX or TMIN but not of all of
// them has missing readings of the rest, exactly as -9999 in a per-year file (no
// precipitation line is no dry month, no temperature line no 0 °C). A month without any
// of these lines is a month the file does not hold: its days are absent days.
//
// A reading outside the limits of climate_limits.h is refused (a flagged one, which is a
// missing reading anyway, is not looked at), and so is a control character in a line; the
// tab too, since it would shift the columns.

#include <string>
#include <string_view>

#include "io/climate_series.h"
#include "io/text_reader.h"

namespace lignara {

// Whether `line` starts as a .dly line: a station ID, a four-digit year, a two-digit month
// and an element in their columns.
bool has_ghcn_daily_head(std::string_view line);

// Whether `line`, without such a head, still starts as a .dly line whose columns after
// the station ID were damaged (a year with a letter, a field lost or shifted): its first
// 11 characters are a station ID (two capital letters of the country, then capitals and
// digits, at least one digit) and it holds no comma, semicolon or tab. A CSV header has
// those separators between its columns, and a per-year file's first line starts with a
// number, so neither is taken for one.
bool looks_like_damaged_ghcn_daily_line(std::string_view line);

// Reads a .dly file whose first line that is not blank, `first_line` (line number
// `first_line_number`), has been read from `reader` already; the reader's source names the
// file in messages. Throws FileError for a line that is not a .dly line, a second station,
// a month that does not exist, months out of order, an element repeated in a month, a
// control character (the tab included) and a file without a day; ConversionError for a
// value that is not a whole number or lies outside the limits of climate_limits.h.
ClimateSeries read_ghcn_daily(TextReader& reader, std::string first_line, int first_line_number);

}  // namespace lignara
