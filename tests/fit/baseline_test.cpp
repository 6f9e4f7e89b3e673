#include "fit/baseline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <ostream>
#include <vector>

#include "base/error.h"
#include "io/calendar.h"
#include "test_util.h"

namespace lignara {

// Failures name the season and the predictor, not bytes (found by gtest through ADL).
void PrintTo(const ClimateSeason& s, std::ostream* os) {
  *os << (s.variable == ClimateVariable::temperature ? "temperature" : "precipitation")
      << " from month " << s.first_month << " for " << s.months;
}
void PrintTo(const Baseline& b, std::ostream* os) { *os << "baseline \"" << b.predictor << "\""; }

namespace {

// A site in memory: whole calendar years from `first_year`, daily temperature and
// precipitation from the two functions of (year, month, day), and a chronology.
using DailyValue = std::function<double(int year, int month, int day)>;

Site climate_site(int first_year, const std::vector<double>& chronology,
                  const DailyValue& temperature, const DailyValue& precipitation) {
  Site site;
  for (int i = 0; i < static_cast<int>(chronology.size()); ++i) {
    const int year = first_year + i;
    SiteYear& y = site.years.emplace_back();
    y.climate.YEAR = year;
    y.climate.NU = 0;
    y.climate.M = days_in_year(year);
    int d = 1;
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= days_in_month(year, month); ++day, ++d) {
        y.climate.TEM[d] = temperature(year, month, day);
        y.climate.PRE[d] = precipitation(year, month, day);
      }
    }
    site.GR_INI[i + 1] = chronology[static_cast<std::size_t>(i)];
    site.YEARS_ARRAY[i + 1] = year;
  }
  return site;
}

