#include "io/climate_formats.h"

#include <string>
#include <utility>

#include <fmt/format.h>

#include "base/error.h"
#include "base/utf8.h"
#include "io/char_class.h"
#include "io/climate_csv.h"
#include "io/ghcn_daily.h"

namespace lignara {

namespace {

// The first line of `text` (after a byte-order mark) that holds more than blanks.
std::string_view first_line(std::string_view text) {
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    if (!is_blank_text(line)) return line;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return {};
}

}  // namespace

ClimateFormat detect_climate_format(std::string_view text) {
  const std::string_view line = first_line(text);
  if (has_ghcn_daily_head(line) || looks_like_damaged_ghcn_daily_line(line)) {
    return ClimateFormat::ghcn_daily;
  }
  if (is_climate_csv_header(line)) return ClimateFormat::csv;
  return ClimateFormat::per_year;
}

ClimateSeries read_climate_series(TextReader& reader) {
  // Until the format is known, the tab is let pass as the separator of a table; a .dly
  // file's reader then refuses it.
  reader.refuse_control_characters("climate", true);
  int line = 0;
  std::string first;
  while (!reader.at_end()) {
    line = reader.line();
    first = reader.read_line();
    if (!is_blank_text(first)) break;
    first.clear();
  }
  if (first.empty()) {
    throw FileError(
        fmt::format("The climate file \"{}\" holds no day: it is empty", reader.source()));
  }
  switch (detect_climate_format(first)) {
    case ClimateFormat::ghcn_daily:
      return read_ghcn_daily(reader, std::move(first), line);
    case ClimateFormat::csv:
      return read_climate_csv(reader, std::move(first), line);
    case ClimateFormat::per_year:
      break;
  }
  throw FileError(fmt::format(
      "The climate file \"{}\" is a file of one year (a day on each line: day, month, year, "
      "precipitation and temperature), neither a GHCN-Daily file nor a CSV table with a "
      "header",
      reader.source()));
}

}  // namespace lignara
