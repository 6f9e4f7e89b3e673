#pragma once
// The months along a day axis of the model year. A model year is the calendar year when
// it starts in January, else a growth year from the first of its month (a southern site's
// July to June): its days are counted from that first day, and so are the month ticks,
// so that the summer of a southern site stands under "Dec" and "Jan", not under "Jun".
// The axis places months as in a year of 365 days; a leap year's months after February
// start a day later, which the axis does not show.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lignara {

struct MonthTick {
  int day = 1;            // the month's first day, counted from day 1 of the model year
  std::string_view name;  // "Jan"
};

// The twelve months from `first_month` (1..12; anything else counts as January).
std::array<MonthTick, 12> month_ticks(std::int32_t first_month);

// What day 1 of the model year is, for axis titles: empty for calendar years,
// "day 1 = 1 July" for a growth year from July.
std::string day_one_text(std::int32_t first_month);

}  // namespace lignara
