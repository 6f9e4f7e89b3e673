#pragma once
// The three text formats a tree-ring chronology comes in, told apart by their content
// whatever the file's extension, and the reading of a run from any of them:
//
// - two columns, a year and an index per line (chronology_file.h);
// - the Tucson decadal format of the tree-ring data bank (tucson.h);
// - CSV, a year and a value per row (chronology_csv.h).
//
// A text that the two-column reader takes without a conversion error is always read that
// way, so every file read before the other formats came keeps its results and its
// messages.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/array1.h"
#include "io/chronology_series.h"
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

// Every series of the text that the reader has left, in the order of the file: one for a
// two-column or CSV text (with an empty id), one per chronology of a Tucson text. The
// reader's source names the file in messages.
//
// Throws ConversionError for a year or a value that cannot be read and for a negative
// index; FileError for a control character inside a line (a tab separates), the refusals
// of each format (tucson.h, chronology_csv.h) and the two-column reader's own.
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

// What a reading of a chronology file found: the file's format, the ID of the chronology
// read (empty for a two-column or CSV file) and the IDs of the file's other chronologies,
// for a window that offers the choice.
struct ChronologyChoice {
  ChronologyFormat format = ChronologyFormat::two_column;
  std::string series;
  std::vector<std::string> other_series;
};

// Reads the run's years from a chronology file of any of the three formats. A two-column
// file is read as read_chronology (chronology_file.h) has always read it. From a Tucson or
// CSV file the chronology `series` is read (the first of the file when `series` is empty)
// and positions 1..n hold its years BEGYEAR..ENDYEAR; every year of the run must have a
// value.
//
// Throws as read_chronology does, FileError when the file cannot be opened, and FileError
// for an ID that the file does not hold (naming the IDs it holds), for an ID asked of a
// file without IDs, and for a year of the run that the chronology lacks or marks missing
// (9990, an empty value or NA), naming the year and the line where its value was expected
// or is marked missing; read_chronology_series lists the refusals of the formats
// themselves. The arrays are written only when the reading succeeds, and only at
// positions 1..n.
ChronologyChoice read_chronology_file(const std::filesystem::path& NAMEFILE, std::int32_t BEGYEAR,
                                      std::int32_t ENDYEAR, const std::string& series,
                                      INTEGER100& YEAR, REAL100& GR_RESULT);

// The same from an open reader, whose source names the file in messages.
ChronologyChoice read_chronology_any_format(TextReader& reader, std::int32_t BEGYEAR,
                                            std::int32_t ENDYEAR, const std::string& series,
                                            INTEGER100& YEAR, REAL100& GR_RESULT);

// The model's reading of the chronology: the run's years BEGYEAR..ENDYEAR at positions
// 1..n of YEAR and GR_RESULT, from the first chronology of a file in any of the three
// formats, as read_chronology_file reads them.
void READING(const std::filesystem::path& NAMEFILE, std::int32_t BEGYEAR, std::int32_t ENDYEAR,
             INTEGER100& YEAR, REAL100& GR_RESULT);

}  // namespace lignara
