#include "io/chronology_file.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/error.h"

namespace lignara {

namespace {

struct Entry {
  std::int32_t year = 0;
  double value = 0.0;
  int line = 0;
};

// One line: the year and the index, the rest of the line skipped. Blank lines at the end
// of the file give one entry of year 0 and index 0, which matches no year of a run.
Entry read_entry(TextReader& reader) {
  const TextReader::Token year_token = reader.next_token();
  Entry entry;
  entry.line = year_token.line;
  if (!year_token.found) return entry;
  const auto year = parse_integer(year_token.text);
  if (!year) reader.fail_conversion(year_token, "a valid year");
  entry.year = *year;
  entry.value = reader.read_real();
  reader.skip_line();
  return entry;
}

// Number of years of the run, refused when the per-year arrays cannot hold it.
int run_length(std::int32_t BEGYEAR, std::int32_t ENDYEAR) {
  const std::int64_t n = std::int64_t{ENDYEAR} - BEGYEAR + 1;
  if (n < 1) {
    throw Error(fmt::format("The last year of the run ({}) comes before its first year ({})",
                            ENDYEAR, BEGYEAR));
  }
  if (n > std::numeric_limits<int>::max()) {
    throw Error(fmt::format("The run from {} to {} spans {} years, more than can be counted",
                            BEGYEAR, ENDYEAR, n));
  }
  return static_cast<int>(n);
}

}  // namespace

void read_chronology(TextReader& reader, std::int32_t BEGYEAR, std::int32_t ENDYEAR,
                     INTEGER100& YEAR, REAL100& GR_RESULT) {
  const int n = run_length(BEGYEAR, ENDYEAR);

  // The working list runs from the last line that holds BEGYEAR to the end of the file.
  // Of it we keep the leading entries whose years follow BEGYEAR one by one (at most n of
  // them), where that sequence first breaks, and where ENDYEAR last appears.
  INTEGER100 run_years;
  REAL100 run_values;
  bool started = false;
  int begin_line = 0;
  std::int64_t length = 0;
  std::int64_t consecutive = 0;
  std::int64_t end_position = 0;
  Entry first_break;
  while (!reader.at_end()) {
    const Entry entry = read_entry(reader);
    if (entry.year == BEGYEAR) {
      started = true;
      begin_line = entry.line;
      length = consecutive = end_position = 0;
    }
    if (!started) continue;
    ++length;
    if (consecutive == length - 1) {
      if (entry.year == BEGYEAR + consecutive) {
        ++consecutive;
        if (consecutive <= n) {
          run_years[static_cast<int>(consecutive)] = entry.year;
          run_values[static_cast<int>(consecutive)] = entry.value;
        }
      } else {
        first_break = entry;
      }
    }
    if (entry.year == ENDYEAR) end_position = length;
  }

  if (!started) {
    throw FileError(fmt::format(
        "The chronology file \"{}\" has no line for the year {}, the first year of the run",
        reader.source(), BEGYEAR));
  }
  if (end_position == 0) {
    throw FileError(fmt::format(
        "The chronology file \"{}\" has no line for the year {}, the last year of the run, "
        "after the line of the year {} (line {})",
        reader.source(), ENDYEAR, BEGYEAR, begin_line));
  }
  if (consecutive < end_position) {
    throw FileError(fmt::format(
        "The chronology file \"{}\" does not hold the years {} to {} on consecutive lines: "
        "line {} holds the year {} where the year {} was expected",
        reader.source(), BEGYEAR, ENDYEAR, first_break.line, first_break.year,
        BEGYEAR + consecutive));
  }
  assert(end_position == n);
  for (int k = 1; k <= n; ++k) {
    YEAR[k] = run_years[k];
    GR_RESULT[k] = run_values[k];
  }
}

void READING(const std::filesystem::path& NAMEFILE, std::int32_t BEGYEAR, std::int32_t ENDYEAR,
             INTEGER100& YEAR, REAL100& GR_RESULT) {
  read_chronology_file(NAMEFILE, BEGYEAR, ENDYEAR, std::string(), YEAR, GR_RESULT);
}

ChronologyChoice read_chronology_any_format(TextReader& reader, std::int32_t BEGYEAR,
                                            std::int32_t ENDYEAR, const std::string& series,
                                            INTEGER100& YEAR, REAL100& GR_RESULT) {
  // A run that cannot be is refused before the file is read, whatever its format, as the
  // two-column reader refuses it.
  run_length(BEGYEAR, ENDYEAR);
  ChronologyText text = take_chronology_text(reader);
  ChronologyChoice choice;
  choice.format = text.format;
  if (text.format != ChronologyFormat::tucson && !series.empty()) {
    throw FileError(fmt::format(
        "The chronology file \"{}\" holds one chronology without an ID, not the chronology {}",
        reader.source(), series));
  }
  if (text.format == ChronologyFormat::two_column) {
    TextReader again(std::move(text.text), reader.source());
    read_chronology(again, BEGYEAR, ENDYEAR, YEAR, GR_RESULT);
    return choice;
  }

  const std::vector<ChronologySeries> all = read_chronology_series(text, reader.source());
  if (all.empty()) {
    throw FileError(fmt::format("The chronology file \"{}\" holds no chronology", reader.source()));
  }
  const auto chosen = series.empty()
                          ? all.begin()
                          : std::find_if(all.begin(), all.end(),
                                         [&](const ChronologySeries& s) { return s.id == series; });
  if (chosen == all.end()) {
    std::vector<std::string> ids;
    for (const ChronologySeries& s : all) ids.push_back(s.id);
    throw FileError(fmt::format(
        "The chronology file \"{}\" holds no chronology with the ID {}; its chronologies are {}",
        reader.source(), series, fmt::join(ids, ", ")));
  }
  take_run_years(*chosen, reader.source(), BEGYEAR, ENDYEAR, YEAR, GR_RESULT);
  choice.series = chosen->id;
  for (const ChronologySeries& s : all) {
    if (&s != &*chosen) choice.other_series.push_back(s.id);
  }
  return choice;
}

ChronologyChoice read_chronology_file(const std::filesystem::path& NAMEFILE, std::int32_t BEGYEAR,
                                      std::int32_t ENDYEAR, const std::string& series,
                                      INTEGER100& YEAR, REAL100& GR_RESULT) {
  TextReader reader = TextReader::from_file(NAMEFILE);
  return read_chronology_any_format(reader, BEGYEAR, ENDYEAR, series, YEAR, GR_RESULT);
}

}  // namespace lignara