TEST(SeasonText, NamesMonthsAndTheirYears) {
  using enum ClimateVariable;
  struct Case {
    ClimateSeason season;
    std::int32_t start;
    const char* text;
  };
  const Case cases[] = {
      {{temperature, 18, 2}, 1, "mean temperature June-July"},
      {{temperature, 17, 1}, 1, "mean temperature May"},
      {{precipitation, 9, 3}, 1, "precipitation sum previous September-November"},
      {{precipitation, 10, 4}, 1, "precipitation sum previous October - current January"},
      {{temperature, 1, 1}, 1, "mean temperature previous January"},
      {{precipitation, 19, 6}, 1, "precipitation sum July-December"},
      // A growth year from July: month 1 is July of the year before, month 24 June of the
      // year after.
      {{temperature, 1, 1}, 7, "mean temperature previous July"},
      {{temperature, 13, 1}, 7, "mean temperature July"},
      {{precipitation, 5, 4}, 7, "precipitation sum previous November - current February"},
      {{temperature, 16, 6}, 7, "mean temperature current October - next March"},
      {{temperature, 19, 6}, 7, "mean temperature next January-June"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(season_text(c.season, c.start), c.text);
  }
  test::expect_error<Error>(
      [] {
        season_text({ClimateVariable::temperature, 20, 6});
      },
      "A season of 6 months from month 20 does not lie within the 24 months of the window");
  test::expect_error<Error>(
      [] {
        season_text({ClimateVariable::temperature, 1, 7});
      },
      testing::HasSubstr("A season of 7 months"));
  test::expect_error<Error>(
      [] {
        season_text({ClimateVariable::temperature, 1, 1}, 13);
      },
      "The growth year cannot start in month 13: months are 1 to 12");
}

TEST(SeasonValues, WholeMonthsOfTheRightYears) {
  // The temperature is the month's number, the precipitation 1 mm a day. 1991's series
  // runs from 10 January to 26 December: its January and December are not whole.
  Site site = climate_site(
      1990, {1.0, 1.1, 1.2}, [](int, int month, int) { return static_cast<double>(month); },
      [](int, int, int) { return 1.0; });
  Rara50Climate& cut = site.years[1].climate;
  cut.NU = 9;
  cut.M = 360 - 9;
  for (int I = 1; I <= cut.M; ++I) {
    cut.TEM[I] = cut.TEM[I + 9];
    cut.PRE[I] = cut.PRE[I + 9];
  }
  using enum ClimateVariable;
  using Values = std::vector<std::optional<double>>;
  struct Case {
    const char* name;
    ClimateSeason season;
    std::int32_t start;
    Values values;
  };
  const Case cases[] = {
      {"current January", {temperature, 13, 1}, 1, {1.0, std::nullopt, 1.0}},
      // 1989 is not a year of the site; December 1991 is cut.
      {"previous December", {precipitation, 12, 1}, 1, {std::nullopt, 31.0, std::nullopt}},
      // (2 * 28 + 3 * 31) / 59 days, and (2 * 29 + 3 * 31) / 60 in the leap year 1992.
      {"February-March", {temperature, 14, 2}, 1, {149.0 / 59, 149.0 / 59, 151.0 / 60}},
      // 1990 lacks 1989, 1991 its own January, 1992 the December of 1991.
      {"previous November - current February",
       {precipitation, 11, 4},
       1,
       {std::nullopt, std::nullopt, std::nullopt}},
      {"previous October-November", {precipitation, 10, 2}, 1, {std::nullopt, 61.0, 61.0}},
      // From July: month 7 is January of the ring's year, month 19 January of the next.
      {"January, growth year from July", {precipitation, 7, 1}, 7, {31.0, std::nullopt, 31.0}},
      {"next January", {temperature, 19, 1}, 7, {std::nullopt, 1.0, std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(season_values(site, c.season, c.start), c.values);
  }
}

// Seven years 1961-1967, calibrated on 1961-1965. The temperature is the same every day,
// and only 1 June has precipitation: 10 20 30 40 50 | 20 60 mm. Every precipitation
// season that holds the current June has the same value, so the tie goes to the one that
// starts earliest, January-June; seasons with the previous June lack 1960 and have 4 of
// the 5 calibration years. The chronology 1.0 1.2 1.1 1.4 1.3 | 1.0 1.5, by hand:
//   calibration: x deviations -20 -10 0 10 20, y deviations -0.2 0 -0.1 0.2 0.1:
//   Sxy = 8, Sxx = 1000, Syy = 0.1, r = 0.8; the line y = 0.96 + 0.008 x gives
//   1.04 1.12 1.20 1.28 1.36, SSE 0.036; verification 1.12 and 1.44 against 1.0 and 1.5,
//   SSE 0.018.
TEST(ClimateBaseline, HandWorkedSmallSite) {
  const std::vector<double> june{10, 20, 30, 40, 50, 20, 60};
  const Site site = climate_site(
      1961, {1.0, 1.2, 1.1, 1.4, 1.3, 1.0, 1.5}, [](int, int, int) { return 5.0; },
      [&](int year, int month, int day) {
        return month == 6 && day == 1 ? june[static_cast<std::size_t>(year - 1961)] : 0.0;
      });
  const std::optional<Baseline> b = climate_baseline(site, {{1, 5}, YearSet{6, 7}});
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->season, (ClimateSeason{ClimateVariable::precipitation, 13, 6}));
  EXPECT_EQ(b->predictor, "precipitation sum January-June");
  EXPECT_NEAR(b->calibration_r, 0.8, 1e-14);
  EXPECT_NEAR(b->line.slope, 0.008, 1e-15);
  EXPECT_NEAR(b->line.intercept, 0.96, 1e-14);
  EXPECT_EQ(b->years, (std::vector<std::int32_t>{1961, 1962, 1963, 1964, 1965, 1966, 1967}));
  EXPECT_EQ(b->values, june);

  const PeriodStatistics& c = b->calibration;
  EXPECT_EQ(c.n_years, 5);
  EXPECT_NEAR(c.comparison.C_COEF, 0.8, 1e-14);
  // The estimate never falls; the chronology falls in two of the four changes: 2 of 5
  // years agree as the run counts them, G = 2/4.
  EXPECT_NEAR(c.comparison.SYNCH, 40.0, 1e-12);
  EXPECT_EQ(c.glk, 0.5);
  EXPECT_NEAR(c.comparison.RMSE, std::sqrt(0.036 / 5), 1e-15);
  EXPECT_NEAR(c.rmse_estimate, std::sqrt(0.036 / 5), 1e-15);
  // Lag-1 autocorrelations 0.4 and 0: five years, 3 df.
  EXPECT_NEAR(c.n_effective, 5.0, 1e-12);
  const double t = 0.8 * std::sqrt(3.0 / 0.36);
  EXPECT_NEAR(*c.p,
              1.0 - 2.0 / std::numbers::pi *
                        (t / (std::sqrt(3.0) * (1 + t * t / 3)) + std::atan(t / std::sqrt(3.0))),
              1e-12);

  ASSERT_TRUE(b->verification.has_value());
  const PeriodStatistics& v = *b->verification;
  EXPECT_EQ(v.first_year, 1966);
  EXPECT_EQ(v.n_years, 2);
  EXPECT_NEAR(*v.RE, 1.0 - 0.018 / 0.13, 1e-13);
  EXPECT_NEAR(*v.CE, 0.856, 1e-13);
  EXPECT_EQ(v.sign_hits, 2);
  EXPECT_EQ(v.sign_n, 2);
  EXPECT_EQ(v.sign_p, 0.25);

  EXPECT_EQ(b->all.n_years, 7);
  EXPECT_NEAR(b->all.rmse_estimate, std::sqrt(0.054 / 7), 1e-15);
}

// A reproducible uniform number in [0, 1) of the test's own, the same on every machine.
class Uniform {
 public:
  explicit Uniform(std::uint64_t seed) : state_(seed) {}
  double operator()() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) * 0x1.0p-53;
  }

 private:
  std::uint64_t state_;
};

