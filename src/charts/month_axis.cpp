/*
 * Lays out twelve months from a chosen first month by summing fixed month lengths, and words the
 * start of a growth year for an axis title.
 */
#include "charts/month_axis.h"

#include <fmt/format.h>

#include "io/calendar.h"

namespace lignara {

namespace {

constexpr std::array<std::string_view, 12> kShortName = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

std::int32_t valid_month(std::int32_t m) {
  return m >= 1 && m <= 12 ? m : 1;
}

}  // namespace

std::array<MonthTick, 12> month_ticks(std::int32_t first_month) {
  const std::int32_t first = valid_month(first_month);
  std::array<MonthTick, 12> ticks{};
  int day = 1;
  for (std::size_t k = 0; k < ticks.size(); ++k) {
    // Wraps past December: from July (first = 7), k = 6 gives (6 + 6) % 12 = 0, January, at day
    // 185, after the 184 days of July to December.
    const std::size_t m = (static_cast<std::size_t>(first) - 1 + k) % 12;
    ticks[k] = {day, kShortName[m]};
    day += kDays[m];
  }
  return ticks;
}

std::string day_one_text(std::int32_t first_month) {
  const std::int32_t first = valid_month(first_month);
  if (first == 1) return {};
  return fmt::format("day 1 = 1 {}", month_name(first));
}

}  // namespace lignara
