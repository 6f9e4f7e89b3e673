#pragma once
// The growth-rate chart as the chart window shows it and saves it: the mean daily growth
// responses of the last run over the days of the year, the response to soil moisture
// (navy, thin, solid) and to temperature (maroon, thick, dashed), with a legend. The response axis runs
// from 0 at the baseline to 1 at the top of the plot in steps of 0.01; the day axis, counted
// from the first day of the growth year, has a tick at the first day of every month and the
// month's name beside it. Points lie at
// their day's place; markers are drawn where the days lie far enough apart. Each day is
// described for a pointer resting on it, every value with three decimals.
//
// Day 366 exists only in leap years, so its mean is over those years alone and may lie far
// from day 365's, which is over every year. The curves therefore run over days 1 to 365,
// and day 366 stands apart as a marker of each response, not joined to day 365: where the
// leap years hold it, never as a jump of the line.

#include <cstdint>

#include "base/array1.h"
#include "view/canvas.h"

namespace lignara {

// Draws KURS1 (GRW) and KURS2 (GRT), days 1..N (always the 366 of the arrays from a run).
// N beyond the arrays' days is an Error, N = 1 an ArithmeticError, both raised before
// anything is drawn; with N <= 0 there is nothing to draw. Day 1 is the first of
// `first_month`, the month the run's growth years start in (charts/month_axis.h).
void GRAF_RATE(Canvas& canvas, std::int32_t N, const ARRAY366& KURS1, const ARRAY366& KURS2,
               std::int32_t first_month = 1);

}  // namespace lignara
