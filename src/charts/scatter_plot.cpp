/*
 * Scales a square plot to the largest absolute value in either series, then paints one point per
 * year on it. The scale must be known first, since every later position goes through the two
 * mapping methods of the frame built from it. What is painted later lies on top: grid, outline,
 * 1:1 line, regression line, the box naming the periods, the points and last the legend. Pen, line
 * style and font size are state of the canvas that stays set between calls, so each stage sets
 * what it needs before drawing.
 */
#include "charts/scatter_plot.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "charts/chart_geometry.h"
#include "charts/plot_geometry.h"

namespace lignara {

namespace {
constexpr Rgb kGrid{225, 225, 225};
constexpr Rgb kOneToOne{128, 128, 128};

// Both ends count as inside, so a period of one year has equal first and last values.
bool within(std::int32_t i, std::int32_t first, std::int32_t last) {
  return i >= first && i <= last;
}

// A legend entry of points: their marker and their name.
void point_entry(Canvas& canvas, int x, int y, Rgb colour, bool cross, const std::string& name) {
  canvas.set_pen(colour, 2);
  canvas.set_line_style(LineStyle::solid);
  if (cross) {
    draw_cross(canvas, x + 10, y);
  } else {
    draw_marker(canvas, x + 10, y);
  }
  canvas.text(x + 24, y - 7, name);
}

std::string signed_text(int v) {
  return std::to_string(v);
}
}  // namespace

int ScatterFrame::x(double v) const {
  return left + static_cast<int>(std::lround((v + L) / (2.0 * L) * side));
}

// Pixel rows grow downwards, so the distance is taken off the bottom edge: with top 20, side 400
// and L 2, the value 0.5 lies at 420 - 250 = 170.
int ScatterFrame::y(double v) const {
  return top + side - static_cast<int>(std::lround((v + L) / (2.0 * L) * side));
}

// Sets no pen of its own; colour and width are those the caller left on the canvas.
void draw_cross(Canvas& canvas, int x, int y) {
  canvas.line(x - 3, y - 3, x + 4, y + 4);
  canvas.line(x - 3, y + 3, x + 4, y - 4);
}

// The square takes the shorter side of the plot area and is centred across only, its top staying
// put: an area 600 wide and 400 high gives side 400, moved 100 to the right. L is raised to at
// least 1 because the mapping divides by 2 * L, which would be zero for a series of zeros.
ScatterFrame scatter_frame(int W, int H, int L) {
  const PlotFrame f = plot_frame(W, H);
  ScatterFrame s;
  s.L = std::max(1, L);
  s.side = std::max(1, std::min(f.width(), f.height()));
  s.left = f.left + (f.width() - s.side) / 2;
  s.top = f.top;
  return s;
}

// The arrays are read from index 1 to N, and the bounds in `periods` are compared with that index,
// not with calendar years.
void draw_scatter_plot(Canvas& canvas, std::int32_t N, const INTEGER100& YEAR, const REAL100& MODEL,
                       const REAL100& CHRON, const std::optional<ScatterLine>& line, char sep,
                       const FitPeriods* periods) {
  const int W = canvas.width();
  const int H = canvas.height();
  // Painted before N is tested, so that a call without years still clears the surface.
  canvas.fill_rect(Rgb::white, 0, 0, W, H);
  if (N <= 0) return;
  double largest = 0.0;
  for (int i = 1; i <= N; ++i)
    largest = std::max({largest, std::abs(MODEL[i]), std::abs(CHRON[i])});
  // Rounding up keeps the outermost point inside: a largest value of 2.3 gives L = 3, while
  // exactly 2.0 gives L = 2 with the point on the edge.
  const ScatterFrame s = scatter_frame(W, H, static_cast<int>(std::ceil(largest)));

  // Grid and labels at every whole standard deviation.
  canvas.set_line_style(LineStyle::solid);
  canvas.set_font_size(kChartFontSize);
  for (int v = -s.L; v <= s.L; ++v) {
    canvas.set_pen(v == 0 ? Rgb{190, 190, 190} : kGrid, 1);
    canvas.line(s.x(v), s.top, s.x(v), s.top + s.side);
    canvas.line(s.left, s.y(v), s.left + s.side, s.y(v));
    const std::string t = signed_text(v);
    canvas.text(s.x(v) - chart_text_width(t) / 2, s.top + s.side + 6, t);
    canvas.text(s.left - 8 - chart_text_width(t), s.y(v) - 7, t);
  }
  // Follows the grid because the grid lines at -L and L run along the edges and would otherwise
  // paint over the black.
  canvas.set_pen(Rgb::black, 1);
  canvas.rect_outline(s.left, s.top, s.left + s.side + 1, s.top + s.side + 1);
  const char* x_title = "Model index (standardised)";
  canvas.text(s.left + s.side / 2 - chart_text_width(x_title) / 2, s.top + s.side + 24, x_title);
  // Along its axis, left of the labels.
  const std::string_view y_title = "Chronology (standardised)";
  canvas.text_up(std::max(2, s.left - 46), s.top + s.side / 2 + chart_text_width(y_title) / 2,
                 y_title);

  // The 1:1 line, corner to corner.
  canvas.set_pen(kOneToOne, 1);
  canvas.set_line_style(LineStyle::dashed);
  canvas.line(s.x(-s.L), s.y(-s.L), s.x(s.L), s.y(s.L));

  // The regression line across the plot, cut where it leaves the square.
  std::string fit_name = "Regression line";
  if (line) {
    double x1 = -s.L;
    double x2 = s.L;
    if (line->slope != 0.0) {
      // x where the line meets y = -L and y = L.
      const double a = (-s.L - line->intercept) / line->slope;
      const double b = (s.L - line->intercept) / line->slope;
      // A falling line meets y = L at the smaller x, hence the min and max of a and b. With slope
      // 2, intercept 0 and L 2 they are -1 and 1, and the line runs from (-1, -2) to (1, 2).
      x1 = std::max(x1, std::min(a, b));
      x2 = std::min(x2, std::max(a, b));
    }
    // Fails when a sloping line misses the square: slope 1, intercept 5 and L 2 give x1 = -2 and
    // x2 = -3, and nothing is drawn.
    if (x1 < x2) {
      canvas.set_pen(Rgb::maroon, 2);
      canvas.set_line_style(LineStyle::solid);
      canvas.line(s.x(x1), s.y(line->slope * x1 + line->intercept), s.x(x2),
                  s.y(line->slope * x2 + line->intercept));
    }
    fit_name = "Regression line, r\u00b2 = " + point_value(line->r2, sep);
  }

  // Without a regression line the dashed style of the 1:1 line is still set here and would carry
  // over to what follows.
  canvas.set_line_style(LineStyle::solid);
  if (periods != nullptr) {
    // The periods in a box of their own in the lower right corner, which a model that
    // follows the chronology at all leaves empty; drawn first, so that no point hides
    // under it.
    const std::string calibration = calibration_name(*periods, YEAR);
    const std::string verification = verification_name(*periods, YEAR);
    // Each name starts 28 pixels from the box's left edge (4 + 24), which leaves 8 free to the
    // right of the longer one.
    const int width =
        24 + std::max(chart_text_width(calibration), chart_text_width(verification)) + 12;
    const int right = s.left + s.side - 8;
    const int bottom = s.top + s.side - 8;
    const int left = right - width;
    const int top = bottom - 44;
    canvas.fill_rect(Rgb::white, left, top, right, bottom);
    canvas.set_pen(kGrid, 1);
    canvas.rect_outline(left, top, right, bottom);
    canvas.set_font_size(kChartFontSize);
    point_entry(canvas, left + 4, top + 13, Rgb::navy, false, calibration);
    point_entry(canvas, left + 4, top + 31, kVerificationColour, true, verification);
  }
  // False for every year when there are no periods, so the first loop below then draws all points
  // as squares. With periods, each year outside the verification range gets a square.
  const auto verifies = [periods](int i) {
    return periods != nullptr && within(i, periods->verification_first, periods->verification_last);
  };
  canvas.set_pen(Rgb::navy, 2);
  for (int i = 1; i <= N; ++i) {
    if (!verifies(i)) draw_marker(canvas, s.x(MODEL[i]), s.y(CHRON[i]));
  }
  if (periods != nullptr) {
    canvas.set_pen(kVerificationColour, 2);
    for (int i = 1; i <= N; ++i) {
      if (verifies(i)) draw_cross(canvas, s.x(MODEL[i]), s.y(CHRON[i]));
    }
  }
  for (int i = 1; i <= N; ++i) {
    canvas.describe_point(s.x(MODEL[i]), s.y(CHRON[i]),
                          fmt::format("{}: model {}, chronology {}", YEAR[i],
                                      fixed_value(MODEL[i], 3, sep), fixed_value(CHRON[i], 3, sep)));
  }

  PlotFrame legend_frame;
  legend_frame.left = s.left + 120;
  legend_frame.top = s.top;
  // The legend may reach past the square plot to the surface's right edge before it wraps.
  legend_frame.right = std::max(s.left + s.side, canvas.width() - 20);
  if (periods != nullptr) {
    // The periods' box names the points; the count of years would say nothing more.
    const LegendEntry legend[] = {
        {"1:1 line", kOneToOne, 1, LineStyle::dashed},
        {fit_name, Rgb::maroon, 2, LineStyle::solid},
    };
    // The regression entry stands last, so that a smaller count is enough to leave it out when
    // there is no line.
    draw_legend(canvas, legend_frame, legend, line ? 2 : 1);
    return;
  }
  const std::string years = fmt::format("{} years", N);
  const LegendEntry legend[] = {
      {years, Rgb::navy, 2, LineStyle::solid, LegendSymbol::marker},
      {"1:1 line", kOneToOne, 1, LineStyle::dashed},
      {fit_name, Rgb::maroon, 2, LineStyle::solid},
  };
  draw_legend(canvas, legend_frame, legend, line ? 3 : 2);
}

}  // namespace lignara
