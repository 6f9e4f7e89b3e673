/*
 * Gathers the days of a file into one block of readings per calendar year. Each add_day checks its
 * date against the day before, opens a year when the year number changes and stores the readings
 * at the day's index; finish hands the series over. As dates must rise, only the last year can
 * still receive a day, so no search is needed.
 */
#include "io/climate_series.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "base/error.h"
#include "io/climate_limits.h"

namespace lignara {

namespace {

// The last year a climate file can name.
constexpr std::int32_t kLastYear = 9999;

}  // namespace

bool is_climate_date(const CalendarDate& date) {
  return date.year >= 0 && date.year <= kLastYear && date_exists(date.year, date.month, date.day);
}

double daily_temperature(std::optional<double> mean, std::optional<double> max,
                         std::optional<double> min) {
  if (mean) return *mean;
  // The code -9999 lies below the mark too: a maximum of -9999 with a minimum of 50 gives -9999,
  // not -4974.5.
  if (max && min) {
    // A day marked unusable in either stays unusable: a mean with the mark would be a
    // temperature of some hundred degrees below zero that the model would take as usable.
    if (*max < kUnusableDayBelow || *min < kUnusableDayBelow) return std::min(*max, *min);
    return (*max + *min) / 2;
  }
  return kMissingReading;
}

void ClimateSeriesBuilder::add_day(const CalendarDate& date, int line, double prec, double temp) {
  if (last_) {
    if (date == *last_) {
      throw FileError(fmt::format(
          "The climate file \"{}\" has the date {} again on line {} (first on line {}): "
          "a file holds each day once",
          reader_.source(), date_text(date), line, last_line_));
    }
    if (date < *last_) {
      throw FileError(fmt::format(
          "The climate file \"{}\" has the date {} on line {} after {} on line {}: the days "
          "must follow one another in time",
          reader_.source(), date_text(date), line, date_text(*last_), last_line_));
    }
  }
  if (series_.years.empty() || series_.years.back().year != date.year) {
    ClimateSeriesYear year;
    year.year = date.year;
    // Every day starts out absent, so days the file leaves out need no later pass.
    year.readings.TEMP.fill(kAbsentDay);
    year.readings.PREC.fill(0.0);
    series_.years.push_back(year);
  }
  DailyReadings& readings = series_.years.back().readings;
  const std::int32_t I = day_of_year(date.year, date.month, date.day);
  readings.PREC[I] = prec;
  readings.TEMP[I] = temp;
  last_ = date;
  last_line_ = line;
}

ClimateSeries ClimateSeriesBuilder::finish() {
  if (series_.years.empty()) {
    throw FileError(fmt::format(
        "The climate file \"{}\" holds no day of precipitation or temperature", reader_.source()));
  }
  // Moves the years out of the builder, so call this once, after the last day.
  return std::move(series_);
}

}  // namespace lignara
