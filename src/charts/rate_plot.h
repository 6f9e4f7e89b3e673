#pragma once
// The growth-rate chart as the chart window shows it and saves it: the series of
// GRAF_RATE (rate_chart.h), the mean daily growth responses of the last run over the days
// of the year, the response to soil moisture (navy, thin,
// solid) and to temperature (maroon, thick, dashed), with a legend. The response axis runs
// from 0 at the baseline to 1 at the top of the plot in steps of 0.01; the day-of-year axis
// has a tick at the first day of every month and the month's name beside it. Points lie at
// their day's place; markers are drawn where the days lie far enough apart. Each day is
// described for a pointer resting on it.

#include <cstdint>

#include "base/array1.h"
#include "view/canvas.h"

namespace lignara {

// Draws KURS1 (GRW) and KURS2 (GRT), days 1..N (always 366 from a run). N = 1 is an
// ArithmeticError raised before anything is drawn.
void draw_rate_plot(Canvas& canvas, std::int32_t N, const ARRAY366& KURS1, const ARRAY366& KURS2);

}  // namespace lignara
