#include "io/chronology_file.h"

#include <cassert>

#include <algorithm>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "base/error.h"

namespace lignara {

namespace {

struct Entry {
  std::int32_t year = 0;
  double value = 0.0;
  int line = 0;
  bool found = false;  // a line with a year; else only blanks were left
  bool missing = false;  // the value marks a missing year (is_missing_mark)
};

// One line: the year and the index, the rest of the line skipped. Blank lines at the end
// of the file give one entry of year 0 and index 0, which matches no year of a run.
Entry read_entry(TextReader& reader) {
  const TextReader::Token year_token = reader.next_token();
  Entry entry;
  entry.line = year_token.line;
  if (!year_token.found) return entry;
  entry.found = true;
  const auto year = parse_integer(year_token.text);
  if (!year) reader.fail_conversion(year_token, "a valid year");
  entry.year = *year;
  entry.value = reader.read_real();
  entry.missing = is_missing_mark(entry.value);
  if (entry.value < 0 && !entry.missing) {
    refuse_negative_index(fmt::format("{}", entry.value), entry.year, entry.line,
                          chronology_subject(std::string(), reader.source()));
  }
  reader.skip_line();
  return entry;
}

// What the user can change when the chronology does not cover the run: its years beside
// the run's, and which input to change.
std::string span_advice(std::int32_t first, std::int32_t last, std::int32_t BEGYEAR,
                        std::int32_t ENDYEAR, bool start_missing) {
  if (first > last) {
    return fmt::format(". It holds no year; the run asks for {} to {}.", BEGYEAR, ENDYEAR);
  }
  if (!start_missing && first <= ENDYEAR && last >= ENDYEAR) {
    return fmt::format(". Its line for {} stands before the line for {}: the years must follow "
                       "one another in order.",
                       ENDYEAR, BEGYEAR);
  }
  const std::string span =
      fmt::format(". It holds the years {} to {}; the run asks for {} to {}: ", first, last,
                  BEGYEAR, ENDYEAR);
  if (start_missing) {
    return span + fmt::format(
                      "type a first year from {} on in \"First year\", or name a chronology "
                      "that reaches back to {}.",
                      std::max(first, BEGYEAR), BEGYEAR);
  }
  return span + fmt::format(
                    "type a last year up to {}, or name a chronology that reaches {}.",
                    std::min(last, ENDYEAR), ENDYEAR);
}

}  // namespace

void read_chronology(TextReader& reader, std::int32_t BEGYEAR, std::int32_t ENDYEAR,
                     INTEGER100& YEAR, REAL100& GR_RESULT) {
  const int n = run_length(BEGYEAR, ENDYEAR);
  reader.refuse_control_characters("chronology", true);

  // The working list runs from the last line that holds BEGYEAR to the end of the file.
  // Of it we keep the leading entries whose years follow BEGYEAR one by one (at most n of
  // them), where that sequence first breaks, and where ENDYEAR last appears.
  INTEGER100 run_years;
  REAL100 run_values;
  Entry first_missing;  // the first run year whose value marks it missing
  bool started = false;
  int begin_line = 0;
  std::int64_t length = 0;
  std::int64_t consecutive = 0;
  std::int64_t end_position = 0;
  Entry first_break;
  std::int32_t first_held = std::numeric_limits<std::int32_t>::max();
  std::int32_t last_held = std::numeric_limits<std::int32_t>::min();
  while (!reader.at_end()) {
    const Entry entry = read_entry(reader);
    first_held = std::min(first_held, entry.year);
    last_held = std::max(last_held, entry.year);
    if (entry.year == BEGYEAR) {
      started = true;
      begin_line = entry.line;
      length = consecutive = end_position = 0;
      first_missing = Entry{};
    }
    if (!started) continue;
    ++length;
    if (consecutive == length - 1) {
      if (entry.year == BEGYEAR + consecutive) {
        ++consecutive;
        if (consecutive <= n) {
          run_years[static_cast<int>(consecutive)] = entry.year;
          run_values[static_cast<int>(consecutive)] = entry.value;
          if (entry.missing && !first_missing.found) first_missing = entry;
        }
      } else {
        first_break = entry;
      }
    }
    if (entry.year == ENDYEAR) end_position = length;
  }

  if (!started) {
    throw FileError(fmt::format(
        "The chronology file \"{}\" has no line for the year {}, the first year of the run{}",
        reader.source(), BEGYEAR, span_advice(first_held, last_held, BEGYEAR, ENDYEAR, true)));
  }
  if (end_position == 0) {
    throw FileError(fmt::format(
        "The chronology file \"{}\" has no line for the year {}, the last year of the run, "
        "after the line of the year {} (line {}){}",
        reader.source(), ENDYEAR, BEGYEAR, begin_line,
        span_advice(first_held, last_held, BEGYEAR, ENDYEAR, false)));
  }
  if (consecutive < end_position) {
    throw FileError(fmt::format(
        "The chronology file \"{}\" does not hold the years {} to {} on consecutive lines: "
        "line {} holds the year {} where the year {} was expected",
        reader.source(), BEGYEAR, ENDYEAR, first_break.line, first_break.year,
        BEGYEAR + consecutive));
  }
  assert(end_position == n);
  if (first_missing.found) {
    refuse_missing_run_year(chronology_subject(std::string(), reader.source()), first_missing.year,
                            first_missing.line, BEGYEAR, ENDYEAR);
  }
  for (int k = 1; k <= n; ++k) {
    YEAR[k] = run_years[k];
    GR_RESULT[k] = run_values[k];
  }
}

bool reads_as_two_columns(const std::string& text) {
  TextReader reader(text, std::string());
  while (!reader.at_end()) {
    const TextReader::Token year = reader.next_token();
    if (!year.found) break;
    if (!parse_integer(year.text)) return false;
    if (!reader.try_read_real()) return false;
    reader.skip_line();
  }
  return true;
}

ChronologySeries read_two_column_series(const std::string& text, const std::string& source) {
  TextReader reader(text, source);
  ChronologySeries series;
  while (!reader.at_end()) {
    const Entry entry = read_entry(reader);
    if (!entry.found) break;
    if (entry.missing) {
      series.missing.push_back({entry.year, entry.line});
      continue;
    }
    series.years.push_back(entry.year);
    series.values.push_back(entry.value);
    series.lines.push_back(entry.line);
  }
  return series;
}

}  // namespace lignara
