#pragma once
// Climate files told apart by their content: a per-year file (climate_file.h), or one file
// of many years, GHCN-Daily (ghcn_daily.h) or CSV (climate_csv.h), read into calendar
// years of daily readings (climate_series.h).
//
// What cannot be read as days is refused, naming the file, the line and the reason:
// FileError for a date that does not exist, days out of order or repeated, a missing
// column, a row of another length than the header, a line that is not a .dly line, a
// second station, a control character inside a line (a tab only in a .dly file, whose
// columns it would shift); ConversionError for a value or date that is not a number and
// a reading outside the limits of climate_limits.h.

#include <string_view>

#include "io/climate_series.h"
#include "io/text_reader.h"

namespace lignara {

enum class ClimateFormat { per_year, ghcn_daily, csv };

// The format of a climate file by its first line that is not empty (after a byte-order
// mark): the columns of a .dly line (station ID, four-digit year, two-digit month, element)
// make it GHCN-Daily, and so does a line that starts with a station ID but is damaged
// after it (ghcn_daily.h), so that its reader names what is wrong with the line; a word
// that is not a number (a header) makes it CSV; anything else is a per-year file, the first
// day of its year.
ClimateFormat detect_climate_format(std::string_view text);

// Reads a GHCN-Daily or CSV climate file; the reader's source names it in messages. A
// per-year file is refused (FileError): it is read one year at a time, by its own reader.
// Throws FileError or ConversionError as the formats describe, and FileError for a file
// that holds no day.
ClimateSeries read_climate_series(TextReader& reader);

}  // namespace lignara
