/*
 * Finds the one climate season, a mean temperature or a precipitation sum over consecutive months,
 * that correlates most strongly with the chronology, and turns it into a straight-line estimate.
 * Daily climate is first summed by calendar month; a season's value for a ring year is then put
 * together from those months. Candidates are scored and the line is fitted on the calibration
 * years alone, after which the line is applied to every processed year with a value and rated
 * period by period. Positions within a YearSet count from 1, while the vectors built here count
 * from 0.
 */
#include "fit/baseline.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <span>

#include "base/error.h"
#include "io/calendar.h"
#include "io/growth_year.h"
#include "run/statistics.h"

namespace lignara {

namespace {

constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// The month arithmetic relies on this range. A start of 0 with k = 1 would give z = -1 in
// window_month, and as the remainder keeps its sign the month would come out as 0, outside the
// table of names.
void check_start(std::int32_t growth_year_start) {
  if (growth_year_start < 1 || growth_year_start > 12) {
    throw Error(fmt::format("The growth year cannot start in month {}: months are 1 to 12",
                            growth_year_start));
  }
}

// The last month is first_month + months - 1. In a window of 24 months, a season of 3 from month
// 23 would end in month 25 and is refused.
void check_season(const ClimateSeason& s) {
  if (s.months < 1 || s.months > kBaselineLongestSeason || s.first_month < 1 ||
      s.first_month + s.months - 1 > kBaselineWindowMonths) {
    throw Error(fmt::format(
        "A season of {} months from month {} does not lie within the {} months of the window",
        s.months, s.first_month, kBaselineWindowMonths));
  }
}

// Month k (1..24) of the window: its calendar month and its calendar year relative to the
// ring's year.
struct WindowMonth {
  std::int32_t month = 1;        // 1..12
  std::int32_t year_offset = 0;  // -1, 0 or +1
};

// For a growth year starting in October (10), k = 1 gives z = 9: October of the previous year. k =
// 4 gives z = 12: month 1 with offset 0, January of the ring's own year.
WindowMonth window_month(std::int32_t k, std::int32_t growth_year_start) {
  const std::int32_t z = growth_year_start - 1 + k - 1;  // months since January of Y - 1
  return {z % 12 + 1, z / 12 - 1};
}

// What a calendar month of a processed year holds.
struct MonthSums {
  bool available = false;  // every day of the month lies in the year's series
  double temperature = 0.0;
  double precipitation = 0.0;
  std::int32_t days = 0;
};

// The months of one processed year with their sums, by calendar year and month: a growth
// year that starts after January holds months of two calendar years.
void add_month_sums(const Rara50Climate& c, std::map<std::pair<std::int32_t, std::int32_t>, MonthSums>& out) {
  const GrowthYear g = growth_year(c.YEAR, c.START_MONTH);
  std::int32_t first = 1;  // day of the model year of the month's first day
  for (std::int32_t k = 0; k < 12; ++k) {
    const CalendarDate date = g.date(first);
    const std::int32_t days = days_in_month(date.year, date.month);
    const std::int32_t last = first + days - 1;
    MonthSums s;
    // The series covers days NU + 1 to NU + M of the model year. With NU = 10, a month that begins
    // on day 1 is cut at its start and stays unavailable, since a sum over part of its days would
    // not compare with other years.
    if (first >= c.NU + 1 && last <= c.NU + c.M) {
      s.available = true;
      s.days = days;
      for (std::int32_t d = first; d <= last; ++d) {
        // Subtracting NU turns a day of the model year into the series index, which runs from 1 to
        // M.
        s.temperature += c.TEM[d - c.NU];
        s.precipitation += c.PRE[d - c.NU];
      }
    }
    out[{date.year, date.month}] = s;
    // Moves on for an unavailable month too, otherwise each later month would start on the wrong
    // day.
    first = last + 1;
  }
}

// The monthly sums of every processed year, found by calendar year and month.
class MonthlyClimate {
 public:
  // years_ keeps the order of site.years, so index i means the same year in both.
  explicit MonthlyClimate(const Site& site) {
    years_.reserve(site.years.size());
    for (const SiteYear& y : site.years) {
      years_.push_back(y.climate.YEAR);
      add_month_sums(y.climate, sums_);
    }
  }

  std::size_t size() const { return years_.size(); }
  std::int32_t year(std::size_t i) const { return years_[i]; }

  // A month that no processed year covers and one covered only in part both give null. The pointer
  // leads into the map and is valid as long as this object lives.
  const MonthSums* find(std::int32_t year, std::int32_t month) const {
    const auto at = sums_.find({year, month});
    if (at == sums_.end() || !at->second.available) return nullptr;
    return &at->second;
  }

