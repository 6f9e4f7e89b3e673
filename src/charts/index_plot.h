#pragma once
// The index chart, as the chart window shows it and saves it. Year by year the model index
// (navy, solid) and the chronology (maroon, dashed); after a slider rerun also the model
// index of the run before (green, dotted), so the user sees what the last parameter change
// did. Line styles keep the three apart in greyscale print.
//
// The chart has a value axis ("Index", its title along the axis) fitted to the values
// drawn with a margin of a twentieth of their span and widened to round ticks, a year axis
// ("Year") whose labels are thinned to round steps so that they never overlap, and a
// legend above the plot. Every curve is drawn 2 pixels wide, every marker 7 pixels square,
// whichever curves a run shows. Points lie at their year's place on the axis, so a year without
// climate is a gap in both curves, not a joined line. Every point is a corner of its
// curve; points far enough apart also get a marker, and a point between two gaps always
// does. Values outside the scale are drawn off the plot. Each point is described for a
// pointer resting on it (Canvas::describe_point).
//
// A band of the model index (the 5-95 % of an ensemble of fits) is drawn first, as a light
// area behind the grid and the curves, so that the lines stay readable over it; the
// scale takes in its top. Like the curves it breaks where a year is missing, and a year
// between two gaps gets a short bar.
//
// After a fit, its calibration years and its verification years are shaded behind
// everything, in light tints of the colours the scatter view marks them with (navy and
// orange), and named with their years in the legend; the band lies over the shading.
//
// The statistics of the run, when asked for, stand in a box that covers no data: beside
// the legend where its last row leaves room, else in the first corner of the plot (top
// right, top left, bottom right, bottom left) that no curve, marker, band or value passes
// through, else in a row of its own above the plot, which then gets that much lower. A
// legend of more than two rows makes the plot lower in the same way.
//
// With N <= 0 there is nothing to draw. Any number of years is drawn. Which previous curve
// is shown is the run's choice (run/rerun.h); the chart only draws series.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/array1.h"
#include "base/year_value.h"
#include "charts/plot_geometry.h"
#include "view/canvas.h"

namespace lignara {

// The band's light fill: the model index's navy, faded, so that the band reads as the
// model's and the navy line stays clear on it.
inline constexpr Rgb kIndexBandColour{200, 212, 238};

// The light tints the periods of a fit are shaded with.
inline constexpr Rgb kCalibrationShade{232, 236, 247};
inline constexpr Rgb kVerificationShade{252, 231, 205};

// From `low` to `high` at positions 1..N, named in the legend by `name`.
struct IndexBand {
  REAL100 low;
  REAL100 high;
  std::string name;
};

struct IndexChartOptions {
  // Writes each point's value beside it. Off by default: the pointer shows any value,
  // and written values crowd a chart of many years.
  bool show_values = false;
  // Drawn behind the model index when given.
  const IndexBand* band = nullptr;
  // The chronology of years without a model index inside the chart's years: the
  // chronology's curve runs through them (a measured ring does not vanish with a year's
  // climate).
  std::span<const YearValue> chronology_gaps = {};
  // After a fit: its calibration and verification years, shaded.
  const FitPeriods* periods = nullptr;
  // A text of the run's statistics ("r 0.918   Sync 72.7 %   RMSE 0.123"), boxed where
  // it covers no data; empty: none.
  std::string_view statistics = {};
};

// What keeps the chart of years 1..N of YEAR, KURS1 and KURS2 (and after a rerun
// KURS_SCALE) from being drawn, raised before anything is drawn: a scale of height 0 or
// one too large for whole pixels (chart_top), and a single year, which leaves no step
// between points. GRAF and GRAF2 raise the same.
void check_index_chart(std::int32_t N, const INTEGER100& YEAR, const REAL100& KURS1,
                       const REAL100& KURS2, const REAL100* KURS_SCALE = nullptr,
                       const IndexBand* band = nullptr);

// The chart after a run: model index KURS1 over the years YEAR, and the chronology KURS2;
// numbers written with `decimal_separator`.
void GRAF(Canvas& canvas, std::int32_t N, const INTEGER100& YEAR, const REAL100& KURS1,
          const REAL100& KURS2, char decimal_separator, const IndexChartOptions& options = {});

// The chart after a slider rerun: as GRAF, then the previous run's model index KURS_OLD,
// which the scale takes in. KURS_SCALE, the previous curve as it stood before the run chose
// which one to show, is only checked (check_index_chart), as the run checks it.
void GRAF2(Canvas& canvas, std::int32_t N, const INTEGER100& YEAR, const REAL100& KURS1,
           const REAL100& KURS2, const REAL100& KURS_SCALE, const REAL100& KURS_OLD,
           char decimal_separator, const IndexChartOptions& options = {});

}  // namespace lignara
