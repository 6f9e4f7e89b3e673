#include "charts/plot_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/error.h"

namespace lignara {

namespace {
// Margins of the plot frame: the value axis with its labels on the left, the legend and
// the value axis' title above, the tick labels and the axis title below.
constexpr int kLeftMargin = 64;
constexpr int kRightMargin = 20;
constexpr int kTopMargin = 40;
constexpr int kBottomMargin = 46;

// The axis lines stand this far outside the frame, so that a point on the frame's edge
// keeps its marker clear of them.
constexpr int kAxisGap = 6;

constexpr Rgb kGrid{225, 225, 225};

// Ticks of the value axis lie at least this far apart.
constexpr int kValueTickPixels = 40;
}  // namespace

PlotFrame plot_frame(int W, int H) {
  PlotFrame f;
  f.left = std::min(kLeftMargin, std::max(0, W - 2));
  f.right = std::max(f.left + 1, W - kRightMargin);
  f.top = std::min(kTopMargin, std::max(0, H - 2));
  f.bottom = std::max(f.top + 1, H - kBottomMargin);
  return f;
}

int chart_text_width(std::string_view text) {
  return static_cast<int>(text.size()) * kChartDigitWidth;
}

std::vector<std::string> wrapped_lines(std::string_view text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t blank = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, blank - at);
    at = blank + 1;
    if (word.empty()) continue;
    if (!line.empty() && chart_text_width(line) + chart_text_width(" ") + chart_text_width(word) > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void check_axis_span(std::int64_t first, std::int64_t last, const char* chart) {
  if (first == last) {
    throw ArithmeticError(fmt::format(
        "Division by zero in {}: a single point leaves no step between points; at least "
        "two are needed",
        chart));
  }
}

int plot_x(const PlotFrame& frame, std::int64_t at, std::int64_t first, std::int64_t last,
            const char* chart) {
  check_axis_span(first, last, chart);
  const double step = static_cast<double>(frame.width()) / static_cast<double>(last - first);
  // Ties to even in the default rounding mode.
  return frame.left + static_cast<int>(std::nearbyint(static_cast<double>(at - first) * step));
}

std::int64_t tick_step(double pixels_per_unit, int min_pixels) {
  if (!(pixels_per_unit > 0.0)) return 1;
  std::int64_t decade = 1;
  for (;;) {
    for (const std::int64_t m : {1, 2, 5}) {
      const std::int64_t step = m * decade;
      if (static_cast<double>(step) * pixels_per_unit >= min_pixels) return step;
    }
    if (decade > std::numeric_limits<std::int64_t>::max() / 100) return decade * 10;
    decade *= 10;
  }
}

std::string scale_label(std::int64_t hundredths, std::int64_t step_hundredths,
                        char decimal_separator) {
  const int decimals = step_hundredths % 100 == 0 ? 0 : (step_hundredths % 10 == 0 ? 1 : 2);
  std::string text = fmt::format("{:.{}f}", static_cast<double>(hundredths) / 100.0, decimals);
  std::replace(text.begin(), text.end(), '.', decimal_separator);
  return text;
}

void draw_value_axis(Canvas& canvas, const PlotFrame& frame, int top_hundredths,
                     std::string_view title, char decimal_separator) {
  const double DY = static_cast<double>(frame.height()) / top_hundredths;
  draw_value_axis(canvas, frame, 0, top_hundredths, tick_step(DY, kValueTickPixels), title,
                  decimal_separator);
}

void draw_axis_title_up(Canvas& canvas, const PlotFrame& frame, int x, std::string_view title) {
  canvas.set_font_size(kChartFontSize);
  const int middle = frame.top + frame.height() / 2;
  canvas.text_up(x, middle + chart_text_width(title) / 2, title);
}

FittedScale fitted_scale(double low, double high, int pixels, int min_tick_pixels) {
  if (!(high >= low)) std::swap(low, high);
  double span = high - low;
  if (span == 0.0) {
    low -= 0.05;
    high += 0.05;
    span = 0.1;
  }
  const double lo = (low - span / 20) * 100.0;
  const double hi = (high + span / 20) * 100.0;
  // The smallest round step whose ticks, over the span they cover, lie far enough apart.
  // A plot too low for four such steps takes ticks closer together, down to a label's
  // height, rather than a scale much wider than its data (a step chosen for the data's
  // span, then again for the span its ticks widened, ran away on a low plot to a scale of
  // -10 to 10 for values of 0 to 3). A plot lower still gets two steps.
  const double pixels_per_tick =
      std::min(static_cast<double>(min_tick_pixels), std::max(16.0, pixels / 5.0));
  FittedScale s;
  for (std::int64_t decade = 1;; decade *= 10) {
    for (const std::int64_t m : {1, 2, 5}) {
      s.step = m * decade;
      const auto step = static_cast<double>(s.step);
      s.bottom = static_cast<std::int64_t>(std::floor(lo / step)) * s.step;
      s.top = static_cast<std::int64_t>(std::ceil(hi / step)) * s.step;
      if (s.top == s.bottom) s.top += s.step;
      const std::int64_t intervals = (s.top - s.bottom) / s.step;
      if (static_cast<double>(pixels) >= static_cast<double>(intervals) * pixels_per_tick ||
          intervals <= 2) {
        return s;
      }
    }
  }
}

void draw_value_axis(Canvas& canvas, const PlotFrame& frame, std::int64_t bottom_hundredths,
                     std::int64_t top_hundredths, std::int64_t step,
                     std::string_view title, char decimal_separator) {
  const int axis_x = frame.left - kAxisGap;
  const double DY =
      static_cast<double>(frame.height()) / static_cast<double>(top_hundredths - bottom_hundredths);
  canvas.set_line_style(LineStyle::solid);
  canvas.set_font_size(kChartFontSize);
  for (std::int64_t h = bottom_hundredths; h <= top_hundredths; h += step) {
    const int y = static_cast<int>(std::trunc(static_cast<double>(frame.bottom) -
                                              static_cast<double>(h - bottom_hundredths) * DY));
    if (h > bottom_hundredths) {
      canvas.set_pen(kGrid, 1);
      canvas.line(frame.left, y, frame.right + 1, y);
    }
    canvas.set_pen(Rgb::black, 1);
    canvas.line(axis_x - 4, y, axis_x, y);
    const std::string label = scale_label(h, step, decimal_separator);
    canvas.text(axis_x - 6 - chart_text_width(label), y - 7, label);
  }
  canvas.set_pen(Rgb::black, 1);
  canvas.line(axis_x, frame.top, axis_x, frame.bottom + kAxisGap);
  draw_axis_title_up(canvas, frame, 2, title);
}

namespace {

// The wrapping rule of every legend: an entry that would leave the surface starts a row of
// its own below, so that a narrow chart (a figure one column wide) still names every curve.
// Calls `place` with each entry's x and y; returns the x after the last and the rows.
template <class Place>
LegendExtent lay_out_legend_from(int left, const PlotFrame& frame, const LegendEntry* entries,
                                 int count, Place place) {
  LegendExtent extent;
  int x = left;
  int y = frame.top - kLegendFirstRow;
  for (int i = 0; i < count; ++i) {
    const LegendEntry& e = entries[i];
    if (i > 0 && x + 34 + chart_text_width(e.name) > frame.right + 16) {
      x = left;
      y += kLegendRowPixels;
      ++extent.rows;
    }
    place(e, x, y);
    x += 34 + chart_text_width(e.name) + 20;
  }
  extent.end_x = x;
  return extent;
}

// From the frame's left edge; a legend that would need more than the two rows above the
// plot starts at the surface's left edge instead, over the value axis' labels, which
// leaves more of a narrow figure to the plot.
template <class Place>
LegendExtent lay_out_legend(const PlotFrame& frame, const LegendEntry* entries, int count,
                            Place place) {
  const auto nowhere = [](const LegendEntry&, int, int) {};
  int left = frame.left + 24;
  if (lay_out_legend_from(left, frame, entries, count, nowhere).rows > 2) left = 8;
  return lay_out_legend_from(left, frame, entries, count, place);
}

}  // namespace

LegendExtent legend_extent(const PlotFrame& frame, const LegendEntry* entries, int count) {
  return lay_out_legend(frame, entries, count, [](const LegendEntry&, int, int) {});
}

int draw_legend(Canvas& canvas, const PlotFrame& frame, const LegendEntry* entries, int count,
                int* row_y) {
  canvas.set_font_size(kChartFontSize);
  int last_y = frame.top - kLegendFirstRow;
  const LegendExtent extent =
      lay_out_legend(frame, entries, count, [&](const LegendEntry& e, int x, int y) {
        last_y = y;
        if (e.symbol == LegendSymbol::swatch) {
          canvas.fill_rect(e.colour, x, y - 5, x + 28, y + 6);
        } else {
          canvas.set_pen(e.colour, e.pen_width);
          if (e.symbol != LegendSymbol::marker) {
            canvas.set_line_style(e.style);
            canvas.line(x, y, x + 28, y);
          }
          canvas.set_line_style(LineStyle::solid);
          if (e.symbol != LegendSymbol::line) draw_marker(canvas, x + 14, y);
        }
        canvas.text(x + 34, y - 7, e.name);
      });
  if (row_y != nullptr) *row_y = last_y;
  return extent.end_x;
}

std::string calibration_name(const FitPeriods& periods, const INTEGER100& YEAR) {
  return fmt::format("calibration years {}-{}", YEAR[periods.calibration_first],
                     YEAR[periods.calibration_last]);
}

std::string verification_name(const FitPeriods& periods, const INTEGER100& YEAR) {
  return fmt::format("verification years {}-{}", YEAR[periods.verification_first],
                     YEAR[periods.verification_last]);
}

std::string point_value(double v, char decimal_separator) {
  std::string text = fmt::format("{:.4f}", v);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text == "-0") text = "0";
  std::replace(text.begin(), text.end(), '.', decimal_separator);
  return text;
}

std::string fixed_value(double v, int decimals, char decimal_separator) {
  std::string text = fmt::format("{:.{}f}", v, decimals);
  if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  std::replace(text.begin(), text.end(), '.', decimal_separator);
  return text;
}

}  // namespace lignara
