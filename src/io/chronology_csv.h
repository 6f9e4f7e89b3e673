#pragma once
// Chronologies as CSV: a year and a value per row, further columns ignored, separated by
// commas, semicolons or tabs (csv_fields.h tells which), with an optional header row. A
// field may be quoted ("..." with "" for a quote inside), so that R's write.csv of a
// chronology reads as it is written: an empty first header cell and the years as quoted
// row names. With semicolons or tabs a value may have a decimal comma (R's write.csv2);
// with commas it cannot. An empty value or NA marks a missing year. A text with a header
// row but none of these separators has its columns separated by blanks, as R's
// write.table writes them.
//
// Values are parsed as the two-column reader parses them (text_reader.h), so the same
// digits give the same double in every format.

#include <string>
#include <vector>

#include "io/chronology_series.h"

namespace lignara {

// Whether a text that is neither two-column nor Tucson shows itself as CSV: a line holds
// a separator (csv_fields.h), or its first line with text is a header (it contains a
// letter and does not start with a whole number).
bool looks_like_chronology_csv(const std::vector<SourceLine>& lines);

// The one series of the lines, with an empty ID; `source` names the file in messages.
// Throws ConversionError for a year or a value that cannot be read and for a negative
// value; FileError for a field whose quote is not closed or is followed by other text, for
// a row with more fields than its header names (a decimal comma where commas separate),
// and for years that do not increase.
ChronologySeries read_chronology_csv(const std::vector<SourceLine>& lines,
                                     const std::string& source);

}  // namespace lignara
