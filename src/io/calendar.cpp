/*
 * Turns dates and month numbers into text for tables and messages.
 */
#include "io/calendar.h"

#include <fmt/format.h>

namespace lignara {

std::string iso_date(const CalendarDate& date) {
  return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day);
}

std::string date_text(const CalendarDate& date) {
  return fmt::format("{}.{}.{}", date.day, date.month, date.year);
}

std::string_view month_name(std::int32_t month) {
  static constexpr std::string_view kNames[] = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  // Needs month >= 1: 1 picks entry 0, 12 picks entry 11, and 13 wraps round to January.
  return kNames[(month - 1) % 12];
}

}  // namespace lignara
