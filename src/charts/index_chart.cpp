#include "charts/index_chart.h"

#include <string>

#include "charts/chart_geometry.h"
#include "io/general_format.h"

namespace lignara {

namespace {

constexpr const char* kChart = "the index chart";
constexpr int kFontSize = 9;
constexpr int kValueDigits = 5;

struct Scale {
  int W = 0;
  int H = 0;
  double DY = 0.0;  // pixels per hundredth
  int DX = 0;
  int Y1 = 0;  // baseline, 20 pixels above the bottom edge
};

void take_max(double& MAX_Y, std::int32_t N, const REAL100& series) {
  for (int i = 1; i <= N; ++i) {
    if (series[i] > MAX_Y) MAX_Y = series[i];
  }
}

Scale make_scale(const Canvas& canvas, std::int32_t N, double MAX_Y) {
  Scale s;
  s.W = canvas.width();
  s.H = canvas.height();
  const int INT_Y = chart_top(MAX_Y, kChart);
  s.DY = static_cast<double>(s.H) / INT_Y;
  s.DX = chart_step(s.W, N, kChart);
  s.Y1 = s.H - 20;
  return s;
}

void value_label(Canvas& canvas, int x, int y, double value, char decimal_separator) {
  canvas.text(x, y - 20, format_general(value, kValueDigits, decimal_separator));
}

// Odd years below the baseline, even ones above it, so that neighbours do not overlap.
void year_label(Canvas& canvas, const Scale& s, int i, std::int32_t year) {
  const int y = (i % 2 == 0) ? s.Y1 - 15 : s.Y1 + 3;
  canvas.text(chart_x(i, s.DX) - 13, y, std::to_string(year));
}

void draw_background(Canvas& canvas, const Scale& s) {
  canvas.fill_rect(Rgb::white, 0, 0, s.W, s.H);
}

// The model index with a tick and a year label for every year. A year whose index repeats
// the year before exactly gets its tick but no label.
void draw_model_index(Canvas& canvas, const Scale& s, std::int32_t N, const INTEGER100& YEAR,
                      const REAL100& KURS1, int pen_width, char decimal_separator) {
  canvas.set_pen(Rgb::navy, pen_width);
  canvas.set_font_size(kFontSize);
  value_label(canvas, chart_x(1, s.DX), chart_y(KURS1[1], s.H, s.DY), KURS1[1], decimal_separator);
  for (int i = 1; i <= N - 1; ++i) {
    const int x = chart_x(i, s.DX);
    const int y = chart_y(KURS1[i], s.H, s.DY);
    const int x_next = chart_x(i + 1, s.DX);
    const int y_next = chart_y(KURS1[i + 1], s.H, s.DY);
    draw_marker(canvas, x, y);
    draw_marker(canvas, x, s.Y1);
    if (!(i > 1 && KURS1[i - 1] == KURS1[i])) year_label(canvas, s, i, YEAR[i]);
    canvas.line(x, y, x_next, y_next);
    value_label(canvas, x_next, y_next, KURS1[i + 1], decimal_separator);
  }
  const int x_last = chart_x(N, s.DX);
  draw_marker(canvas, x_last, chart_y(KURS1[N], s.H, s.DY));
  draw_marker(canvas, x_last, s.Y1);
  year_label(canvas, s, N, YEAR[N]);
}

void draw_baseline(Canvas& canvas, const Scale& s, std::int32_t N) {
  canvas.set_pen(Rgb::black, 1);
  canvas.line(kChartLeft, s.Y1, chart_x(N, s.DX), s.Y1);
}

void draw_chronology(Canvas& canvas, const Scale& s, std::int32_t N, const REAL100& KURS2,
                     char decimal_separator) {
  canvas.set_pen(Rgb::maroon, 2);
  canvas.set_font_size(kFontSize);
  value_label(canvas, chart_x(1, s.DX), chart_y(KURS2[1], s.H, s.DY), KURS2[1], decimal_separator);
  for (int i = 1; i <= N - 1; ++i) {
    const int x = chart_x(i, s.DX);
    const int y = chart_y(KURS2[i], s.H, s.DY);
    const int x_next = chart_x(i + 1, s.DX);
    const int y_next = chart_y(KURS2[i + 1], s.H, s.DY);
    draw_marker(canvas, x, y);
    canvas.line(x, y, x_next, y_next);
    value_label(canvas, x_next, y_next, KURS2[i + 1], decimal_separator);
  }
  draw_marker(canvas, chart_x(N, s.DX), chart_y(KURS2[N], s.H, s.DY));
}

void draw_previous(Canvas& canvas, const Scale& s, std::int32_t N, const REAL100& KURS_OLD) {
  canvas.set_pen(Rgb::green, 1);
  for (int i = 1; i <= N - 1; ++i) {
    const int x = chart_x(i, s.DX);
    const int y = chart_y(KURS_OLD[i], s.H, s.DY);
    draw_marker(canvas, x, y);
    canvas.line(x, y, chart_x(i + 1, s.DX), chart_y(KURS_OLD[i + 1], s.H, s.DY));
  }
  draw_marker(canvas, chart_x(N, s.DX), chart_y(KURS_OLD[N], s.H, s.DY));
}

}  // namespace

void GRAF(Canvas& canvas, std::int32_t N, const INTEGER100& YEAR, const REAL100& KURS1,
          const REAL100& KURS2, char decimal_separator) {
  if (N <= 0) return;
  double MAX_Y = KURS1[1];
  take_max(MAX_Y, N, KURS1);
  take_max(MAX_Y, N, KURS2);
  const Scale s = make_scale(canvas, N, MAX_Y);

  draw_background(canvas, s);
  draw_model_index(canvas, s, N, YEAR, KURS1, 1, decimal_separator);
  draw_baseline(canvas, s, N);
  draw_chronology(canvas, s, N, KURS2, decimal_separator);
}

void GRAF2(Canvas& canvas, std::int32_t N, const INTEGER100& YEAR, const REAL100& KURS1,
           const REAL100& KURS2, const REAL100& KURS_SCALE, const REAL100& KURS_OLD,
           char decimal_separator) {
  if (N <= 0) return;
  double MAX_Y = KURS1[1];
  take_max(MAX_Y, N, KURS1);
  take_max(MAX_Y, N, KURS2);
  take_max(MAX_Y, N, KURS_SCALE);
  const Scale s = make_scale(canvas, N, MAX_Y);

  draw_background(canvas, s);
  draw_model_index(canvas, s, N, YEAR, KURS1, 2, decimal_separator);
  draw_baseline(canvas, s, N);
  draw_chronology(canvas, s, N, KURS2, decimal_separator);
  draw_previous(canvas, s, N, KURS_OLD);
}

}  // namespace lignara
