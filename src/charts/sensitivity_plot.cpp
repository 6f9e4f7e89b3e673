#include "charts/sensitivity_plot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "charts/chart_geometry.h"
#include "charts/plot_geometry.h"

namespace lignara {

namespace {

constexpr Rgb kCellFrame{200, 200, 200};
constexpr Rgb kZeroLine{225, 225, 225};
constexpr Rgb kBest{0, 150, 0};

// The title's lines above the plots: each this high, and the plots this far below the last.
constexpr int kTitleLinePixels = 14;
constexpr int kTitleGap = 12;
// Margins of one plot inside its cell: r labels on the left, the parameter's name above,
// the ends of its range below.
constexpr int kCellLeft = 40;
constexpr int kCellRight = 12;
constexpr int kCellTop = 22;
constexpr int kCellBottom = 24;

// The r scale shared by all plots: the smallest and largest r of any point, widened to
// tenths so that the labels at its ends are round.
struct RScale {
  double low = 0.0;
  double high = 1.0;
};

RScale r_scale(const std::vector<SweepCurve>& curves) {
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (const SweepCurve& c : curves) {
    for (const std::optional<double>& r : c.r) {
      if (!r) continue;
      low = std::min(low, *r);
      high = std::max(high, *r);
    }
  }
  if (low > high) return {};
  RScale s{std::floor(low * 10.0) / 10.0, std::ceil(high * 10.0) / 10.0};
  if (s.high - s.low < 0.1) s.high = s.low + 0.1;
  return s;
}

// Columns of the grid: the choice that gives the plots the most room at a width of about
// 1.3 times their height, which suits a curve over a slider's range.
int grid_columns(int W, int H, int n, int title_height) {
  int best = 1;
  double best_size = -1.0;
  for (int cols = 1; cols <= n; ++cols) {
    const int rows = (n + cols - 1) / cols;
    const double w = static_cast<double>(W) / cols;
    const double h = static_cast<double>(H - title_height) / rows;
    const double size = std::min(w / 1.3, h);
    if (size > best_size) {
      best_size = size;
      best = cols;
    }
  }
  return best;
}

struct Cell {
  PlotFrame frame;
  RScale r;
  double v_low = 0.0;
  double v_high = 1.0;

  int x(double v) const {
    if (!(v_high > v_low)) return frame.left + frame.width() / 2;
    return frame.left +
           static_cast<int>(std::lround((v - v_low) / (v_high - v_low) * frame.width()));
  }
  int y(double r_value) const {
    return frame.bottom -
           static_cast<int>(std::lround((r_value - r.low) / (r.high - r.low) * frame.height()));
  }
};

std::string r_text(double r, char sep) {
  std::string t = fmt::format("{:.1f}", r);
  if (t == "-0.0") t = "0.0";
  std::replace(t.begin(), t.end(), '.', sep);
  return t;
}

void draw_cell(Canvas& canvas, const Cell& c, const SweepCurve& curve, std::size_t rank,
               const std::optional<std::size_t>& best, char sep) {
  const PlotFrame& f = c.frame;
  canvas.set_line_style(LineStyle::solid);
  canvas.set_pen(kCellFrame, 1);
  canvas.rect_outline(f.left, f.top, f.right + 1, f.bottom + 1);
  if (c.r.low < 0.0 && c.r.high > 0.0) {
    canvas.set_pen(kZeroLine, 1);
    canvas.line(f.left + 1, c.y(0.0), f.right, c.y(0.0));
  }

  canvas.set_font_size(kChartFontSize);
  // Short enough for a plot of a sixth of the window.
  const std::string title =
      fmt::format("{}. {}  Δr {}", rank + 1, curve.caption.empty() ? curve.name : curve.caption,
                  point_value(curve.r_range, sep));
  canvas.text(f.left, f.top - 18, title);
  for (const double r : {c.r.low, c.r.high}) {
    const std::string t = r_text(r, sep);
    canvas.text(f.left - 4 - chart_text_width(t), c.y(r) - 7, t);
  }
  if (!curve.values.empty()) {
    const std::string lo = point_value(curve.values.front(), sep);
    const std::string hi = point_value(curve.values.back(), sep);
    canvas.text(f.left, f.bottom + 4, lo);
    canvas.text(f.right - chart_text_width(hi), f.bottom + 4, hi);
  }

  // The current value: a dotted line across the plot, so that it shows where the curve
  // has a gap too.
  if (curve.current < curve.values.size()) {
    const int x = c.x(curve.values[curve.current]);
    canvas.set_pen(Rgb::maroon, 1);
    canvas.set_line_style(LineStyle::dotted);
    canvas.line(x, f.top + 1, x, f.bottom);
    canvas.set_line_style(LineStyle::solid);
  }

  // The curve; a failed point leaves a gap.
  canvas.set_pen(Rgb::navy, 1);
  const std::size_t n = std::min(curve.values.size(), curve.r.size());
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (curve.r[i] && curve.r[i + 1]) {
      canvas.line(c.x(curve.values[i]), c.y(*curve.r[i]), c.x(curve.values[i + 1]),
                  c.y(*curve.r[i + 1]));
    }
  }
  const bool spaced = n > 1 && f.width() / static_cast<double>(n - 1) >= kMarkerSpacing;
  for (std::size_t i = 0; i < n; ++i) {
    if (!curve.r[i]) continue;
    const bool alone = (i == 0 || !curve.r[i - 1]) && (i + 1 == n || !curve.r[i + 1]);
    if (spaced || alone) draw_marker(canvas, c.x(curve.values[i]), c.y(*curve.r[i]));
  }
  if (curve.current < n && curve.r[curve.current]) {
    canvas.set_pen(Rgb::maroon, 2);
    draw_marker(canvas, c.x(curve.values[curve.current]), c.y(*curve.r[curve.current]));
  }
  if (best) {
    const int x = c.x(curve.values[*best]);
    const int y = c.y(*curve.r[*best]);
    canvas.fill_rect(kBest, x - 3, y - 3, x + 4, y + 4);
    canvas.set_pen(Rgb::black, 1);
    canvas.rect_outline(x - 4, y - 4, x + 5, y + 5);
  }

