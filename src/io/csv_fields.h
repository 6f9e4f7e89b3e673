#pragma once
// The fields of one row of a delimited text table (CSV and its semicolon and tab cousins),
// for every reader of such tables: chronologies and daily climate. One rule for quotes,
// blanks and separators, and one wording of what breaks them.
//
// A field may be quoted: "..." with "" for a quote inside; separators inside quotes are
// text. Blanks around a field (and just inside its quotes) are not part of it, so a
// number reads the same however it is padded. A row that ends with a separator has an
// empty last field.

#include <string>
#include <string_view>
#include <vector>

namespace lignara {

// A blank as the text readers take it: a space, a tab or another control character.
constexpr bool is_blank_char(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

// `text` without the blanks at either end.
std::string_view trim_blanks(std::string_view text);

// As a separator: fields are separated by runs of blanks, as R's write.table writes them,
// and a row of blanks has no field.
inline constexpr char kBlankSeparated = ' ';

struct CsvField {
  std::string text;  // without its quotes and the blanks around it
  bool quoted = false;
};

// Splits `line` (without its line end) at `separator`. A quote that the line does not
// close, or text after a closing quote, is a FileError naming the `kind` of file ("climate",
// "chronology"), its `source`, the column and the line.
std::vector<CsvField> split_csv_fields(std::string_view line, char separator,
                                       std::string_view kind, std::string_view source,
                                       int line_number);

}  // namespace lignara
