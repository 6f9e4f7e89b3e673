/*
 * Checks how calibration_periods divides a site's processed years into a calibration and a
 * verification period, given a FIRST-LAST span or an empty one. A small builder fills a Site with
 * years only, and the tables pair each span with the expected periods or the expected error
 * message. Periods are expressed as positions among the processed years, counted from 1, so a
 * missing calendar year shifts every later position.
 */
#include "fit/periods.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/error.h"
#include "test_util.h"

namespace lignara {
namespace {

// A site of the processed years 1961..2005 without 1983, as the demo has them.
Site demo_years() {
  Site site;
  std::int32_t k = 0;
  for (std::int32_t year = 1961; year <= 2005; ++year) {
    // The gap separates position from calendar offset: 1982 is position 22 and 1984 is 23, so 2005
    // lands on 44 rather than 45.
    if (year == 1983) continue;
    // The increment comes first because YEARS_ARRAY is read from index 1; slot 0 stays unused.
    site.YEARS_ARRAY[++k] = year;
  }
  site.years.resize(static_cast<std::size_t>(k));
  return site;
}

TEST(CalibrationPeriods, SplitsTheProcessedYears) {
  struct Case {
    std::string span;
    // Both ends are inclusive positions, not calendar years: 2001-2005 becomes 40 to 44, five
    // years.
    YearSet calibration;
    std::optional<YearSet> verification;
  };
  const Case cases[] = {
      {"", {1, 22}, YearSet{23, 44}},           // the first half by default
      {"1961-1990", {1, 29}, YearSet{30, 44}},  // 1983 is not processed
      {"1980-2005", {20, 44}, YearSet{1, 19}},  // verification before calibration
      {"1961-2005", {1, 44}, std::nullopt},     // every year: no verification
      {"2001-2005", {40, 44}, YearSet{1, 39}},  // the shortest calibration
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.span);
    const Periods p = calibration_periods(demo_years(), c.span);
    EXPECT_EQ(p.calibration.first, c.calibration.first);
    EXPECT_EQ(p.calibration.last, c.calibration.last);
    // Stops the test on a mismatch, so the verification read below is never taken from an empty
    // optional.
    ASSERT_EQ(p.verification.has_value(), c.verification.has_value());
    if (c.verification) {
      EXPECT_EQ(p.verification->first, c.verification->first);
      EXPECT_EQ(p.verification->last, c.verification->last);
    }
  }
}

TEST(CalibrationPeriods, RefusesSpansWithTheirMessage) {
  struct Case {
    std::string span;
    std::string message;
  };
  // Some spans break two rules, which fixes the order of the checks: 1981-1985 also leaves years
  // on both sides, yet the message about too few years is expected. 1970-1990 takes positions 10
  // to 29 and leaves 1 to 9 and 30 to 44, two separate pieces.
  const Case cases[] = {
      {"1961", "--calibrate \"1961\": expected FIRST-LAST, two calendar years such as 1961-1982"},
      {"1961-19x0",
       "--calibrate \"1961-19x0\": expected FIRST-LAST, two calendar years such as 1961-1982"},
      {"1961 - 1980",
       "--calibrate \"1961 - 1980\": expected FIRST-LAST, two calendar years such as 1961-1982"},
      {"1990-1970", "--calibrate \"1990-1970\": the first year lies after the last"},
      {"1950-1980",
       "--calibrate \"1950-1980\": the years lie outside the processed years 1961 to 2005"},
      {"1990-2010",
       "--calibrate \"1990-2010\": the years lie outside the processed years 1961 to 2005"},
      {"1961-1964", "--calibrate \"1961-1964\": 4 processed years; a calibration needs at least 5"},
      // 1981..1985 without 1983 are four processed years.
      {"1981-1985", "--calibrate \"1981-1985\": 4 processed years; a calibration needs at least 5"},
      {"1970-1990",
       "--calibrate \"1970-1990\": the verification years must follow or precede the calibration "
       "years in one piece; begin the calibration with 1961 or end it with 2005"},
      {"1961-2004",
       "--calibrate \"1961-2004\": leaves one verification year, 2005; a verification needs at "
       "least two years (or calibrate on every year, without verification)"},
      {"1962-2005",
       "--calibrate \"1962-2005\": leaves one verification year, 1961; a verification needs at "
       "least two years (or calibrate on every year, without verification)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.span);
    test::expect_error<ConversionError>([&] { calibration_periods(demo_years(), c.span); },
                                        c.message);
  }
}

TEST(CalibrationPeriods, DefaultNeedsTenYears) {
  Site site;
  // Nine years halve to 4, rounded down, one short of the minimum of 5; a tenth year would give 5.
  for (std::int32_t k = 1; k <= 9; ++k) site.YEARS_ARRAY[k] = 1990 + k;
  site.years.resize(9);
  test::expect_error<ConversionError>(
      [&] { calibration_periods(site, ""); },
      "The first half of the processed years 1991 to 1999 holds 4 years; a calibration needs at "
      "least 5 (name the years with --calibrate FIRST-LAST)");
}

}  // namespace
}  // namespace lignara