// Thirty years 1971-2000 of weather: each month of each year has its own anomaly of
// temperature and its own wetness, the days scatter about them.
struct Weather {
  static constexpr int kFirst = 1971;
  static constexpr int kYears = 30;
  std::vector<std::vector<double>> anomaly;  // [year][month]
  std::vector<std::vector<double>> wetness;

  Weather() {
    Uniform u(20240601);
    for (int y = 0; y < kYears; ++y) {
      anomaly.emplace_back();
      wetness.emplace_back();
      for (int m = 0; m < 12; ++m) {
        anomaly.back().push_back(6.0 * (u() - 0.5));
        wetness.back().push_back(4.0 * u());
      }
    }
  }
  double temperature(int year, int month, int day) const {
    const double season = 8.0 - 12.0 * std::cos(2 * std::numbers::pi * (month - 0.5) / 12);
    return season + anomaly[static_cast<std::size_t>(year - kFirst)][month - 1] +
           0.3 * std::sin(day * 1.7 + year);
  }
  double precipitation(int year, int month, int day) const {
    const double w = wetness[static_cast<std::size_t>(year - kFirst)][month - 1];
    return (day * 7 + year) % 3 == 0 ? 0.0 : w * (1.0 + 0.5 * std::sin(day * 0.9 + month));
  }
  // The season's value computed here, day by day, for the chronologies.
  double mean_temperature(int year, int first_month, int last_month) const {
    double sum = 0.0;
    int days = 0;
    for (int m = first_month; m <= last_month; ++m) {
      for (int d = 1; d <= days_in_month(year, m); ++d, ++days) sum += temperature(year, m, d);
    }
    return sum / days;
  }
  double precipitation_sum(int year, int first_month, int last_month) const {
    double sum = 0.0;
    for (int m = first_month; m <= last_month; ++m) {
      for (int d = 1; d <= days_in_month(year, m); ++d) sum += precipitation(year, m, d);
    }
    return sum;
  }
};

Site weather_site(const Weather& w, const std::vector<double>& chronology) {
  return climate_site(
      Weather::kFirst, chronology,
      [&](int year, int month, int day) { return w.temperature(year, month, day); },
      [&](int year, int month, int day) { return w.precipitation(year, month, day); });
}

