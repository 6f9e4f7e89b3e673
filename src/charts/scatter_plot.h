#pragma once
// The scatter of the model against the chronology: one point per year, the standardised
// model index across and the standardised chronology up, with the 1:1 line (where a
// perfect model would put every year) and the least-squares line of the chronology on the
// model with its r². Both axes share one scale, whole standard deviations from -L to L with
// L the smallest whole number that takes in every point (at least 1), so that the 1:1
// line runs corner to corner. Each point is described for a pointer resting on it.
//
// After a fit, the years it was calibrated on and the years that verify it are told apart:
// calibration years as navy squares, verification years as orange crosses (apart in
// greyscale print too), each named with its years in a box in the plot's lower right corner. A model that follows the
// chronology only over its calibration years shows as a cloud of crosses off the line.

#include <cstdint>
#include <optional>

#include "base/array1.h"
#include "charts/plot_geometry.h"
#include "view/canvas.h"

namespace lignara {

// The least-squares line y = slope * x + intercept and its r² (run/statistics.h REGRESSION).
struct ScatterLine {
  double slope = 0.0;
  double intercept = 0.0;
  double r2 = 0.0;
};

// Where the scatter lies on a canvas of W x H: a square plot, centred, from -L to L on
// both axes.
struct ScatterFrame {
  int left = 0;
  int top = 0;
  int side = 1;
  int L = 1;

  int x(double v) const;
  int y(double v) const;
};
ScatterFrame scatter_frame(int W, int H, int L);

// The marker of a verification year: a cross through (x, y).
void draw_cross(Canvas& canvas, int x, int y);

// Years 1..N with the model index MODEL and the chronology CHRON (both standardised) of
// the years YEAR; `line` empty when the regression could not be formed (a series without
// spread). With `periods`, the calibration and verification years are told apart. Nothing
// is drawn but the white surface for N <= 0.
void draw_scatter_plot(Canvas& canvas, std::int32_t N, const INTEGER100& YEAR, const REAL100& MODEL,
                       const REAL100& CHRON, const std::optional<ScatterLine>& line,
                       char decimal_separator, const FitPeriods* periods = nullptr);

}  // namespace lignara
