/*
 * Maps a twelve-month year that may start in any month onto one or two calendar years. growth_year
 * fixes its start and length, calendar_day converts its day numbers, and growth_year_readings
 * copies temperature and precipitation through that conversion.
 */
#include "io/growth_year.h"

namespace lignara {

GrowthYear growth_year(std::int32_t year, std::int32_t start_month) {
  GrowthYear g;
  g.year = year;
  g.start_month = start_month;
  g.first_day = day_of_year(year, start_month, 1);
  // A 29 February lies in it when it starts by February of a leap year, or after
  // February of a year before a leap year.
  const bool leap = start_month <= 2 ? is_leap_year(year) : is_leap_year(year + 1);
  g.days = leap ? 366 : 365;
  return g;
}

// With a start in July 2001, first_day is 182 and 184 days fall in 2001: day 184 is day 365 of
// 2001, day 185 is day 1 of 2002.
std::int32_t GrowthYear::calendar_day(std::int32_t day) const {
  const std::int32_t in_first = days_in_first_year();
  return day <= in_first ? first_day + day - 1 : day - in_first;
}

// Starts from January with the whole day count and takes off full months: day 60 of a common year
// becomes 29, then 1 March.
CalendarDate GrowthYear::date(std::int32_t day) const {
  const std::int32_t in_first = days_in_first_year();
  CalendarDate d{day <= in_first ? year : year + 1, 1, calendar_day(day)};
  while (d.day > days_in_month(d.year, d.month)) {
    d.day -= days_in_month(d.year, d.month);
    ++d.month;
  }
  return d;
}

DailyReadings growth_year_readings(const GrowthYear& g, const DailyReadings* first,
                                   const DailyReadings* second) {
  DailyReadings out;
  const std::int32_t in_first = g.days_in_first_year();
  for (std::int32_t day = 1; day <= g.days; ++day) {
    const DailyReadings* source = day <= in_first ? first : second;
    const std::int32_t at = g.calendar_day(day);
    if (source == nullptr) {
      out.TEMP[day] = kAbsentDay;
      out.PREC[day] = 0.0;
    } else {
      out.TEMP[day] = source->TEMP[at];
      out.PREC[day] = source->PREC[at];
    }
  }
  return out;
}

bool holds_day(const DailyReadings& readings, std::int32_t day) {
  return readings.TEMP[day] != kAbsentDay;
}

}  // namespace lignara
