#pragma once
// The index chart on Image1 of the chart window: year by year the model index (navy) and
// the chronology (maroon), every point with its value written beside it, the years along a
// baseline 20 pixels above the bottom edge; after a slider rerun also the model index of
// the run before (green), so the user sees what the last parameter change did.
//
// Points lie DX pixels apart from x = 10; the vertical scale runs from 0 at the bottom
// edge to trunc(MAX_Y) + 1 at the top edge in steps of 0.01 (see chart_geometry.h). Values
// outside the scale are drawn off the surface and are not seen.
//
// The caller shows the chart window first. N = 1 is an ArithmeticError raised before
// anything is drawn; with N <= 0 there is nothing to draw. The previous-run curve's
// bookkeeping is the run's (run/rerun.h); the charts only draw series.

#include <cstdint>

#include "base/array1.h"
#include "view/canvas.h"

namespace lignara {

// The chart after a run: model index KURS1 with ticks and year labels YEAR, and the
// chronology KURS2; values written with `decimal_separator`.
void GRAF(Canvas& canvas, std::int32_t N, const INTEGER100& YEAR, const REAL100& KURS1,
          const REAL100& KURS2, char decimal_separator);

// The chart after a slider rerun: as GRAF with the model index drawn twice as thick, then
// the previous run's model index KURS_OLD in green. The vertical scale also takes in
// KURS_SCALE, the previous curve as it stood before the run chose which one to show, so
// a curve shown in its place may leave the image.
void GRAF2(Canvas& canvas, std::int32_t N, const INTEGER100& YEAR, const REAL100& KURS1,
           const REAL100& KURS2, const REAL100& KURS_SCALE, const REAL100& KURS_OLD,
           char decimal_separator);

}  // namespace lignara
