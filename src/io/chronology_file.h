#pragma once
// Tree-ring chronology files in two columns: one line per calendar year in increasing
// order, each starting with the year (a whole number) and the chronology index of that
// year (a real), separated by blanks; further columns, such as a sample count, are
// ignored. Line ends and a leading byte-order mark are read as text_reader.h describes.
//
// The same chronologies may come in the Tucson decadal format of the tree-ring data bank
// or as CSV (tucson.h, chronology_csv.h); chronology_formats.h tells the formats apart and
// reads a run from any of them.

#include <cstdint>
#include <string>

#include "base/array1.h"
#include "io/chronology_series.h"
#include "io/text_reader.h"

namespace lignara {

// Reads the chronology of the run's years BEGYEAR..ENDYEAR into YEAR[1..n] and
// GR_RESULT[1..n], n = ENDYEAR - BEGYEAR + 1, so that position k belongs to the k-th year
// of the run. The whole file is read: the run starts at the last line that holds BEGYEAR
// and ends at the last line after it that holds ENDYEAR; the lines in between must hold
// the consecutive years. A file of any length is read, only the run's years are kept.
// An empty line at the end of the file is an entry of year 0 with index 0. The reader's
// source names the file in messages.
//
// Throws Error for a run that ends before it starts;
// FileError when the file lacks BEGYEAR or ENDYEAR after it, or misses a year inside the
// run, or holds a control character inside a line (a tab separates); ConversionError (or
// FileError for a value cut off by the end of the file) for a year or an index that cannot
// be read, and for a negative index on any line. The arrays are written only when the
// reading succeeds, and only at positions 1..n.
void read_chronology(TextReader& reader, std::int32_t BEGYEAR, std::int32_t ENDYEAR,
                     INTEGER100& YEAR, REAL100& GR_RESULT);

// Whether the reader above reads every line of `text` without a conversion error (a
// whole-number year, then a real index; the rest of a line skipped).
bool reads_as_two_columns(const std::string& text);

// Every line of `text` as one series, the lines as they come; `source` names the file in
// messages. Throws as read_chronology does for a year or an index that cannot be read.
ChronologySeries read_two_column_series(const std::string& text, const std::string& source);

}  // namespace lignara
