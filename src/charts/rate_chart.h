#pragma once
// The growth-rate chart on Image2 of the chart window: the mean daily growth responses of
// the last run over the days of the year, the response to soil moisture (navy, thin) and
// to temperature (maroon, thick), with point markers and no text. The vertical scale is
// fixed: 0 at the bottom edge, 1.2 at the top edge, in steps of 0.01; larger values lie
// above the image and are not seen. Points lie DX pixels apart from x = 10.

#include <cstdint>

#include "base/array1.h"
#include "view/canvas.h"

namespace lignara {

// Draws KURS1 (GRW) and KURS2 (GRT), days 1..N (always 366 from a run). The caller shows
// the chart window first. The navy curve has no marker on its last day.
void GRAF_RATE(Canvas& canvas, std::int32_t N, const ARRAY366& KURS1, const ARRAY366& KURS2);

}  // namespace lignara
