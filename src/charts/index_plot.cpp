#include "charts/index_plot.h"

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "charts/plot_geometry.h"
#include "io/general_format.h"

namespace lignara {

namespace {

constexpr const char* kChart = "the index chart";
constexpr int kValueDigits = 5;
// A year label is four digits; labelled years lie at least this far apart.
constexpr int kYearLabelPixels = 4 * kChartDigitWidth + 8;
// Unlabelled years get a short tick where they lie at least this far apart.
constexpr int kMinorTickPixels = 3;

constexpr LineStyle kModelStyle = LineStyle::solid;
constexpr LineStyle kChronologyStyle = LineStyle::dashed;
constexpr LineStyle kPreviousStyle = LineStyle::dotted;
constexpr int kCurveWidth = 2;

struct Scale {
  PlotFrame frame;
  int W = 0;
  int H = 0;
  FittedScale values;  // hundredths at the bottom and top of the frame, and between ticks
  double DY = 0.0;     // pixels per hundredth
  std::int32_t first_year = 0;
  std::int32_t last_year = 0;
  double year_pixels = 0.0;  // pixels from one year to the next

  int x(std::int32_t year) const { return plot_x(frame, year, first_year, last_year, kChart); }
  // Rounded to the nearest pixel: an index is no longer cut to hundredths, which on a
  // scale fitted to the data would show as steps.
  int y(double v) const {
    const double at = static_cast<double>(frame.bottom) -
                      (100.0 * v - static_cast<double>(values.bottom)) * DY;
    return static_cast<int>(std::clamp(std::nearbyint(at), -16'777'216.0, 16'777'216.0));
  }
};

// The lowest value drawn, of the same series as largest_value.
double smallest_value(std::int32_t N, const REAL100& KURS1, const REAL100& KURS2,
                      const REAL100* KURS_OLD, const IndexBand* band) {
  double low = KURS1[1];
  for (int i = 1; i <= N; ++i) {
    low = std::min({low, KURS1[i], KURS2[i]});
    if (KURS_OLD != nullptr) low = std::min(low, (*KURS_OLD)[i]);
    if (band != nullptr) low = std::min(low, band->low[i]);
  }
  return low;
}

void take_max(double& MAX_Y, std::int32_t N, const REAL100& series) {
  for (int i = 1; i <= N; ++i) {
    if (series[i] > MAX_Y) MAX_Y = series[i];
  }
}

// The largest value the scale takes in: of the model index, the chronology and, after a
// rerun, the previous curve as it stood before the run chose which one to show.
double largest_value(std::int32_t N, const REAL100& KURS1, const REAL100& KURS2,
                     const REAL100* KURS_SCALE, const IndexBand* band) {
  double MAX_Y = KURS1[1];
  take_max(MAX_Y, N, KURS1);
  take_max(MAX_Y, N, KURS2);
  if (KURS_SCALE != nullptr) take_max(MAX_Y, N, *KURS_SCALE);
  if (band != nullptr) take_max(MAX_Y, N, band->high);
  return MAX_Y;
}

// INT_Y of the scale; refuses a scale or a year axis the chart cannot draw.
int scale_top(std::int32_t N, const INTEGER100& YEAR, double MAX_Y) {
  const int INT_Y = chart_top(MAX_Y, kChart);
  check_axis_span(YEAR[1], YEAR[N], kChart);
  return INT_Y;
}

// The scale runs over the values drawn, with a margin, rather than from 0: indices vary
// around 1 by a few tenths, which a scale from 0 would squeeze into its upper half.
Scale make_scale(const Canvas& canvas, std::int32_t N, const INTEGER100& YEAR, double low,
                 double high) {
  Scale s;
  s.W = canvas.width();
  s.H = canvas.height();
  s.frame = plot_frame(s.W, s.H);
  s.values = fitted_scale(low, high, s.frame.height());
  s.DY = static_cast<double>(s.frame.height()) / static_cast<double>(s.values.top - s.values.bottom);
  s.first_year = YEAR[1];
  s.last_year = YEAR[N];
  s.year_pixels = static_cast<double>(s.frame.width()) / (s.last_year - s.first_year);
  return s;
}

// Neighbours in the series are joined only when they are neighbouring years.
bool joined(const INTEGER100& YEAR, int i) {
  return YEAR[i + 1] == YEAR[i] + 1;
}

void draw_year_axis(Canvas& canvas, const Scale& s) {
  const PlotFrame& f = s.frame;
  const int axis_y = f.bottom + 6;
  canvas.set_pen(Rgb::black, 1);
  canvas.set_line_style(LineStyle::solid);
  canvas.line(f.left - 6, axis_y, f.right + 1, axis_y);
  const std::int64_t step = tick_step(s.year_pixels, kYearLabelPixels);
  const bool minor = s.year_pixels >= kMinorTickPixels;
  canvas.set_font_size(kChartFontSize);
  for (std::int32_t year = s.first_year; year <= s.last_year; ++year) {
    const bool labelled = year % step == 0 || step == 1;
    if (!labelled && !minor) continue;
    const int x = s.x(year);
    canvas.line(x, axis_y, x, axis_y + (labelled ? 5 : 3));
    if (labelled) {
      const std::string text = std::to_string(year);
      canvas.text(x - chart_text_width(text) / 2, axis_y + 7, text);
    }
  }
  canvas.text(f.left + f.width() / 2 - chart_text_width("Year") / 2, s.H - 18, "Year");
}

// One curve: segments between neighbouring years, markers where the points lie far enough
// apart or stand alone, and the values written beside the points if asked.
void draw_series(Canvas& canvas, const Scale& s, std::int32_t N, const INTEGER100& YEAR,
                 const REAL100& series, Rgb colour, int pen_width, LineStyle style,
                 bool show_values, char decimal_separator) {
  canvas.set_pen(colour, pen_width);
  canvas.set_line_style(style);
  for (int i = 1; i <= N - 1; ++i) {
    if (joined(YEAR, i)) {
      canvas.line(s.x(YEAR[i]), s.y(series[i]), s.x(YEAR[i + 1]), s.y(series[i + 1]));
    }
  }
  canvas.set_line_style(LineStyle::solid);
  const bool spaced = s.year_pixels >= kMarkerSpacing;
  for (int i = 1; i <= N; ++i) {
    const bool alone = (i == 1 || !joined(YEAR, i - 1)) && (i == N || !joined(YEAR, i));
    if (spaced || alone) draw_marker(canvas, s.x(YEAR[i]), s.y(series[i]));
  }
  if (show_values) {
    canvas.set_font_size(kChartFontSize);
    for (int i = 1; i <= N; ++i) {
      // Beside the point, pulled back from the right edge so that the last one stays on it.
      const std::string text = format_general(series[i], kValueDigits, decimal_separator);
      const int x = std::min(s.x(YEAR[i]), s.W - chart_text_width(text));
      canvas.text(x, s.y(series[i]) - 20, text);
    }
  }
}

// The band as one filled area per run of neighbouring years: along the high values, then
// back along the low ones. A year standing alone gets a bar as wide as its marker.
void draw_band(Canvas& canvas, const Scale& s, std::int32_t N, const INTEGER100& YEAR,
               const IndexBand& band) {
  std::vector<CanvasPoint> corners;
  int first = 1;
  for (int i = 1; i <= N; ++i) {
    if (i < N && joined(YEAR, i)) continue;
    // Years first..i are neighbours.
    if (first == i) {
      const int x = s.x(YEAR[i]);
      canvas.fill_rect(kIndexBandColour, x - 2, s.y(band.high[i]), x + 2, s.y(band.low[i]) + 1);
    } else {
      corners.clear();
      for (int k = first; k <= i; ++k) corners.push_back({s.x(YEAR[k]), s.y(band.high[k])});
      for (int k = i; k >= first; --k) corners.push_back({s.x(YEAR[k]), s.y(band.low[k])});
      canvas.fill_polygon(kIndexBandColour, corners);
    }
    first = i + 1;
  }
}

// The band's legend entry: a swatch of its fill after the other entries.
void draw_band_legend(Canvas& canvas, const PlotFrame& f, int x, const std::string& name) {
  const int y = f.top - 26;
  canvas.fill_rect(kIndexBandColour, x, y - 5, x + 28, y + 6);
  canvas.set_font_size(kChartFontSize);
  canvas.text(x + 34, y - 7, name);
}

// Every value with three decimals, as the chronology files give indices: 1.285 beside
// 1.338, never 1.2848 beside 1.338.
void describe_points(Canvas& canvas, const Scale& s, std::int32_t N, const INTEGER100& YEAR,
                     const REAL100& model, const REAL100& chronology, const REAL100* previous,
                     char sep) {
  for (int i = 1; i <= N; ++i) {
    std::string text = fmt::format("{}: model {}, chronology {}", YEAR[i],
                                   fixed_value(model[i], 3, sep), fixed_value(chronology[i], 3, sep));
    if (previous != nullptr) text += ", previous model " + fixed_value((*previous)[i], 3, sep);
    canvas.describe_point(s.x(YEAR[i]), s.y(model[i]), text);
  }
}

// Positions 1..N of YEAR and KURS2 with the years of `gaps` inserted in order; returns
// their count.
std::int32_t with_gaps(std::int32_t N, const INTEGER100& YEAR, const REAL100& KURS2,
                       std::span<const YearValue> gaps, INTEGER100& years, REAL100& values) {
  std::int32_t n = 0;
  std::size_t g = 0;
  const auto put = [&](std::int32_t year, double value) {
    ++n;
    years[n] = year;
    values[n] = value;
  };
  for (int i = 1; i <= N; ++i) {
    while (g < gaps.size() && gaps[g].year < YEAR[i]) {
      put(gaps[g].year, gaps[g].value);
      ++g;
    }
    put(YEAR[i], KURS2[i]);
  }
  return n;
}

void draw_chart(Canvas& canvas, std::int32_t N, const INTEGER100& YEAR, const REAL100& KURS1,
                const REAL100& KURS2, const REAL100* KURS_SCALE, const REAL100* KURS_OLD,
                char decimal_separator, const IndexChartOptions& options) {
  if (N <= 0) return;
  // What the check refuses is refused here too, before anything is drawn.
  scale_top(N, YEAR, largest_value(N, KURS1, KURS2, KURS_SCALE, options.band));
  // The chronology with the years that have no model index in their place.
  INTEGER100 chronology_years;
  REAL100 chronology;
  const std::int32_t chronology_n = with_gaps(N, YEAR, KURS2, options.chronology_gaps,
                                              chronology_years, chronology);
  double low = smallest_value(N, KURS1, KURS2, KURS_OLD, options.band);
  double high = largest_value(N, KURS1, KURS2, KURS_OLD, options.band);
  for (const YearValue& g : options.chronology_gaps) {
    low = std::min(low, g.value);
    high = std::max(high, g.value);
  }
  const Scale s = make_scale(canvas, N, YEAR, low, high);

  canvas.fill_rect(Rgb::white, 0, 0, s.W, s.H);
  if (options.band != nullptr) draw_band(canvas, s, N, YEAR, *options.band);
  draw_value_axis(canvas, s.frame, s.values.bottom, s.values.top, s.values.step, "Index",
                  decimal_separator);
  draw_year_axis(canvas, s);
  // One width for every curve, in every run: a rerun changes which curves are drawn, not
  // how heavy they look.
  draw_series(canvas, s, N, YEAR, KURS1, Rgb::navy, kCurveWidth, kModelStyle,
              options.show_values, decimal_separator);
  draw_series(canvas, s, chronology_n, chronology_years, chronology, Rgb::maroon, kCurveWidth,
              kChronologyStyle, options.show_values, decimal_separator);
  if (KURS_OLD != nullptr) {
    draw_series(canvas, s, N, YEAR, *KURS_OLD, Rgb::green, kCurveWidth, kPreviousStyle, false,
                decimal_separator);
  }
  // The legend shows markers where the curves have them (draw_series).
  const LegendSymbol symbol = s.year_pixels >= kMarkerSpacing ? LegendSymbol::line_and_marker
                                                              : LegendSymbol::line;
  const LegendEntry legend[] = {
      {"Model index", Rgb::navy, kCurveWidth, kModelStyle, symbol},
      {"Chronology", Rgb::maroon, kCurveWidth, kChronologyStyle, symbol},
      {"Previous model index", Rgb::green, kCurveWidth, kPreviousStyle, symbol},
  };
  const int legend_end = draw_legend(canvas, s.frame, legend, KURS_OLD != nullptr ? 3 : 2);
  if (options.band != nullptr) draw_band_legend(canvas, s.frame, legend_end, options.band->name);
  describe_points(canvas, s, N, YEAR, KURS1, KURS2, KURS_OLD, decimal_separator);
}

}  // namespace

void check_index_chart(std::int32_t N, const INTEGER100& YEAR, const REAL100& KURS1,
                       const REAL100& KURS2, const REAL100* KURS_SCALE, const IndexBand* band) {
  if (N <= 0) return;
  scale_top(N, YEAR, largest_value(N, KURS1, KURS2, KURS_SCALE, band));
}

void GRAF(Canvas& canvas, std::int32_t N, const INTEGER100& YEAR, const REAL100& KURS1,
          const REAL100& KURS2, char decimal_separator, const IndexChartOptions& options) {
  draw_chart(canvas, N, YEAR, KURS1, KURS2, nullptr, nullptr, decimal_separator, options);
}

void GRAF2(Canvas& canvas, std::int32_t N, const INTEGER100& YEAR, const REAL100& KURS1,
           const REAL100& KURS2, const REAL100& KURS_SCALE, const REAL100& KURS_OLD,
           char decimal_separator, const IndexChartOptions& options) {
  draw_chart(canvas, N, YEAR, KURS1, KURS2, &KURS_SCALE, &KURS_OLD, decimal_separator, options);
}

}  // namespace lignara
