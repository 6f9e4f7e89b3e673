#pragma once
// Delimited text tables (CSV and its semicolon and tab cousins), for every reader of
// such tables: chronologies and daily climate. One rule for the separator a table uses,
// one for quotes, blanks and separators within a row, one for a decimal comma, and one
// wording of what breaks them.
//
// A field may be quoted: "..." with "" for a quote inside; separators inside quotes are
// text. Blanks around a field (and just inside its quotes) are not part of it, so a
// number reads the same however it is padded. A row that ends with a separator has an
// empty last field.

#include <string>
#include <string_view>
#include <vector>

#include "io/char_class.h"

namespace lignara {

// As a separator: fields are separated by runs of blanks, as R's write.table writes them,
// and a row of blanks has no field.
inline constexpr char kBlankSeparated = ' ';

// The separator that `line` shows its table uses: of the tab, the semicolon and the comma,
// the one the line holds most often outside quoted fields, and on a tie the tab, then the
// semicolon. A comma inside a number with a decimal comma after the line's first word
// ("1948 0,782", as a table written in a comma locale has it) separates nothing and is
// not counted. kBlankSeparated when the line holds none of the three.
//
// Counting rather than taking the first kind seen keeps a stray character from deciding:
// a comma table whose header ends with a tab, or a semicolon table whose header names
// hold commas ("Temperatur, Mittel;Niederschlag, Summe"), keep their separator.
char line_separator(std::string_view line);

// The text of a number field with its decimal comma written as a point, so that the
// readers' number rules apply to it. A decimal comma is read only in a table separated by
// semicolons or tabs (R's write.csv2, spreadsheets in comma locales), where a comma
// separates nothing, and only as the field's one decimal mark. In a comma table the comma
// separates; between blanks it is refused, as the two-column reader refuses it. Any other
// field is returned as it stands.
std::string with_decimal_point(std::string_view field, char separator);

struct CsvField {
  std::string text;  // without its quotes and the blanks around it
  bool quoted = false;
};

// Text as a comma-separated field: quoted, with "" for a quote inside, when it holds a
// comma, a quote or a line end; as it stands otherwise.
std::string csv_text(const std::string& text);

// Splits `line` (without its line end) at `separator`. A quote that the line does not
// close, or text after a closing quote, is a FileError naming the `kind` of file ("climate",
// "chronology"), its `source`, the column and the line.
std::vector<CsvField> split_csv_fields(std::string_view line, char separator,
                                       std::string_view kind, std::string_view source,
                                       int line_number);

}  // namespace lignara
