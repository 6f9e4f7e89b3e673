#include "io/csv_fields.h"

#include <fmt/format.h>

#include "base/error.h"

namespace lignara {

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank_char(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank_char(text.back())) text.remove_suffix(1);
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
    if (by_blanks) {
      while (i < n && padding(line[i])) ++i;
      if (i >= n) return fields;
    } else {
      if (i >= n) return fields;
      ++i;  // the separator
    }
  }
}

}  // namespace lignara
