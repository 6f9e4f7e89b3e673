#include "charts/index_plot.h"

#include <algorithm>
#include <cmath>
#include <optional>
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
Scale make_scale(const Canvas& canvas, const PlotFrame& frame, std::int32_t N,
                 const INTEGER100& YEAR, double low, double high) {
  Scale s;
  s.W = canvas.width();
  s.H = canvas.height();
  s.frame = frame;
  s.values = fitted_scale(low, high, s.frame.height());
  s.DY = static_cast<double>(s.frame.height()) / static_cast<double>(s.values.top - s.values.bottom);
  s.first_year = YEAR[1];
  s.last_year = YEAR[N];
  s.year_pixels = static_cast<double>(s.frame.width()) / (s.last_year - s.first_year);
  return s;
}

// Points far enough apart get a marker; closer, the line's corners show them.
bool markers_shown(double year_pixels) {
  return year_pixels >= kMarkerSpacing;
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
  const bool spaced = markers_shown(s.year_pixels);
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

// What the data cover on the surface, column by column: the highest and the lowest pixel
// that a curve, marker, band or written value reaches there. Data are drawn on it as on
// any canvas, so that it measures exactly what the chart draws; a box whose columns the
// data reach only above or below it covers none of them.
class DataCover final : public Canvas {
 public:
  DataCover(int width, int height)
      : width_(width), height_(height), top_(static_cast<std::size_t>(std::max(width, 0)), kNone),
        bottom_(top_.size(), -kNone) {}

  int width() const override { return width_; }
  int height() const override { return height_; }
  void fill_rect(Rgb, int x1, int y1, int x2, int y2) override { cover(x1, y1, x2, y2); }
  void set_pen(Rgb, int width) override { pen_ = width; }
  void line(int x1, int y1, int x2, int y2) override { cover_segment(x1, y1, x2, y2, pen_); }
  void rect_outline(int x1, int y1, int x2, int y2) override { cover(x1, y1, x2, y2); }
  void set_font_size(int) override {}
  void text(int x, int y, std::string_view text) override {
    cover(x, y, x + chart_text_width(text), y + kTextPixels);
  }
  void fill_polygon(Rgb, std::span<const CanvasPoint> corners) override {
    // The area between the edges lies between their highest and lowest pixel.
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const CanvasPoint& a = corners[i];
      const CanvasPoint& b = corners[(i + 1) % corners.size()];
      cover_segment(a.x, a.y, b.x, b.y, 1);
    }
  }

  // Whether the box from (x1, y1) to (x2, y2) lies on the surface and no data come nearer
  // to it than `pad` pixels.
  bool clear(int x1, int y1, int x2, int y2, int pad) const {
    if (x1 < 0 || y1 < 0 || x2 > width_ || y2 > height_) return false;
    for (int x = std::max(0, x1 - pad); x <= std::min(width_ - 1, x2 + pad); ++x) {
      const auto c = static_cast<std::size_t>(x);
      if (top_[c] <= bottom_[c] && top_[c] <= y2 + pad && bottom_[c] >= y1 - pad) return false;
    }
    return true;
  }

 private:
  static constexpr int kNone = 1 << 30;
  // The height of a line of chart text.
  static constexpr int kTextPixels = 14;

  void cover(int x1, int y1, int x2, int y2) {
    for (int x = std::max(0, std::min(x1, x2)); x <= std::min(width_ - 1, std::max(x1, x2)); ++x) {
      const auto c = static_cast<std::size_t>(x);
      top_[c] = std::min({top_[c], y1, y2});
      bottom_[c] = std::max({bottom_[c], y1, y2});
    }
  }
  // A segment `pen` pixels wide: in each column, the part of it that crosses the column.
  void cover_segment(int x1, int y1, int x2, int y2, int pen) {
    const int half = (pen + 1) / 2;
    if (x1 == x2) {
      cover(x1 - half, y1 - half, x1 + half, y2 + half);
      return;
    }
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const double slope = static_cast<double>(y2 - y1) / (x2 - x1);
    for (int x = x1; x <= x2; ++x) {
      const double from = std::max(static_cast<double>(x1), x - 0.5);
      const double to = std::min(static_cast<double>(x2), x + 0.5);
      const double a = y1 + slope * (from - x1);
      const double b = y1 + slope * (to - x1);
      cover(x, static_cast<int>(std::floor(std::min(a, b))) - half, x,
            static_cast<int>(std::ceil(std::max(a, b))) + half);
    }
  }

  int width_;
  int height_;
  int pen_ = 1;
  std::vector<int> top_;
  std::vector<int> bottom_;
};

