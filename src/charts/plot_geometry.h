#pragma once
// The geometry the chart window's plots share (index_plot.h, rate_plot.h): a plot frame
// inside the surface with room for the axes, their titles and the legend; points spread
// over the frame's width by their year or day, values cut to whole hundredths before they
// are scaled (chart_geometry.h); axis ticks on round steps, and labels thinned so that
// they never overlap, whatever the number of points.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/array1.h"
#include "charts/chart_geometry.h"
#include "view/canvas.h"

namespace lignara {

// Where the data lie on the surface: x from `left` (first point) to `right` (last point),
// y from `bottom` (scale 0) to `top` (the top of the scale).
struct PlotFrame {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// The frame of a surface W x H: margins for the value axis and its labels on the left,
// the legend above, the tick labels and the axis title below. A surface too small for the
// margins still gets a frame at least one pixel wide and high.
PlotFrame plot_frame(int W, int H);

// Font of every text of the charts, in points, and the width of one digit of it in
// pixels as the charts reckon it when they place texts (a digit of 9-point Arial at
// 96 dpi is 7 pixels wide at most).
inline constexpr int kChartFontSize = 9;
inline constexpr int kChartDigitWidth = 7;
// The width the charts reckon for a text of that font.
int chart_text_width(std::string_view text);

// `text` broken into lines at its blanks, each as wide as `width` pixels at most as the
// charts reckon widths; a word wider than that stands on a line of its own.
std::vector<std::string> wrapped_lines(std::string_view text, int width);

// An axis from `first` to `last` (years or days) needs two places to spread its points
// over: `first` == `last` leaves no step between them and is an ArithmeticError naming
// `chart`.
void check_axis_span(std::int64_t first, std::int64_t last, const char* chart);

// x of position `at` on an axis from `first` to `last`: spread evenly over the frame,
// rounded to the nearest pixel (halves to even). Checks the axis (check_axis_span) first.
int plot_x(const PlotFrame& frame, std::int64_t at, std::int64_t first, std::int64_t last,
            const char* chart);

// The step, in units of the axis, between labelled ticks: the smallest of 1, 2, 5, 10,
// 20, 50, ... whose ticks lie at least `min_pixels` apart at `pixels_per_unit`.
std::int64_t tick_step(double pixels_per_unit, int min_pixels);

// A value of the scale in hundredths as the value axis writes it: with as many decimals as
// the step between ticks needs (0.25 steps two, 0.5 steps one, whole steps none) and the
// decimal separator in force.
std::string scale_label(std::int64_t hundredths, std::int64_t step_hundredths,
                        char decimal_separator);

// The value axis on the left of the frame: its line, ticks and labels every `step`
// hundredths from 0 to `top_hundredths`, light grid lines across the frame, and its
// title turned along the axis, left of the labels.
void draw_value_axis(Canvas& canvas, const PlotFrame& frame, int top_hundredths,
                     std::string_view title, char decimal_separator);

// A value axis of a scale fitted to the data: from `bottom_hundredths` at the frame's
// bottom to `top_hundredths` at its top, ticks every `step_hundredths` (which both ends
// are multiples of), otherwise as above.
void draw_value_axis(Canvas& canvas, const PlotFrame& frame, std::int64_t bottom_hundredths,
                     std::int64_t top_hundredths, std::int64_t step_hundredths,
                     std::string_view title, char decimal_separator);

// A scale fitted to values from `low` to `high`: a margin of a twentieth of their span on
// either side, then widened to whole ticks of the smallest round step (in hundredths) that
// leaves at least `min_tick_pixels` between ticks over `pixels`; on a plot too low for four
// such ticks, at least a fifth of its height (and 16 pixels, a label's height) between
// ticks. A span of 0 gets a scale of 0.1 around its value.
struct FittedScale {
  std::int64_t bottom = 0;  // hundredths at the bottom of the frame
  std::int64_t top = 0;     // hundredths at the top
  std::int64_t step = 1;    // hundredths between ticks
};
FittedScale fitted_scale(double low, double high, int pixels, int min_tick_pixels = 40);

// The vertical title of a value axis, centred along the frame's height at `x`.
void draw_axis_title_up(Canvas& canvas, const PlotFrame& frame, int x, std::string_view title);

// What a legend entry shows of its series: the symbol matches what the chart draws; an
// area (a band, shaded years) is named by a swatch of its fill.
enum class LegendSymbol { line, line_and_marker, marker, swatch };

struct LegendEntry {
  std::string_view name;
  Rgb colour;
  int pen_width = 1;
  LineStyle style = LineStyle::solid;
  LegendSymbol symbol = LegendSymbol::line;
};

// The legend in a row above the frame, from its left edge; an entry that would pass the
// frame's right edge starts a new row 15 pixels below. A legend that needs more than two
// rows so starts at the surface's left edge instead. Returns the x after it, and in
// `row_y` (when given) the y of the row it ended on.
int draw_legend(Canvas& canvas, const PlotFrame& frame, const LegendEntry* entries, int count,
                int* row_y = nullptr);

// Where draw_legend puts a legend: the rows it takes, and the x after its last entry.
struct LegendExtent {
  int rows = 1;
  int end_x = 0;
};
LegendExtent legend_extent(const PlotFrame& frame, const LegendEntry* entries, int count);
// Legend rows lie this far apart; the first lies kLegendFirstRow above the frame.
inline constexpr int kLegendRowPixels = 15;
inline constexpr int kLegendFirstRow = 26;

// The positions (1..N) of a fit's calibration years and of its verification years.
struct FitPeriods {
  std::int32_t calibration_first = 1;
  std::int32_t calibration_last = 0;
  std::int32_t verification_first = 1;
  std::int32_t verification_last = 0;

  friend bool operator==(const FitPeriods&, const FitPeriods&) = default;
};

// The verification years' colour in every chart: orange, far from the navy of the
// calibration years (and of the model index) and the maroon of the chronology.
inline constexpr Rgb kVerificationColour{214, 110, 0};

// How every chart names the periods: "calibration years 1961-1983",
// "verification years 1984-2005".
std::string calibration_name(const FitPeriods& periods, const INTEGER100& YEAR);
std::string verification_name(const FitPeriods& periods, const INTEGER100& YEAR);

// Markers are drawn where neighbouring points lie at least this many pixels apart; closer
// than that they would merge into a band, and the line's corners show the points.
inline constexpr int kMarkerSpacing = 6;

// A value as a hover text writes it: up to four decimals, no trailing zeros, the decimal
// separator in force.
std::string point_value(double v, char decimal_separator);

// A value with exactly `decimals` decimals (no "-0"), the decimal separator in force: the
// hover texts of one chart write all their values so, so that they line up and compare.
std::string fixed_value(double v, int decimals, char decimal_separator);

}  // namespace lignara
