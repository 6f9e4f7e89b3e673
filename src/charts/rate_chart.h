#pragma once
// The growth-rate chart on Image2 of the chart window: the mean daily growth responses of
// the last run over the days of the year, the response to soil moisture (navy, thin) and
// to temperature (maroon, thick), with point markers and no text. The vertical scale is
// fixed: 0 at the bottom edge, 1.2 at the top edge, in steps of 0.01; larger values lie
// above the image and are not seen. Points lie DX pixels apart from x = 10.

#include <cstdint>

#include "base/array1.h"
#include "run/run_view.h"

namespace lignara {

// Draws KURS1 (GRW) and KURS2 (GRT), days 1..N (always 366 from the driver), after
// showing the chart window. The navy curve has no marker on its last day.
void GRAF_RATE(std::int32_t N, ARRAY366 KURS1, ARRAY366 KURS2, RunView& view);

// Before a slider rerun: shows the chart window and leaves the image as it is until the
// rerun draws the next chart.
void DELGRAF_RATE(RunView& view);

}  // namespace lignara