// Everything the chart draws of the data, whichever surface it goes to.
struct ChartData {
  std::int32_t N = 0;
  const INTEGER100* YEAR = nullptr;
  const REAL100* KURS1 = nullptr;
  const REAL100* KURS_OLD = nullptr;
  // The chronology with the years that have no model index in their place.
  INTEGER100 chronology_years;
  REAL100 chronology;
  std::int32_t chronology_n = 0;
  const IndexChartOptions* options = nullptr;
  char decimal_separator = '.';
};

void draw_band_of(Canvas& canvas, const Scale& s, const ChartData& d) {
  if (d.options->band != nullptr) draw_band(canvas, s, d.N, *d.YEAR, *d.options->band);
}

// One width for every curve, in every run: a rerun changes which curves are drawn, not how
// heavy they look.
void draw_curves(Canvas& canvas, const Scale& s, const ChartData& d) {
  const bool values = d.options->show_values;
  draw_series(canvas, s, d.N, *d.YEAR, *d.KURS1, Rgb::navy, kCurveWidth, kModelStyle, values,
              d.decimal_separator);
  draw_series(canvas, s, d.chronology_n, d.chronology_years, d.chronology, Rgb::maroon,
              kCurveWidth, kChronologyStyle, values, d.decimal_separator);
  if (d.KURS_OLD != nullptr) {
    draw_series(canvas, s, d.N, *d.YEAR, *d.KURS_OLD, Rgb::green, kCurveWidth, kPreviousStyle,
                false, d.decimal_separator);
  }
}

// x of the edge half a year before (-1) or after (+1) the year at position i, on the frame.
int half_year_edge(const Scale& s, std::int32_t year, int side) {
  const double x = s.frame.left + (year - s.first_year + 0.5 * side) * s.year_pixels;
  return std::clamp(static_cast<int>(std::nearbyint(x)), s.frame.left, s.frame.right + 1);
}

// Each period as a strip over the frame's height, from half a year before its first year
// to half a year after its last, so that the two meet between their years.
void shade_periods(Canvas& canvas, const Scale& s, const INTEGER100& YEAR, const FitPeriods& p) {
  const auto strip = [&](Rgb colour, std::int32_t first, std::int32_t last) {
    canvas.fill_rect(colour, half_year_edge(s, YEAR[first], -1), s.frame.top,
                     half_year_edge(s, YEAR[last], 1), s.frame.bottom + 1);
  };
  strip(kCalibrationShade, p.calibration_first, p.calibration_last);
  strip(kVerificationShade, p.verification_first, p.verification_last);
}

