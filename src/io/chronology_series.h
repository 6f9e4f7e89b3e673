#pragma once
// A chronology as the Tucson and CSV readers give it: the years of one series with their
// index values, the years the file marks missing and the lines that hold them; and the
// run's years taken from it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/array1.h"
#include "io/text_reader.h"

namespace lignara {

// A year the file marks as missing (9990 in a Tucson file; an empty value, NA, 9990 or
// -9999 in a CSV file; 9990 or -9999 in a two-column file), and the line that marks it.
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

// A line of a chronology text, numbered as the token reader numbers it.
struct SourceLine {
  int number = 0;
  std::string text;  // without its line end
};

// The lines a reader has left, and whether the last one ends with a line end.
struct SourceLines {
  std::vector<SourceLine> lines;
  bool last_line_ended = true;
};
SourceLines take_lines(TextReader& reader);

// How messages name a series: "The chronology file \"…\"" for a series without an ID,
// "The chronology ID of the file \"…\"" otherwise.
std::string chronology_subject(const std::string& id, const std::string& source);

// Throws the ConversionError of a negative index of `year` on `line`, which the file
// writes as `shown`; `subject` as chronology_subject gives it. An index of ring widths
// is a ratio of widths, never below 0: a negative one is a wrong column or a damaged value.
[[noreturn]] void refuse_negative_index(std::string_view shown, std::int32_t year, int line,
                                        std::string_view subject);

// Whether an index value is one of the marks of a missing value that chronology files
// carry from the formats they were converted from: 9990 (Tucson) and -9999 (climate
// files). No index of ring widths is near either.
bool is_missing_mark(double value);

// Throws the FileError of a run year `year` that `subject` marks as missing on `line`.
[[noreturn]] void refuse_missing_run_year(std::string_view subject, std::int64_t year, int line,
                                          std::int32_t BEGYEAR, std::int32_t ENDYEAR);

// The number of years of the run BEGYEAR..ENDYEAR. Throws Error for a run that ends before
// it starts or that the per-year arrays cannot count.
int run_length(std::int32_t BEGYEAR, std::int32_t ENDYEAR);

// Copies the run's years BEGYEAR..ENDYEAR (n = ENDYEAR - BEGYEAR + 1 of them, n >= 1)
// from a Tucson or CSV series into YEAR[1..n] and GR_RESULT[1..n]. Every year of the run
// must have a value: a year the series lacks or marks missing is a FileError naming
// `source`, the year and the line where its value was expected or marked missing. The
// arrays are written only when every year is there.
void take_run_years(const ChronologySeries& series, const std::string& source, std::int32_t BEGYEAR,
                    std::int32_t ENDYEAR, INTEGER100& YEAR, REAL100& GR_RESULT);

}  // namespace lignara
