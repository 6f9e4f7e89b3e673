#pragma once
// The three text formats a tree-ring chronology comes in, told apart by their content
// whatever the file's extension:
//
// - Two columns: lines of a year and an index separated by blanks, further columns
//   ignored (chronology_file.h describes the reading of a run from them). A text that
//   reader takes without a conversion error is always read that way, so every file read
//   before the other formats came keeps its results and its messages.
//
// - Tucson decadal format (.crn), the standard chronology format of the International
//   Tree-Ring Data Bank. A data line holds a site ID of 6 to 8 characters, the year that
//   starts the line (4 columns, right-aligned), then up to ten fields of 7 columns: the
//   index times 1000 (4 columns) and the sample depth (3 columns). The first value belongs
//   to the line's year, the next to the year after, up to the last year of its decade, so
//   a chronology may start at any year. 9990 stands for a missing value and pads a decade
//   beyond the last year. Any other line (the three header lines of the data bank, the
//   headers some programs write or none, a statistics line at the end) is recognised by
//   not having the shape of a data line and is passed over. A file may hold several
//   chronologies one after the other (the standard, residual and arstan versions of a
//   site, told apart by their IDs); each is one series, named by its ID. Characters after
//   the tenth field (an optional record number) are ignored.
//
// - CSV: a year and a value per row, further columns ignored, separated by commas,
//   semicolons or tabs, with an optional header row. A field may be quoted ("..." with ""
//   for a quote inside), so that R's write.csv of a chronology reads as it is written: an
//   empty first header cell and the years as quoted row names. With semicolons or tabs a
//   value may have a decimal comma (R's write.csv2); with commas it cannot. An empty value
//   or NA marks a missing year. A text with a header row but none of these separators
//   has its columns separated by blanks, as R's write.table writes them.
//
// Indices are parsed as the two-column reader parses them (text_reader.h), so the same
// digits give the same double in every format: the Tucson integer 782 is 782 / 1000, the
// double that "0.782" reads as.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/array1.h"
#include "io/text_reader.h"

namespace lignara {

enum class ChronologyFormat { two_column, tucson, csv };

// The format of a chronology text. Never throws: a text that is none of the formats is a
// two-column text, and the two-column reader says what is wrong with it.
//
// A text is two-column when the two-column reader reads every line of it (a whole-number
// year, then a real index; the rest of a line skipped). Otherwise it is Tucson when one
// of its lines has the shape of a Tucson data line, and CSV when a line holds a
// semicolon, a tab or a comma outside a number, or when its first line with text is a
// header (it contains a letter and does not start with a whole number). A comma inside a
// number ("1948 0,782") does not make a text CSV: a decimal comma between blanks is
// refused as the two-column reader refuses it.
ChronologyFormat detect_chronology_format(std::string_view text);

// A year the file marks as missing (9990 in a Tucson file, an empty value or NA in a CSV
// file), and the line that marks it.
struct MissingYear {
  std::int32_t year = 0;
  int line = 0;
  friend bool operator==(const MissingYear&, const MissingYear&) = default;
};

// One chronology of a file. Tucson and CSV series hold their years in increasing order,
// each once; a year without a value is absent from `years`, and listed in `missing` when
// the file marks it. A two-column series holds the lines of the file as they come.
struct ChronologySeries {
  std::string id;                   // the site ID of a Tucson chronology, empty otherwise
  std::vector<std::int32_t> years;  // missing years absent
  std::vector<double> values;       // the index of each year
  std::vector<int> lines;           // the line that holds each year's value
  std::vector<MissingYear> missing;
};

// Every series of the text that the reader has left, in the order of the file: one for a
// two-column or CSV text (with an empty id), one per chronology of a Tucson text. The
// reader's source names the file in messages.
//
// Throws ConversionError for a year or a value that cannot be read; FileError for a CSV
// field whose quote is not closed or is followed by other text, for years that do not
// increase, for a Tucson line whose years another line of its chronology already holds,
// for a Tucson line that holds a value beyond the end of its decade, for a Tucson ID that
// comes back after another chronology, and for the two-column reader's own refusals.
std::vector<ChronologySeries> read_chronology_series(TextReader& reader);

// The IDs of the chronologies of a Tucson file, in the order of the file; empty for a
// file of another format. Throws as read_chronology_series does, and FileError when the
// file cannot be read.
std::vector<std::string> chronology_series_ids(const std::filesystem::path& path);

// The text the reader has left, consumed from it, with its format.
struct ChronologyText {
  ChronologyFormat format = ChronologyFormat::two_column;
  // The same text with every line end written as LF. The token reader reads it exactly
  // as it reads the original (the same tokens on the same lines, the same end of file),
  // so the two-column reader can be handed a new reader over it.
  std::string text;
};
ChronologyText take_chronology_text(TextReader& reader);

// The series of a text taken from a reader whose source is `source`.
std::vector<ChronologySeries> read_chronology_series(const ChronologyText& text,
                                                     const std::string& source);

// Copies the run's years BEGYEAR..ENDYEAR (n = ENDYEAR - BEGYEAR + 1 of them, n >= 1)
// from a Tucson or CSV series into YEAR[1..n] and GR_RESULT[1..n]. Every year of the run
// must have a value: a year the series lacks or marks missing is a FileError naming
// `source`, the year and the line where its value was expected or marked missing. The
// arrays are written only when every year is there.
void take_run_years(const ChronologySeries& series, const std::string& source, std::int32_t BEGYEAR,
                    std::int32_t ENDYEAR, INTEGER100& YEAR, REAL100& GR_RESULT);

}  // namespace lignara