struct Box {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

constexpr int kBoxHeight = 20;
// Data keep at least this far from the statistics' box.
constexpr int kBoxPad = 3;

// Where the statistics' box goes on a chart whose legend ends as `legend` says above
// `base` (the frame before any row is added), over the data as `scale` lays them out, or
// nothing when no place on or beside the plot is clear of them.
std::optional<Box> clear_place(const Canvas& canvas, const Scale& s, const ChartData& d,
                               const PlotFrame& base, const LegendExtent& legend, int w) {
  DataCover cover(canvas.width(), canvas.height());
  draw_band_of(cover, s, d);
  draw_curves(cover, s, d);
  const PlotFrame& f = s.frame;
  const int h = kBoxHeight;
  const int last_row = base.top - kLegendFirstRow + (legend.rows - 1) * kLegendRowPixels;
  std::vector<Box> places;
  // Beside the legend's last row, if the box clears its last entry and, over the frame's
  // width, the value axis' labels.
  if (f.right - w >= std::max(legend.end_x - 12, f.left)) {
    places.push_back({f.right - w, last_row - h / 2, w, h});
  }
  // The plot's corners, where the plot is wide enough for the box.
  if (w + 8 <= f.width()) {
    places.push_back({f.right - w - 4, f.top + 4, w, h});
    places.push_back({f.left + 4, f.top + 4, w, h});
    places.push_back({f.right - w - 4, f.bottom - h - 4, w, h});
    places.push_back({f.left + 4, f.bottom - h - 4, w, h});
  }
  for (const Box& b : places) {
    if (cover.clear(b.x, b.y, b.x + b.w, b.y + b.h, kBoxPad)) return b;
  }
  return std::nullopt;
}

void draw_statistics_box(Canvas& canvas, const Box& b, std::string_view text) {
  canvas.fill_rect(Rgb::white, b.x, b.y, b.x + b.w, b.y + b.h);
  canvas.set_pen(Rgb::black, 1);
  canvas.set_line_style(LineStyle::solid);
  canvas.rect_outline(b.x, b.y, b.x + b.w, b.y + b.h);
  canvas.set_font_size(kChartFontSize);
  canvas.text(b.x + 6, b.y + 3, text);
}

// The legend names what is drawn: the curves (with markers where they have them, as
// draw_series draws them), then the areas by a swatch of their fill. `calibration` and
// `verification` name a fit's periods, when there are any.
std::vector<LegendEntry> legend_entries(const ChartData& d, const PlotFrame& base,
                                        const std::string& calibration,
                                        const std::string& verification) {
  const INTEGER100& YEAR = *d.YEAR;
  const LegendSymbol symbol =
      markers_shown(static_cast<double>(base.width()) / (YEAR[d.N] - YEAR[1]))
          ? LegendSymbol::line_and_marker
          : LegendSymbol::line;
  std::vector<LegendEntry> legend = {
      {"Model index", Rgb::navy, kCurveWidth, kModelStyle, symbol},
      {"Chronology", Rgb::maroon, kCurveWidth, kChronologyStyle, symbol},
  };
  if (d.KURS_OLD != nullptr) {
    legend.push_back({"Previous model index", Rgb::green, kCurveWidth, kPreviousStyle, symbol});
  }
  const auto swatch = [&legend](std::string_view name, Rgb fill) {
    legend.push_back({name, fill, 1, LineStyle::solid, LegendSymbol::swatch});
  };
  if (d.options->band != nullptr) swatch(d.options->band->name, kIndexBandColour);
  if (d.options->periods != nullptr) {
    swatch(calibration, kCalibrationShade);
    swatch(verification, kVerificationShade);
  }
  return legend;
}

// The frame's top moved down to `top`, leaving the frame at least a pixel high.
void lower_top(PlotFrame& frame, int top) {
  frame.top = std::min(std::max(frame.top, top), frame.bottom - 1);
}

void draw_chart(Canvas& canvas, std::int32_t N, const INTEGER100& YEAR, const REAL100& KURS1,
                const REAL100& KURS2, const REAL100* KURS_SCALE, const REAL100* KURS_OLD,
                char decimal_separator, const IndexChartOptions& options) {
  if (N <= 0) return;
  // What the check refuses is refused here too, before anything is drawn.
  scale_top(N, YEAR, largest_value(N, KURS1, KURS2, KURS_SCALE, options.band));
  ChartData d;
  d.N = N;
  d.YEAR = &YEAR;
  d.KURS1 = &KURS1;
  d.KURS_OLD = KURS_OLD;
  d.options = &options;
  d.decimal_separator = decimal_separator;
  d.chronology_n = with_gaps(N, YEAR, KURS2, options.chronology_gaps, d.chronology_years,
                             d.chronology);
  double low = smallest_value(N, KURS1, KURS2, KURS_OLD, options.band);
  double high = largest_value(N, KURS1, KURS2, KURS_OLD, options.band);
  for (const YearValue& g : options.chronology_gaps) {
    low = std::min(low, g.value);
    high = std::max(high, g.value);
  }

  const PlotFrame base = plot_frame(canvas.width(), canvas.height());
  const std::string calibration =
      options.periods != nullptr ? calibration_name(*options.periods, YEAR) : std::string();
  const std::string verification =
      options.periods != nullptr ? verification_name(*options.periods, YEAR) : std::string();
  const std::vector<LegendEntry> legend = legend_entries(d, base, calibration, verification);
  const int entries = static_cast<int>(legend.size());
  const LegendExtent extent = legend_extent(base, legend.data(), entries);
  // Rows past the two the margin holds push the plot down, and a little more, for such a
  // legend starts over the value axis' labels (legend_extent).
  PlotFrame frame = base;
  if (extent.rows > 2) lower_top(frame, base.top + (extent.rows - 2) * kLegendRowPixels + 4);
  Scale s = make_scale(canvas, frame, N, YEAR, low, high);
  std::optional<Box> box;
  if (!options.statistics.empty()) {
    const int w = chart_text_width(options.statistics) + 12;
    box = clear_place(canvas, s, d, base, extent, w);
    if (!box) {
      // A row of its own under the legend, right-aligned with the plot.
      const int last_row = base.top - kLegendFirstRow + (extent.rows - 1) * kLegendRowPixels;
      box = Box{std::max(2, frame.right - w), last_row + 10, w, kBoxHeight};
      lower_top(frame, box->y + box->h + 9);
      s = make_scale(canvas, frame, N, YEAR, low, high);
    }
  }

  canvas.fill_rect(Rgb::white, 0, 0, s.W, s.H);
  if (options.periods != nullptr) shade_periods(canvas, s, YEAR, *options.periods);
  draw_band_of(canvas, s, d);
  draw_value_axis(canvas, s.frame, s.values.bottom, s.values.top, s.values.step, "Index",
                  decimal_separator);
  draw_year_axis(canvas, s);
  draw_curves(canvas, s, d);
  draw_legend(canvas, base, legend.data(), entries);
  if (box) draw_statistics_box(canvas, *box, options.statistics);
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
