/*
 * Holds the steps the chronology readers share: splitting a reader into numbered lines, counting
 * the run's years, recognising marks of missing values, wording refusals, and copying a run out of
 * a sorted series. The refusals are kept here so that the same fault reads the same in each
 * format. The copying first walks the whole run to prove that its years stand one after another,
 * and writes to the arrays only after that.
 */
#include "io/chronology_series.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "base/error.h"

namespace lignara {

SourceLines take_lines(TextReader& reader) {
  SourceLines taken;
  while (!reader.at_end()) {
    SourceLine line;
    // The number must be taken before read_line, which moves the reader on to the next line.
    line.number = reader.line();
    line.text = reader.read_line();
    taken.last_line_ended = reader.line() > line.number;
    taken.lines.push_back(std::move(line));
  }
  return taken;
}

std::string chronology_subject(const std::string& id, const std::string& source) {
  return id.empty() ? fmt::format("The chronology file \"{}\"", source)
                    : fmt::format("The chronology {} of the file \"{}\"", id, source);
}

void refuse_negative_index(std::string_view shown, std::int32_t year, int line,
                           std::string_view subject) {
  throw ConversionError(
      fmt::format("{} has the negative index {} for the year {} on line {}: an index of ring "
                  "widths is never below 0; check the value and the column it stands in",
                  subject, shown, year, line));
}

int run_length(std::int32_t BEGYEAR, std::int32_t ENDYEAR) {
  // Computed in 64 bits, as the difference of two 32-bit years can overflow. 1950 to 1999 gives
  // 50; 1950 to 1949 gives 0 and is refused below.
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

bool is_missing_mark(double value) {
  // Exact comparison is right here: both marks are whole numbers that a double holds exactly, and
  // a value such as 9990.5 is not a mark.
  return value == 9990.0 || value == -9999.0;
}

void refuse_missing_run_year(std::string_view subject, std::int64_t year, int line,
                             std::int32_t BEGYEAR, std::int32_t ENDYEAR) {
  throw FileError(fmt::format(
      "{} marks the year {} as missing on line {}, and the run from {} to {} needs a value for "
      "every year",
      subject, year, line, BEGYEAR, ENDYEAR));
}

void take_run_years(const ChronologySeries& series, const std::string& source, std::int32_t BEGYEAR,
                    std::int32_t ENDYEAR, INTEGER100& YEAR, REAL100& GR_RESULT) {
  const std::string subject = chronology_subject(series.id, source);
  const auto& years = series.years;
  // The binary search relies on increasing years, which Tucson and CSV series have. A two-column
  // series keeps the file's order and must not be passed in.
  const std::size_t first = static_cast<std::size_t>(
      std::lower_bound(years.begin(), years.end(), BEGYEAR) - years.begin());
  // Every year of the run is looked for before anything is written; the search ends at the
  // first year without a value, so a run far longer than the file costs nothing.
  std::size_t at = first;
  // The 64-bit counter lets the loop end even when ENDYEAR is the largest 32-bit year. `at` moves
  // in step with `year`: for years 1900, 1901, 1903 and a run from 1901 to 1903, position 1
  // matches 1901, then position 2 holds 1903 where 1902 is due, and the search stops.
  for (std::int64_t year = BEGYEAR; year <= ENDYEAR; ++year, ++at) {
    if (at < years.size() && years[at] == year) continue;
    // Marks are looked up before the other explanations, since a marked year is absent from
    // `years` and would otherwise be reported as a gap.
    const auto marked = std::find_if(series.missing.begin(), series.missing.end(),
                                     [&](const MissingYear& m) { return m.year == year; });
    if (marked != series.missing.end()) {
      refuse_missing_run_year(subject, year, marked->line, BEGYEAR, ENDYEAR);
    }
    if (years.empty()) {
      throw FileError(
          fmt::format("{} holds no values, so none for the year {}, the first year "
                      "of the run",
                      subject, year));
    }
    // Can hold only for BEGYEAR itself: once one year has matched, later ones lie above the front.
    // That is why the message may speak of the run's first year.
    if (year < years.front()) {
      throw FileError(fmt::format(
          "{} has no value for the year {}, the first year of the run: its first year is {} "
          "(line {})",
          subject, year, years.front(), series.lines.front()));
    }
    if (year > years.back()) {
      throw FileError(fmt::format(
          "{} has no value for the year {} of the run from {} to {}: its last year is {} "
          "(line {})",
          subject, year, BEGYEAR, ENDYEAR, years.back(), series.lines.back()));
    }
    // The year lies between the first and the last held but is not there, so `at` points to the
    // next later year and is a valid index.
    throw FileError(fmt::format(
        "{} does not hold the year {} of the run from {} to {}: line {} holds the year {} "
        "where the year {} was expected",
        subject, year, BEGYEAR, ENDYEAR, series.lines[at], years[at], year));
  }
  const std::int64_t n = std::int64_t{ENDYEAR} - BEGYEAR + 1;
  for (std::int64_t k = 1; k <= n; ++k) {
    const int position = static_cast<int>(k);
    YEAR[position] = static_cast<std::int32_t>(BEGYEAR + (k - 1));
    // The walk above proved the years consecutive from `first` on, so the offset k - 1 finds the
    // value of the k-th year without another comparison.
    GR_RESULT[position] = series.values[first + static_cast<std::size_t>(k - 1)];
  }
}

}  // namespace lignara