 private:
  std::vector<std::int32_t> years_;  // the processed years, as site.years holds them
  std::map<std::pair<std::int32_t, std::int32_t>, MonthSums> sums_;
};

std::optional<double> season_value(const MonthlyClimate& climate, std::int32_t ring_year,
                                   const ClimateSeason& season, std::int32_t growth_year_start) {
  double temperature = 0.0;
  double precipitation = 0.0;
  std::int32_t days = 0;
  for (std::int32_t k = season.first_month; k < season.first_month + season.months; ++k) {
    const WindowMonth wm = window_month(k, growth_year_start);
    const MonthSums* s = climate.find(ring_year + wm.year_offset, wm.month);
    // One missing month voids the whole season. This happens at the edges of the record, where the
    // window reaches back into a year that was not processed.
    if (s == nullptr) return std::nullopt;
    temperature += s->temperature;
    precipitation += s->precipitation;
    days += s->days;
  }
  if (season.variable == ClimateVariable::precipitation) return precipitation;
  // The daily sum is divided by all days, so months weigh by their length: January and a 28-day
  // February are divided by 59, which is not the mean of two monthly means. A season has at least
  // one month, so `days` is not zero here.
  return temperature / static_cast<double>(days);
}

std::vector<std::optional<double>> values_of(const MonthlyClimate& climate,
                                             const ClimateSeason& season,
                                             std::int32_t growth_year_start) {
  std::vector<std::optional<double>> values(climate.size());
  for (std::size_t i = 0; i < climate.size(); ++i) {
    values[i] = season_value(climate, climate.year(i), season, growth_year_start);
  }
  return values;
}

// The values and the chronology at the positions of `years` where the value exists.
struct Pairs {
  std::vector<double> values;
  std::vector<double> chronology;
  std::vector<std::int32_t> years;
};

Pairs pairs_over(const std::vector<std::optional<double>>& values, const Site& site,
                 YearSet years) {
  Pairs p;
  for (std::int32_t k = years.first; k <= years.last; ++k) {
    // `values` counts from 0 but GR_INI and the YearSet from 1, hence the k - 1 here and the plain
    // k below. Years without a value are skipped in all three lists, which keeps them aligned.
    const std::optional<double>& v = values[static_cast<std::size_t>(k - 1)];
    if (!v) continue;
    p.values.push_back(*v);
    p.chronology.push_back(site.GR_INI[k]);
    p.years.push_back(site.years[static_cast<std::size_t>(k - 1)].climate.YEAR);
  }
  return p;
}

// Every candidate in the order ties are settled in: earlier start, then shorter, then
// temperature before precipitation.
std::vector<ClimateSeason> candidates() {
  // The order is part of the result, because climate_baseline replaces its best season only by a
  // strictly stronger one. Near the end of the window the inner loop stops early: the last month
  // starts a season of one month only.
  std::vector<ClimateSeason> all;
  for (std::int32_t first = 1; first <= kBaselineWindowMonths; ++first) {
    for (std::int32_t months = 1;
         months <= kBaselineLongestSeason && first + months - 1 <= kBaselineWindowMonths;
         ++months) {
      all.push_back({ClimateVariable::temperature, first, months});
      all.push_back({ClimateVariable::precipitation, first, months});
    }
  }
  return all;
}

}  // namespace

std::string season_text(const ClimateSeason& season, std::int32_t growth_year_start) {
  check_start(growth_year_start);
  check_season(season);
  const WindowMonth a = window_month(season.first_month, growth_year_start);
  const WindowMonth b = window_month(season.first_month + season.months - 1, growth_year_start);
  const auto name = [](const WindowMonth& m) {
    return kMonthNames[static_cast<std::size_t>(m.month - 1)];
  };
  const auto year_word = [](std::int32_t offset) {
    return offset < 0 ? "previous" : offset > 0 ? "next" : "current";
  };
  std::string months;
  // The year is named once when both ends share it and left out for the ring's own year. With a
  // start in October, months 1 to 3 read "previous October-December", and months 3 to 4 read
  // "previous December - current January".
  if (a.year_offset == b.year_offset) {
    if (a.year_offset != 0) months = std::string(year_word(a.year_offset)) + " ";
    months += name(a);
    if (season.months > 1) months += fmt::format("-{}", name(b));
  } else {
    months = fmt::format("{} {} - {} {}", year_word(a.year_offset), name(a),
                         year_word(b.year_offset), name(b));
  }
  const char* variable = season.variable == ClimateVariable::temperature ? "mean temperature"
                                                                          : "precipitation sum";
  return fmt::format("{} {}", variable, months);
}

std::vector<std::optional<double>> season_values(const Site& site, const ClimateSeason& season,
                                                 std::int32_t growth_year_start) {
  check_start(growth_year_start);
  check_season(season);
  return values_of(MonthlyClimate(site), season, growth_year_start);
}

std::optional<Baseline> climate_baseline(const Site& site, const Periods& periods,
                                         std::int32_t growth_year_start) {
  check_start(growth_year_start);
  const MonthlyClimate climate(site);
  const YearSet calibration = periods.calibration;
  // Four fifths of the calibration years, rounded up, must have a value, and never fewer than
  // kMinCalibrationYears. For 23 years (92 + 4) / 5 gives 19, for 20 years 84 / 5 gives 16.
  const std::int32_t needed = std::max(kMinCalibrationYears, (4 * calibration.count() + 4) / 5);

  std::optional<ClimateSeason> best;
  double best_r = 0.0;
  for (const ClimateSeason& season : candidates()) {
    const Pairs p = pairs_over(values_of(climate, season, growth_year_start), site, calibration);
    if (static_cast<std::int32_t>(p.values.size()) < needed) continue;
    // A series without variation has no correlation, as its spread would be a zero divisor. The
    // test is repeated for each season because missing values change which years are paired.
    if (same_to_rounding(p.values) || same_to_rounding(p.chronology)) continue;
    const double r = CORRELATION(p.values, p.chronology);
    // r = 0 exactly explains nothing and would give a flat estimate.
    if (r != 0.0 && (!best || std::fabs(r) > std::fabs(best_r))) {
      // Strength counts and not sign: r = -0.6 displaces 0.5, and the line then simply slopes
      // downwards.
      best = season;
      best_r = r;
    }
  }
  if (!best) return std::nullopt;

  Baseline b;
  b.season = *best;
  b.growth_year_start = growth_year_start;
  b.predictor = season_text(*best, growth_year_start);
  b.calibration_r = best_r;
  const std::vector<std::optional<double>> values = values_of(climate, *best, growth_year_start);
  const Pairs fitted = pairs_over(values, site, calibration);
  // The line sees calibration years only, so that the verification years remain a test of it.
  b.line = calibration_line(fitted.values, fitted.chronology);

  // From here on b.years, b.values, b.estimate and every.chronology run in parallel, one entry for
  // each processed year with a value.
  const Pairs every = pairs_over(values, site, YearSet::all(site.NUM()));
  b.years = every.years;
  b.values = every.values;
  for (const double v : b.values) b.estimate.push_back(b.line.intercept + b.line.slope * v);

  // A period's statistics over its years with the value.
  const auto period = [&](YearSet years, bool verification) -> std::optional<PeriodStatistics> {
    std::vector<double> estimate;
    std::vector<double> chronology;
    std::vector<std::int32_t> calendar;
    for (std::size_t i = 0; i < b.years.size(); ++i) {
      const std::int32_t year = b.years[i];
      // Calendar years are compared because years without a value are gone from b.years, so an
      // index there no longer equals a position in the site.
      if (year < site.YEARS_ARRAY[years.first] || year > site.YEARS_ARRAY[years.last]) continue;
      estimate.push_back(b.estimate[i]);
      chronology.push_back(every.chronology[i]);
      calendar.push_back(year);
    }
    // Fewer than two years, or a flat series, cannot be correlated; the period then has no
    // statistics.
    if (estimate.size() < 2 || same_to_rounding(estimate) || same_to_rounding(chronology)) {
      return std::nullopt;
    }
    // The chronology of the fitted calibration years goes along whichever period is rated.
    return estimate_statistics({estimate, estimate, chronology, calendar}, fitted.chronology,
                               verification);
  };
  const std::optional<PeriodStatistics> calibrated = period(calibration, false);
  if (!calibrated) return std::nullopt;  // an estimate flat to rounding: no baseline
  b.calibration = *calibrated;
  // Taken without a test because all years include the calibration years, which have just shown at
  // least two years and some variation in both series. A change to the conditions in `period` must
  // keep that true.
  b.all = *period(YearSet::all(site.NUM()), false);
  // Stays empty both when there are no verification years and when they cannot be rated; neither
  // case discards the baseline.
  if (periods.verification) b.verification = period(*periods.verification, true);
  return b;
}

}  // namespace lignara
