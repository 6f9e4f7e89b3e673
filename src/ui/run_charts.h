#pragma once
// The two charts of a completed run as the chart window keeps them: the series GRAF (or
// GRAF2 after a slider rerun) and GRAF_RATE draw, kept so that the charts can be drawn
// again at any size, the CSV behind them, and the year a click on the index chart picks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/array1.h"
#include "charts/index_plot.h"
#include "view/canvas.h"

namespace lignara {

// The series of the index chart.
struct IndexSeries {
  std::int32_t N = 0;
  INTEGER100 years;
  REAL100 model;
  REAL100 chronology;
  // After a slider rerun: the previous run's model index, and the curve the scale takes in.
  bool with_previous = false;
  REAL100 previous;
  REAL100 previous_scale;
  // While the run uses the set an ensemble was fitted around: the ensemble's band.
  std::optional<IndexBand> band;
  // The chronology of the years between the first and the last that have no model index.
  std::vector<YearValue> chronology_gaps;
  // While the runs use a fit's inputs: its calibration and verification years.
  std::optional<FitPeriods> periods;
  char decimal_separator = '.';
};

// The series of the growth-rate chart.
struct RateSeries {
  ARRAY366 soil;         // GRW
  ARRAY366 temperature;  // GRT
  std::int32_t first_month = 1;  // day 1 is the first of this month (the growth year's)
};

// The index chart of `s` on `canvas`: GRAF, or GRAF2 with the previous curve; each
// point's value written beside it if `show_values`, and `statistics` boxed on it when
// not empty.
void draw_index_chart(Canvas& canvas, const IndexSeries& s, bool show_values,
                      std::string_view statistics = {});
// The growth-rate chart of `r` over every day of the year (GRAF_RATE).
void draw_rate_chart(Canvas& canvas, const RateSeries& r);

// The series behind each chart as CSV: comma-separated, point decimals, CR LF line ends;
// the header alone before any run (nullptr). Every year from the first to the last has a
// row; a year the run skipped (no climate) has its fields empty. The index chart's gains the band's two
// columns when it draws one.
std::string index_csv(const IndexSeries* s);
std::string rate_csv(const RateSeries* r);

// The year whose point lies nearest across to `x` on the index chart of `s` drawn `width`
// pixels wide, if it lies within half a year's step (or 3 pixels, whichever is more).
std::optional<std::int32_t> year_at(const IndexSeries& s, int width, int height, int x);

}  // namespace lignara
