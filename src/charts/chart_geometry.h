#pragma once
// The value scale every chart shares: values cut to whole hundredths before they are
// scaled, the top of the index chart's scale from its largest value, and markers as small
// squares.

#include <cstdint>

#include "view/canvas.h"

namespace lignara {

// False when there is no point to draw (N <= 0); Error when N exceeds the places of the
// series (`max_points`). `chart` names the chart in the message.
bool chart_has_points(std::int32_t N, int max_points, const char* chart);

// INT_Y of the index chart: (trunc(MAX_Y) + 1) * 100 hundredths from the bottom to the top
// edge. A scale of height 0 (largest value in (-2, -1]) divides by zero, one too large
// for whole pixels overflows; both are ArithmeticErrors.
int chart_top(double MAX_Y, const char* chart);

// y of a value v at DY pixels per hundredth on a surface of height H:
// trunc(H - trunc(100 * v) * DY), both truncations toward zero, so values move in steps
// of 0.01 and 0 lies on the bottom edge. A y far beyond the surface is held at a distance
// that whole-pixel painting can still handle; what lies there is not seen in any case.
int chart_y(double v, int H, double DY);

// The marker: a square outline of 7 x 7 pixels centred on (x, y), from (x - 3, y - 3) to
// (x + 4, y + 4), with the current pen; large enough to find on a screen and in print.
inline void draw_marker(Canvas& canvas, int x, int y) {
  canvas.rect_outline(x - 3, y - 3, x + 4, y + 4);
}

}  // namespace lignara
