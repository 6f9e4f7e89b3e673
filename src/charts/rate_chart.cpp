/*
 * Draws two daily series as joined, marked points over the whole canvas, without axes or text. One
 * scale, taken from the canvas size and N, places both series, and the pen set before each
 * draw_series call gives that series its colour and width.
 */
#include "charts/rate_chart.h"

#include "charts/chart_geometry.h"

namespace lignara {

namespace {

constexpr const char* kChart = "the growth-rate chart";
// Hundredths from the bottom to the top edge: responses run from 0 to 1, with room above.
constexpr double kScaleHundredths = 120.0;

struct Scale {
  int H = 0;
  double DY = 0.0;
  int DX = 0;
};

void draw_series(Canvas& canvas, const Scale& s, std::int32_t N, const ARRAY366& series,
                 bool marker_on_last) {
  for (int i = 1; i <= N - 1; ++i) {
    const int x = chart_x(i, s.DX);
    const int y = chart_y(series[i], s.H, s.DY);
    draw_marker(canvas, x, y);
    canvas.line(x, y, chart_x(i + 1, s.DX), chart_y(series[i + 1], s.H, s.DY));
  }
  // The loop marks only the start of each segment, so the line reaches day N but leaves it
  // unmarked unless the marker is added here.
  if (marker_on_last) draw_marker(canvas, chart_x(N, s.DX), chart_y(series[N], s.H, s.DY));
}

}  // namespace

void GRAF_RATE(Canvas& canvas, std::int32_t N, const ARRAY366& KURS1, const ARRAY366& KURS2) {
  if (!chart_has_points(N, kMaxDays, kChart)) return;
  Scale s;
  const int W = canvas.width();
  s.H = canvas.height();
  s.DY = static_cast<double>(s.H) / kScaleHundredths;
  s.DX = chart_step(W, N, kChart);

  canvas.fill_rect(Rgb::white, 0, 0, W, s.H);
  canvas.set_pen(Rgb::navy, 1);
  draw_series(canvas, s, N, KURS1, false);
  canvas.set_pen(Rgb::maroon, 2);
  draw_series(canvas, s, N, KURS2, true);
}

}  // namespace lignara
