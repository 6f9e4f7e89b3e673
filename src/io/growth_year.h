#pragma once
// The growth year: the twelve months from the first day of a chosen month of one calendar
// year to the day before it in the next. Trees of the southern hemisphere grow from spring
// (September) to autumn (April), across the turn of the calendar year, so their model year
// starts in July; a ring is dated by the calendar year in which its growth year starts.
// A growth year that starts in January is the calendar year.

#include <cstdint>

#include "io/calendar.h"
#include "io/climate_file.h"

namespace lignara {

struct GrowthYear {
  std::int32_t year = 0;         // the calendar year it starts in, which dates its ring
  std::int32_t start_month = 1;  // 1..12
  std::int32_t first_day = 1;    // its first day as a day of the calendar year `year`
  std::int32_t days = 365;       // 366 when it holds a 29 February

  // The days of it that fall in the calendar year `year`; the rest fall in `year` + 1.
  std::int32_t days_in_first_year() const { return days_in_year(year) - first_day + 1; }
  // Day `day` (1..days) of the growth year as a calendar date.
  CalendarDate date(std::int32_t day) const;
  // Day `day` (1..days) of the growth year as a day of its calendar year (1..366).
  std::int32_t calendar_day(std::int32_t day) const;
};

// The growth year that starts on the first day of `start_month` (1..12) of `year`.
GrowthYear growth_year(std::int32_t year, std::int32_t start_month);

// The readings of a growth year, days 1..g.days, from the readings of its two calendar
// years (`first` for g.year, `second` for g.year + 1); a calendar year the climate does
// not hold (nullptr) gives days the source does not hold (kAbsentDay). With a January
// start only `first` is read.
DailyReadings growth_year_readings(const GrowthYear& g, const DailyReadings* first,
                                   const DailyReadings* second);

// Whether the source holds day `day` of the growth year: a reading, missing or not, rather
// than a day after the end of its records.
bool holds_day(const DailyReadings& readings, std::int32_t day);

}  // namespace lignara
