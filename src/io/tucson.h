#pragma once
// The Tucson decadal format (.crn) of chronologies, the standard chronology format of the
// International Tree-Ring Data Bank.
//
// A data line holds a site ID of 6 to 8 characters, the year that starts the line (4
// columns, right-aligned), then up to ten fields of 7 columns: the index times 1000 (4
// columns) and the sample depth (3 columns). The first value belongs to the line's year,
// the next to the year after, up to the last year of its decade, so a chronology may start
// at any year. 9990 stands for a missing value and pads a decade beyond the last year. Any
// other line (the three header lines of the data bank, the headers some programs write or
// none, a statistics line at the end) is recognised by not having the shape of a data line
// and is passed over. A file may hold several chronologies one after the other (the
// standard, residual and arstan versions of a site, told apart by their IDs); each is one
// series, named by its ID. Characters after the tenth field (an optional record number)
// are ignored.
//
// The index 782 is 782 / 1000, the double that "0.782" reads as in the other formats.

#include <string>
#include <string_view>
#include <vector>

#include "io/chronology_series.h"

namespace lignara {

// Whether `line` has the shape of a Tucson data line: an ID of 6 to 8 columns, the year in
// the next 4, and whole fields of 7 columns.
bool is_tucson_data_line(std::string_view line);

// Every chronology of the lines, in the order of the file; `source` names the file in
// messages. Throws FileError for a line whose years another line of its chronology already
// holds, for a line that holds a value beyond the end of its decade, and for an ID that
// comes back after another chronology; ConversionError for a negative index (9990 is the
// missing value, no index).
std::vector<ChronologySeries> read_tucson(const std::vector<SourceLine>& lines,
                                          const std::string& source);

}  // namespace lignara