TEST(ClimateBaseline, FindsTheSeasonTheChronologyFollows) {
  const Weather w;
  Uniform noise(7);
  // Rings that follow the summer's warmth, June and July of their own year.
  std::vector<double> summer;
  for (int y = Weather::kFirst; y < Weather::kFirst + Weather::kYears; ++y) {
    summer.push_back(1.0 + 0.05 * w.mean_temperature(y, 6, 7) + 0.01 * (noise() - 0.5));
  }
  const Periods periods{{1, 20}, YearSet{21, 30}};
  const std::optional<Baseline> warm = climate_baseline(weather_site(w, summer), periods);
  ASSERT_TRUE(warm.has_value());
  EXPECT_EQ(warm->predictor, "mean temperature June-July");
  EXPECT_GT(warm->calibration_r, 0.95);
  ASSERT_TRUE(warm->verification.has_value());
  EXPECT_GT(*warm->verification->RE, 0.5);
  EXPECT_EQ(warm->all.n_years, 30);

  // Rings that follow the autumn rain of the year before, falling with it: the first year
  // has no year before and no value. Calibrated on the later years, the two verification
  // years 1971-1972 leave one with a value: no verification.
  std::vector<double> autumn{1.0};
  for (int y = Weather::kFirst + 1; y < Weather::kFirst + Weather::kYears; ++y) {
    autumn.push_back(2.0 - 0.004 * w.precipitation_sum(y - 1, 9, 11) + 0.01 * (noise() - 0.5));
  }
  const std::optional<Baseline> wet = climate_baseline(weather_site(w, autumn), periods);
  ASSERT_TRUE(wet.has_value());
  EXPECT_EQ(wet->predictor, "precipitation sum previous September-November");
  EXPECT_EQ(wet->season, (ClimateSeason{ClimateVariable::precipitation, 9, 3}));
  EXPECT_LT(wet->calibration_r, -0.95);
  EXPECT_NEAR(wet->line.slope, -0.004, 0.0002);
  // The estimate turns the negative response round: it follows the chronology.
  EXPECT_GT(wet->calibration.comparison.C_COEF, 0.95);
  EXPECT_EQ(wet->calibration.first_year, 1972);
  EXPECT_EQ(wet->calibration.n_years, 19);
  EXPECT_EQ(wet->years.front(), 1972);

  const std::optional<Baseline> late =
      climate_baseline(weather_site(w, autumn), {{3, 30}, YearSet{1, 2}});
  ASSERT_TRUE(late.has_value());
  EXPECT_EQ(late->predictor, "precipitation sum previous September-November");
  EXPECT_EQ(late->verification, std::nullopt);
}

TEST(ClimateBaseline, NoneWithoutAQualifiedCandidate) {
  // The same climate every year: no candidate has spread.
  const Site flat = climate_site(
      1961, {1.0, 1.2, 1.1, 1.4, 1.3, 1.0, 1.5}, [](int, int, int) { return 5.0; },
      [](int, int, int day) { return day % 2 == 0 ? 1.0 : 0.0; });
  EXPECT_EQ(climate_baseline(flat, {{1, 5}, YearSet{6, 7}}), std::nullopt);

  // Only January to June vary, and the series of 1973-1975 begin on 1 July. Ten
  // calibration years need max(5, ceil(0.8 * 10)) = 8 with a value: seasons of the current
  // first half have 7, of the previous first half 6 (1972, 1973, 1977-1980).
  const Weather w;
  std::vector<double> chronology;
  for (int y = 0; y < 12; ++y) chronology.push_back(1.0 + 0.1 * (y % 3));
  Site cut = climate_site(
      1971, chronology,
      [&](int year, int month, int day) {
        return month <= 6 ? w.temperature(year, month, day) : 15.0;
      },
      [](int, int, int) { return 0.0; });
  for (std::size_t i = 2; i <= 4; ++i) {
    Rara50Climate& c = cut.years[i].climate;
    c.NU = 181;  // days of January to June
    c.M = 365 - 181;
    for (int I = 1; I <= c.M; ++I) {
      c.TEM[I] = c.TEM[I + 181];
      c.PRE[I] = c.PRE[I + 181];
    }
  }
  EXPECT_EQ(climate_baseline(cut, {{1, 10}, YearSet{11, 12}}), std::nullopt);
  // Uncut, the same site has a baseline.
  const Site whole = climate_site(
      1971, chronology,
      [&](int year, int month, int day) {
        return month <= 6 ? w.temperature(year, month, day) : 15.0;
      },
      [](int, int, int) { return 0.0; });
  EXPECT_NE(climate_baseline(whole, {{1, 10}, YearSet{11, 12}}), std::nullopt);
}

}  // namespace
}  // namespace lignara
