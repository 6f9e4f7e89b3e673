#pragma once
// The Gregorian calendar the climate files are dated in: one place for the rule of leap
// years and the lengths of months, so that every reader counts days alike.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace lignara {

// A year divisible by 4 is a leap year, except century years not divisible by 400.
constexpr bool is_leap_year(std::int32_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// 366 or 365.
constexpr std::int32_t days_in_year(std::int32_t year) {
  return is_leap_year(year) ? 366 : 365;
}

// The days of `month` (1..12) of `year`.
constexpr std::int32_t days_in_month(std::int32_t year, std::int32_t month) {
  if (month == 2) return is_leap_year(year) ? 29 : 28;
  return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}

// Whether day.month.year is a day of the calendar.
constexpr bool date_exists(std::int32_t year, std::int32_t month, std::int32_t day) {
  return month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(year, month);
}

// Day of the year of an existing date, 1 for 1 January.
constexpr std::int32_t day_of_year(std::int32_t year, std::int32_t month, std::int32_t day) {
  std::int32_t days = day;
  for (std::int32_t m = 1; m < month; ++m) days += days_in_month(year, m);
  return days;
}

// A day as the climate files date it; dates order by time.
struct CalendarDate {
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  friend auto operator<=>(const CalendarDate&, const CalendarDate&) = default;
};

// The day after an existing `date`.
constexpr CalendarDate next_day(CalendarDate date) {
  if (++date.day <= days_in_month(date.year, date.month)) return date;
  date.day = 1;
  if (++date.month > 12) {
    date.month = 1;
    ++date.year;
  }
  return date;
}

// The English name of `month` (1..12), "January" to "December".
std::string_view month_name(std::int32_t month);

// The date as tables write it: 1962-01-01.
std::string iso_date(const CalendarDate& date);

// The date as messages name a day: day.month.year, without leading zeros ("5.1.1961").
std::string date_text(const CalendarDate& date);

}  // namespace lignara
