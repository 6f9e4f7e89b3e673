/*
 * Splits a site's processed years into the calibration period and the verification period that
 * remains. The span text is parsed into calendar years, checked against the site's first and last
 * year, then turned into 1-based positions in YEARS_ARRAY; the periods hold positions, not
 * calendar years. An empty text takes the first half instead. Both ways meet at the end, where the
 * years left over on one side become the verification, and unusable choices throw
 * CalibrationSpanError.
 */
#include "fit/periods.h"

#include <fmt/format.h>

#include <charconv>

#include "base/error.h"

namespace lignara {

namespace {

std::optional<std::int32_t> parse_year(std::string_view text) {
  std::int32_t year = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), year);
  // The whole text must be consumed, so "1950x" is refused, as is a number too large for 32 bits.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return year;
}

}  // namespace

std::optional<YearSpan> parse_year_span(const std::string& span) {
  // The search starts at the second character so that a leading minus stays with the first year:
  // "-50-20" gives -50 and 20.
  const auto dash = span.find('-', 1);
  if (dash == std::string::npos) return std::nullopt;
  const auto first = parse_year(std::string_view(span).substr(0, dash));
  const auto last = parse_year(std::string_view(span).substr(dash + 1));
  if (!first || !last) return std::nullopt;
  return YearSpan{*first, *last};
}

Periods calibration_periods(const Site& site, const std::string& span) {
  const std::int32_t N = site.NUM();
  const std::int32_t first_year = site.YEARS_ARRAY[1];
  const std::int32_t last_year = site.YEARS_ARRAY[N];
  Periods periods;
  if (span.empty()) {
    // Integer division leaves the middle year of an odd count to verification: 101 years give 1 to
    // 50 and 51 to 101.
    periods.calibration = {1, N / 2};
    if (periods.calibration.count() < kMinCalibrationYears) {
      throw CalibrationSpanError(fmt::format(
          "The first half of the processed years {} to {} holds {} years; a calibration needs at "
          "least {} (name the years with --calibrate FIRST-LAST)",
          first_year, last_year, periods.calibration.count(), kMinCalibrationYears));
    }
  } else {
    const std::optional<YearSpan> years = parse_year_span(span);
    if (!years) {
      throw CalibrationSpanError(fmt::format(
          "--calibrate \"{}\": expected FIRST-LAST, two calendar years such as {}-{}", span,
          first_year, first_year + N / 2 - 1));
    }
    const std::int32_t first = years->first;
    const std::int32_t last = years->last;
    if (first > last) {
      throw CalibrationSpanError(
          fmt::format("--calibrate \"{}\": the first year lies after the last", span));
    }
    if (first < first_year || last > last_year) {
      throw CalibrationSpanError(fmt::format(
          "--calibrate \"{}\": the years lie outside the processed years {} to {}", span,
          first_year, last_year));
    }
    // Positions of the processed years inside the span (years without climate are not
    // processed, so a span may hold fewer years than its length).
    std::int32_t a = 1;
    while (a <= N && site.YEARS_ARRAY[a] < first) ++a;
    // The range checks above keep both scans inside the array. A span lying wholly in a gap
    // between processed years ends with b = a - 1, an empty set that the minimum below refuses.
    std::int32_t b = N;
    while (b >= 1 && site.YEARS_ARRAY[b] > last) --b;
    periods.calibration = {a, b};
    if (periods.calibration.count() < kMinCalibrationYears) {
      throw CalibrationSpanError(fmt::format(
          "--calibrate \"{}\": {} processed years; a calibration needs at least {}", span,
          periods.calibration.count(), kMinCalibrationYears));
    }
    if (a > 1 && b < N) {
      throw CalibrationSpanError(fmt::format(
          "--calibrate \"{}\": the verification years must follow or precede the calibration "
          "years in one piece; begin the calibration with {} or end it with {}",
          span, first_year, last_year));
    }
  }
  const YearSet& c = periods.calibration;
  // At most one side has years left here; when neither has, verification stays empty.
  if (c.first > 1) {
    periods.verification = YearSet{1, c.first - 1};
  } else if (c.last < N) {
    periods.verification = YearSet{c.last + 1, N};
  }
  if (periods.verification && periods.verification->count() == 1) {
    throw CalibrationSpanError(fmt::format(
        "--calibrate \"{}\": leaves one verification year, {}; a verification needs at least "
        "two years (or calibrate on every year, without verification)",
        span, site.YEARS_ARRAY[periods.verification->first]));
  }
  return periods;
}

}  // namespace lignara
