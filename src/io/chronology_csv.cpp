#include "io/chronology_csv.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "base/error.h"
#include "io/char_class.h"
#include "io/csv_fields.h"

namespace lignara {

namespace {

// The table's separator, from the first line that shows one: a text without a header
// may start with rows whose only comma is a decimal one.
char csv_separator(const std::vector<SourceLine>& lines) {
  for (const SourceLine& line : lines) {
    const char separator = line_separator(line.text);
    if (separator != kBlankSeparated) return separator;
  }
  return kBlankSeparated;
}

bool is_missing_value(std::string_view text) {
  return text.empty() || text == "NA";
}

// A first line that names columns: it holds a letter and does not start with a year.
bool is_header_row(std::string_view line) {
  if (std::none_of(line.begin(), line.end(), is_letter)) return false;
  std::size_t i = 0;
  while (i < line.size() && is_blank_char(line[i])) ++i;
  std::size_t end = i;
  while (end < line.size() && !is_blank_char(line[end])) ++end;
  return !parse_integer(line.substr(i, end - i));
}

}  // namespace

bool looks_like_chronology_csv(const std::vector<SourceLine>& lines) {
  bool first = true;
  for (const SourceLine& line : lines) {
    if (is_blank_text(line.text)) continue;
    if (line_separator(line.text) != kBlankSeparated) return true;
    if (first && is_header_row(line.text)) return true;
    first = false;
  }
  return false;
}

ChronologySeries read_chronology_csv(const std::vector<SourceLine>& lines,
                                     const std::string& source) {
  const char separator = csv_separator(lines);
  // Conversion errors are worded by the token reader, as for the two-column format.
  const TextReader messages(std::string(), source);
  ChronologySeries series;
  bool first_row = true;
  std::size_t header_fields = 0;  // the columns a header row names; 0 without one
  std::int32_t previous_year = 0;
  int previous_line = 0;
  for (const SourceLine& line : lines) {
    if (is_blank_text(line.text)) continue;
    const std::vector<CsvField> fields =
        split_csv_fields(line.text, separator, "chronology", source, line.number);
    const std::string& year_text = fields.empty() ? std::string() : fields[0].text;
    const auto year = parse_integer(year_text);
    if (first_row) {
      first_row = false;
      // A first row that names the columns: no year, but names (R leaves the first one
      // empty, as the column of its row names has none).
      const bool names =
          year_text.empty() || std::any_of(fields.begin(), fields.end(), [](const CsvField& f) {
            return std::any_of(f.text.begin(), f.text.end(), is_letter);
          });
      if (!year && names) {
        header_fields = fields.size();
        continue;
      }
    }
    // A row may have one field more than its header names: R's write.table leaves the
    // header cell of its (quoted) row names out. Beyond that, or an unquoted year with a
    // whole-number index and digits after it where commas separate, the row does not read
    // as its header says: most likely a decimal comma ("1948,0,782"), which would
    // otherwise give the index 0 without a word.
    const bool decimal_comma = separator == ',' && fields.size() == header_fields + 1 &&
                               !fields[0].quoted && fields.size() >= 3 &&
                               is_digits(fields[1].text) && is_digits(fields[2].text);
    if (header_fields != 0 && (fields.size() > header_fields + 1 || decimal_comma)) {
      throw FileError(fmt::format(
          "The chronology file \"{}\" has {} fields on line {} where its header names {}{}", source,
          fields.size(), line.number, header_fields,
          separator == ',' ? "; a decimal comma needs a semicolon or a tab between the fields"
                           : ""));
    }
    if (!year) messages.fail_conversion(year_text, line.number, "a valid year");
    if (previous_line != 0 && *year <= previous_year) {
      throw FileError(fmt::format(
          "The chronology file \"{}\" does not hold its years in increasing order: line {} "
          "holds the year {} after the year {} on line {}",
          source, line.number, *year, previous_year, previous_line));
    }
    previous_year = *year;
    previous_line = line.number;
    const std::string value_text = fields.size() < 2 ? std::string() : fields[1].text;
    if (is_missing_value(value_text)) {
      series.missing.push_back({*year, line.number});
      continue;
    }
    const auto value = parse_real(with_decimal_point(value_text, separator));
    if (!value) messages.fail_conversion(value_text, line.number, "a valid number");
    if (is_missing_mark(*value)) {
      series.missing.push_back({*year, line.number});
      continue;
    }
    if (*value < 0) {
      refuse_negative_index(value_text, *year, line.number,
                            chronology_subject(std::string(), source));
    }
    series.years.push_back(*year);
    series.values.push_back(*value);
    series.lines.push_back(line.number);
  }
  return series;
}

}  // namespace lignara