  for (std::size_t i = 0; i < n; ++i) {
    if (!curve.r[i]) continue;
    // r with the decimals of the axis labels and one more, the same for every point.
    std::string note = fmt::format(
        "{} {}{}: r {}", curve.caption.empty() ? curve.name : curve.caption,
        point_value(curve.values[i], sep), curve.unit, fixed_value(*curve.r[i], 4, sep));
    if (i == curve.current) note += " (current value)";
    if (best && i == *best) note += " (best; click to move the slider here)";
    canvas.describe_point(c.x(curve.values[i]), c.y(*curve.r[i]), note);
  }
}

}  // namespace

std::optional<std::size_t> best_point(const SweepCurve& curve) {
  std::optional<std::size_t> best;
  const std::size_t n = std::min(curve.values.size(), curve.r.size());
  const double current = curve.current < curve.values.size() ? curve.values[curve.current] : 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!curve.r[i]) continue;
    if (!best || *curve.r[i] > *curve.r[*best] ||
        (*curve.r[i] == *curve.r[*best] &&
         std::abs(curve.values[i] - current) < std::abs(curve.values[*best] - current))) {
      best = i;
    }
  }
  return best;
}

std::vector<SweepTarget> draw_sensitivity_plot(Canvas& canvas,
                                               const std::vector<SweepCurve>& curves,
                                               char decimal_separator) {
  const int W = canvas.width();
  const int H = canvas.height();
  canvas.fill_rect(Rgb::white, 0, 0, W, H);
  canvas.set_font_size(kChartFontSize);
  std::vector<SweepTarget> targets;
  if (curves.empty()) {
    canvas.text(10, 8, "No sensitivity yet: it is computed after every run.");
    return targets;
  }
  // Wrapped at the surface's width: a docked chart window on a laptop is narrower than
  // the title's one line.
  const std::vector<std::string> title = wrapped_lines(
      "r as each slider sweeps its range, the others held; ranked by how much r can "
      "change. Maroon: current value. Green: best value, click it to move the slider "
      "there and run again.",
      W - 20);
  for (std::size_t i = 0; i < title.size(); ++i) {
    canvas.text(10, 6 + static_cast<int>(i) * kTitleLinePixels, title[i]);
  }
  const int title_height = static_cast<int>(title.size()) * kTitleLinePixels + kTitleGap;

  const int n = static_cast<int>(curves.size());
  const int cols = grid_columns(W, H, n, title_height);
  const int rows = (n + cols - 1) / cols;
  const int cell_w = W / cols;
  const int cell_h = std::max(1, (H - title_height) / rows);
  const RScale r = r_scale(curves);
  for (int k = 0; k < n; ++k) {
    const SweepCurve& curve = curves[static_cast<std::size_t>(k)];
    const int x0 = (k % cols) * cell_w;
    const int y0 = title_height + (k / cols) * cell_h;
    Cell c;
    c.frame.left = x0 + kCellLeft;
    c.frame.right = std::max(c.frame.left + 1, x0 + cell_w - kCellRight);
    c.frame.top = y0 + kCellTop;
    c.frame.bottom = std::max(c.frame.top + 1, y0 + cell_h - kCellBottom);
    c.r = r;
    if (!curve.values.empty()) {
      c.v_low = curve.values.front();
      c.v_high = curve.values.back();
    }
    const std::optional<std::size_t> best = best_point(curve);
    draw_cell(canvas, c, curve, static_cast<std::size_t>(k), best, decimal_separator);
    if (best) {
      targets.push_back({static_cast<std::size_t>(k), *best, curve.values[*best],
                         c.x(curve.values[*best]), c.y(*curve.r[*best])});
    }
  }
  return targets;
}

std::optional<SweepTarget> target_at(const std::vector<SweepTarget>& targets, int x, int y,
                                     int radius) {
  std::optional<SweepTarget> found;
  long nearest = std::numeric_limits<long>::max();
  for (const SweepTarget& t : targets) {
    const long dx = t.x - x;
    const long dy = t.y - y;
    if (std::abs(dx) > radius || std::abs(dy) > radius) continue;
    const long d = dx * dx + dy * dy;
    if (d < nearest) {
      nearest = d;
      found = t;
    }
  }
  return found;
}

}  // namespace lignara
