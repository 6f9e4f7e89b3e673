#include "io/calendar.h"

#include <fmt/format.h>

namespace lignara {

std::string date_text(const CalendarDate& date) {
  return fmt::format("{}.{}.{}", date.day, date.month, date.year);
}

}  // namespace lignara
