// Fuzz target of the chronology formats: telling them apart (detect_chronology_format),
// the table of every series (read_chronology_series) and the run read from a chosen series
// (read_chronology_any_format).
//
// The first four bytes choose the run and the series, the rest is the file:
//   byte 0  first year: an offset (-128..127) from the first year of the file's first
//           series, so most runs start near years that are there; or, by byte 2, an
//           offset from the ends of the 32-bit range, where year arithmetic could overflow
//   byte 1  last year: the first year plus -128..127, so runs end before they start or
//           reach past the file's years
//   byte 2  which of the three kinds of first year
//   byte 3  the series: 0 the first (no ID given), k the k-th ID of the file, or an ID
//           the file does not hold when it has fewer
//
// Detection never throws. The table holds each Tucson or CSV year once, in increasing
// order, with a finite value that is not negative and the line it came from; a year
// marked missing has no value. A text whose table reads holds no control character but
// the line ends and the tab. A run that reads holds exactly the run's years with the
// values the table gives them and writes nothing past them; one that fails leaves both
// arrays as they were.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "io/chronology_formats.h"
#include "io/text_reader.h"

namespace {

using namespace lignara;
using lignara::fuzz::holds_refused_control;
using lignara::fuzz::read_or_refuse;
using lignara::fuzz::require;
using lignara::fuzz::require_finite;

constexpr std::size_t kHeader = 4;

std::int32_t clamp_year(std::int64_t year) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      year, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The first year the text names: of its first series when it reads, else its first token.
std::int32_t first_year_named(const std::vector<ChronologySeries>* all, const std::string& text) {
  if (all != nullptr && !all->empty() && !all->front().years.empty()) {
    return all->front().years.front();
  }
  TextReader reader(text, "fuzz.crn");
  const TextReader::Token token = reader.next_token();
  return token.found ? parse_integer(token.text).value_or(0) : 0;
}

void check_table(const std::vector<ChronologySeries>& all, ChronologyFormat format, int last_line) {
  if (format != ChronologyFormat::tucson) {
    require(all.size() == 1 && all.front().id.empty(),
            "a two-column or CSV text gave other than one series without an ID");
  }
  for (std::size_t s = 0; s < all.size(); ++s) {
    const ChronologySeries& series = all[s];
    require(
        series.years.size() == series.values.size() && series.years.size() == series.lines.size(),
        "a series whose years, values and lines differ in number");
    if (format == ChronologyFormat::tucson) {
      require(!series.id.empty(), "a Tucson series without an ID");
      for (std::size_t t = 0; t < s; ++t) {
        require(all[t].id != series.id, "two Tucson series under one ID");
      }
    }
    for (std::size_t i = 0; i < series.years.size(); ++i) {
      require_finite(series.values[i], "a chronology value");
      require(series.values[i] >= 0, "a negative chronology value");
      require(series.lines[i] >= 1 && series.lines[i] <= last_line,
              "a value on a line the text does not have");
      if (format != ChronologyFormat::two_column && i > 0) {
        require(series.years[i] > series.years[i - 1], "series years that do not increase");
        require(series.lines[i] >= series.lines[i - 1], "series lines that go back");
      }
    }
    for (const MissingYear& missing : series.missing) {
      require(missing.line >= 1 && missing.line <= last_line,
              "a missing year on a line the text does not have");
      require(!std::binary_search(series.years.begin(), series.years.end(), missing.year),
              "a year both missing and with a value");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t header[kHeader] = {0, 0, 0, 0};
  const std::size_t taken = std::min(size, kHeader);
  std::copy(data, data + taken, header);
  const std::string text(reinterpret_cast<const char*>(data + taken), size - taken);

  const ChronologyFormat format = detect_chronology_format(text);

  std::vector<ChronologySeries> all;
  TextReader table_reader(text, "fuzz.crn");
  const int last_line = table_reader.last_line();
  const bool table_read = read_or_refuse([&] { all = read_chronology_series(table_reader); });
  if (table_read) {
    check_table(all, format, last_line);
    require(!holds_refused_control(text, true), "a chronology with a control character was read");
  }

  // The run and the series asked for.
  const auto offset = static_cast<std::int8_t>(header[0]);
  const auto length = static_cast<std::int8_t>(header[1]);
  std::int64_t begin = 0;
  switch (header[2] % 4) {
    case 2:
      begin = std::int64_t{std::numeric_limits<std::int32_t>::max()} - header[0];
      break;
    case 3:
      begin = std::int64_t{std::numeric_limits<std::int32_t>::min()} + header[0];
      break;
    default:
      begin = std::int64_t{first_year_named(table_read ? &all : nullptr, text)} + offset;
      break;
  }
  const std::int32_t BEGYEAR = clamp_year(begin);
  const std::int32_t ENDYEAR = clamp_year(std::int64_t{BEGYEAR} + length);
  std::string series;
  if (header[3] != 0) {
    const std::size_t k = header[3];
    series = table_read && k <= all.size() ? all[k - 1].id : std::string("NO SUCH ID");
  }

  INTEGER100 YEAR;
  REAL100 GR_RESULT;
  // Marked places beyond the run must stay as they are; a run that reads is no longer
  // than the 256 years a header can ask for.
  constexpr int kMarked = 300;
  for (int k = 1; k <= kMarked; ++k) {
    YEAR[k] = -99 - k;
    GR_RESULT[k] = -99.5 - k;
  }
  const INTEGER100 YEAR_before = YEAR;
  const REAL100 GR_RESULT_before = GR_RESULT;

  ChronologyChoice choice;
  TextReader reader(text, "fuzz.crn");
  if (!read_or_refuse([&] {
        choice = read_chronology_any_format(reader, BEGYEAR, ENDYEAR, series, YEAR, GR_RESULT);
      })) {
    require(YEAR == YEAR_before && GR_RESULT == GR_RESULT_before,
            "a chronology that fails to read changed the arrays");
    return 0;
  }

  require(choice.format == format, "the reading and the detection disagree on the format");
  const std::int64_t n = std::int64_t{ENDYEAR} - BEGYEAR + 1;
  require(n >= 1 && n < kMarked, "a run of a length the header cannot ask for was read");
  // Outside the two-column format the run comes from the table: the same series, the same
  // doubles.
  const ChronologySeries* chosen = nullptr;
  if (format != ChronologyFormat::two_column) {
    require(table_read, "a run was read from a text whose table was refused");
    for (const ChronologySeries& s : all) {
      if (s.id == choice.series && chosen == nullptr) chosen = &s;
    }
    require(chosen != nullptr, "the chosen series is not in the table");
    require(series.empty() ? chosen == &all.front() : choice.series == series,
            "a series other than the one asked for was read");
    require(choice.other_series.size() + 1 == all.size(), "the other series are not all listed");
  }
  for (int k = 1; k <= kMarked; ++k) {
    if (k <= n) {
      require(YEAR[k] == BEGYEAR + (k - 1), "a chronology position holds the wrong year");
      require_finite(GR_RESULT[k], "GR_RESULT");
      if (chosen != nullptr) {
        const auto at = std::lower_bound(chosen->years.begin(), chosen->years.end(), YEAR[k]);
        require(at != chosen->years.end() && *at == YEAR[k],
                "a run year that the series does not hold");
        const auto i = static_cast<std::size_t>(at - chosen->years.begin());
        require(GR_RESULT[k] == chosen->values[i], "a run value other than the series'");
      }
    } else {
      require(YEAR[k] == YEAR_before[k] && GR_RESULT[k] == GR_RESULT_before[k],
              "a chronology reading wrote past the run's years");
    }
  }
  return 0;
}
