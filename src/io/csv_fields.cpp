/*
 * Finds the separator of a delimited table, cuts its rows into fields and prepares single fields
 * for reading or writing. The separator found by line_separator steers the other steps:
 * split_csv_fields cuts at it, and with_decimal_point uses it to tell whether a comma can be a
 * decimal mark. csv_text works the other way, for comma tables only.
 */
#include "io/csv_fields.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/error.h"

namespace lignara {

namespace {

// A word (between blanks) that is a number with a decimal comma: an optional sign, digits,
// the comma and digits.
bool is_decimal_comma_number(std::string_view word) {
  if (!word.empty() && (word.front() == '-' || word.front() == '+')) word.remove_prefix(1);
  const std::size_t comma = word.find(',');
  return comma != std::string_view::npos && is_digits(word.substr(0, comma)) &&
         is_digits(word.substr(comma + 1));
}

}  // namespace

char line_separator(std::string_view line) {
  int tabs = 0;
  int semicolons = 0;
  int commas = 0;
  bool quoted = false;
  int words = 0;
  bool decimal_number = false;  // the word the character belongs to
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (!is_blank_char(c) && (i == 0 || is_blank_char(line[i - 1]))) {
      ++words;
      std::size_t end = i;
      while (end < line.size() && !is_blank_char(line[end])) ++end;
      // The first word is left out because "1948,782" may be two fields. In "1948 0,782" the
      // second word's comma is not counted, all three counts stay 0 and the line is taken as
      // separated by blanks.
      decimal_number = words > 1 && is_decimal_comma_number(line.substr(i, end - i));
    }
    // A doubled quote inside a field flips this twice, so the state after it is unchanged.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    tabs += c == '\t' ? 1 : 0;
    semicolons += c == ';' ? 1 : 0;
    commas += c == ',' && !decimal_number ? 1 : 0;
  }
  if (tabs == 0 && semicolons == 0 && commas == 0) return kBlankSeparated;
  if (tabs >= semicolons && tabs >= commas) return '\t';
  return semicolons >= commas ? ';' : ',';
}

std::string with_decimal_point(std::string_view field, char separator) {
  std::string text(field);
  const bool comma_may_be_decimal = separator == ';' || separator == '\t';
  // "0,782" becomes "0.782", while "1.234,5" and "1,234,5" stay as they are, since their commas
  // could group thousands.
  if (comma_may_be_decimal && std::count(text.begin(), text.end(), ',') == 1 &&
      text.find('.') == std::string::npos) {
    text[text.find(',')] = '.';
  }
  return text;
}

std::vector<CsvField> split_csv_fields(std::string_view line, char separator,
                                       std::string_view kind, std::string_view source,
                                       int line_number) {
  const bool by_blanks = separator == kBlankSeparated;
  // A blank that only pads: any blank but the separator itself (a tab may separate).
  const auto padding = [separator, by_blanks](char c) {
    return is_blank_char(c) && (by_blanks || c != separator);
  };
  const auto ends_field = [separator, by_blanks](char c) {
    return by_blanks ? is_blank_char(c) : c == separator;
  };
  std::vector<CsvField> fields;
  const std::size_t n = line.size();
  std::size_t i = 0;
  // A row of blanks must give no field here; with any other separator even an empty line gives one
  // empty field.
  if (by_blanks) {
    while (i < n && padding(line[i])) ++i;
    if (i == n) return fields;
  }
  while (true) {
    while (i < n && padding(line[i])) ++i;
    CsvField field;
    if (i < n && line[i] == '"') {
      const std::size_t opened = i + 1;  // the column of the quote, counted from 1
      field.quoted = true;
      ++i;
      while (true) {
        if (i >= n) {
          throw FileError(fmt::format(
              "The {} file \"{}\" has a quote in column {} of line {} that the line does not "
              "close",
              kind, source, opened, line_number));
        }
        if (line[i] == '"') {
          // Two quotes stand for one in the text, so both are consumed and the field stays open.
          if (i + 1 < n && line[i + 1] == '"') {
            field.text += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field.text += line[i++];
      }
      field.text = std::string(trim_blanks(field.text));
      while (i < n && !ends_field(line[i]) && padding(line[i])) ++i;
      // With blanks as the separator, the blank after a closing quote already ends the field, so
      // "a" b is two fields there but an error in a comma table.
      if (i < n && !ends_field(line[i])) {
        throw FileError(fmt::format(
            "The {} file \"{}\" has text after the closing quote in column {} of line {}", kind,
            source, i + 1, line_number));
      }
    } else {
      const std::size_t begin = i;
      while (i < n && !ends_field(line[i])) ++i;
      field.text = std::string(trim_blanks(line.substr(begin, i - begin)));
    }
    fields.push_back(std::move(field));
    // The whole run of blanks is one separator, and blanks at the end of the row add no field.
    if (by_blanks) {
      while (i < n && padding(line[i])) ++i;
      if (i >= n) return fields;
    } else {
      if (i >= n) return fields;
      // Stepping over the separator without testing for the end gives a closing separator its
      // empty field: "a," leaves i at 2, the next round adds an empty field and then returns.
      ++i;  // the separator
    }
  }
}

std::string csv_text(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    // Doubles each inner quote, so a"b is written as "a""b" and split_csv_fields reads it back as
    // a"b.
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace lignara
