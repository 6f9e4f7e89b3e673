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

#include <string>
#include <string_view>

#include "io/climate_series.h"
#include "io/text_reader.h"

namespace lignara {

// Whether `line` starts as a .dly line: a station ID, a four-digit year, a two-digit month
// and an element in their columns.
bool has_ghcn_daily_head(std::string_view line);

// Reads a .dly file whose first line that is not blank, `first_line` (line number
// `first_line_number`), has been read from `reader` already; the reader's source names the
// file in messages. Throws FileError for a line that is not a .dly line, a second station,
// a month that does not exist, months out of order, an element repeated in a month, and a
// file without a day; ConversionError for a value that is not a whole number.
ClimateSeries read_ghcn_daily(TextReader& reader, std::string first_line, int first_line_number);

}  // namespace lignara
