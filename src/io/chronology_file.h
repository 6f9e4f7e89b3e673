#pragma once
// Tree-ring chronology files: one line per calendar year in increasing order, each
// starting with the year (a whole number) and the chronology index of that year (a
// real); further columns, such as a sample count, are ignored. Line ends and a leading
// byte-order mark are read as text_reader.h describes.
//
// The same files may come in the Tucson decadal format of the tree-ring data bank or as
// CSV; chronology_formats.h describes both and how a file's content tells its format.
// READING and read_chronology_file read any of the three.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/array1.h"
#include "io/chronology_formats.h"
#include "io/text_reader.h"

namespace lignara {

// Reads the chronology of the run's years BEGYEAR..ENDYEAR into YEAR[1..n] and
// GR_RESULT[1..n], n = ENDYEAR - BEGYEAR + 1, so that position k belongs to the k-th year
// of the run. The whole file is read: the run starts at the last line that holds BEGYEAR
// and ends at the last line after it that holds ENDYEAR; the lines in between must hold
// the consecutive years. A file of any length is read, only the run's years are kept.
// An empty line at the end of the file is an entry of year 0 with index 0.
//
// Throws Error for a run that ends before it starts;
// FileError when the file cannot be opened, lacks BEGYEAR or ENDYEAR after it, or misses
// a year inside the run; ConversionError (or FileError for a value cut off by the end of
// the file) for a year or an index that cannot be read. The arrays are written only when
// the reading succeeds, and only at positions 1..n.
//
// A Tucson or CSV file gives the run's years of its first chronology, as
// read_chronology_file reads them.
void READING(const std::filesystem::path& NAMEFILE, std::int32_t BEGYEAR, std::int32_t ENDYEAR,
             INTEGER100& YEAR, REAL100& GR_RESULT);

// The same from an open reader; the reader's source names the file in messages.
void read_chronology(TextReader& reader, std::int32_t BEGYEAR, std::int32_t ENDYEAR,
                     INTEGER100& YEAR, REAL100& GR_RESULT);

// What a reading of a chronology file found: the file's format, the ID of the chronology
// read (empty for a two-column or CSV file) and the IDs of the file's other chronologies,
// for a window that offers the choice.
struct ChronologyChoice {
  ChronologyFormat format = ChronologyFormat::two_column;
  std::string series;
  std::vector<std::string> other_series;
};

// Reads the run's years from a chronology file of any of the three formats. A two-column
// file is read as READING has always read it. From a Tucson or CSV file the chronology
// `series` is read (the first of the file when `series` is empty) and positions 1..n hold
// its years BEGYEAR..ENDYEAR; every year of the run must have a value.
//
// Throws as READING does, and FileError for an ID that the file does not hold (naming the
// IDs it holds), for an ID asked of a file without IDs, and for a year of the run that
// the chronology lacks or marks missing (9990, an empty value or NA), naming the year and
// the line where its value was expected or is marked missing; read_chronology_series
// (chronology_formats.h) lists the refusals of the formats themselves. The arrays are
// written only when the reading succeeds, and only at positions 1..n.
ChronologyChoice read_chronology_file(const std::filesystem::path& NAMEFILE, std::int32_t BEGYEAR,
                                      std::int32_t ENDYEAR, const std::string& series,
                                      INTEGER100& YEAR, REAL100& GR_RESULT);

// The same from an open reader, whose source names the file in messages.
ChronologyChoice read_chronology_any_format(TextReader& reader, std::int32_t BEGYEAR,
                                            std::int32_t ENDYEAR, const std::string& series,
                                            INTEGER100& YEAR, REAL100& GR_RESULT);

}  // namespace lignara
