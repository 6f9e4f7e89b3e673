#pragma once
// The daily course of one model year, from the run's daily series (model/rara50_days.h),
// in three strips over the days of the calendar year:
//  - the growth rate (navy, thick) with the responses it is formed from, to temperature
//    (maroon, dashed) and to soil moisture (green, dashed), and the solar factor (orange,
//    dotted); behind them each day of the season shaded by the response that limited it
//    (temperature rose, soil moisture blue, both lilac), and the season's first and last
//    day marked;
//  - the relative soil moisture (left axis, 0 to 1), the thawed depth (right axis, mm) and
//    the snow store on a scale of its own (labelled inside the right edge, mm), since a
//    snow store of a few tens of millimetres vanishes beside a thawed depth of a metre;
//    without thaw the snow takes the right axis;
//  - the daily temperature (line, left axis, deg C) and precipitation (bars, right axis, mm),
//    precipitation on one scale for every year of the run when `precipitation_max` (the
//    largest daily precipitation of the run) is given, so that years compare at a glance.
// Legends that do not fit in one row continue in a second.
// Each day is described for a pointer resting on its growth rate.

#include <string>

#include "model/rara50_days.h"
#include "view/canvas.h"

namespace lignara {

// Pixels of the three strips on a canvas of W x H, top to bottom, and the x of each day.
struct DailyCourseLayout {
  int left = 0;
  int right = 0;
  int top[3] = {0, 0, 0};
  int bottom[3] = {0, 0, 0};

  // x of calendar day `day` (1 = 1 January) on an axis of 366 days.
  int x(int day) const;
};
DailyCourseLayout daily_course_layout(int W, int H);

void draw_daily_course_plot(Canvas& canvas, const Rara50Days& days, char decimal_separator,
                            double precipitation_max = 0.0);

// The day on which the winter's precipitation reaches the soil at once (the day before the
// season starts), whose PRE holds that store rather than a reading; 0 if none.
std::int32_t release_day(const Rara50Days& days);
// The largest daily precipitation of the year, the released winter store left out.
double daily_precipitation_max(const Rara50Days& days);

// The year's days as CSV: one row per day of the series with its day of the model year, its
// calendar date (2005-07-01) and the quantities drawn. CR LF line ends, shortest exact numbers.
std::string daily_course_csv(const Rara50Days& days);

}  // namespace lignara
