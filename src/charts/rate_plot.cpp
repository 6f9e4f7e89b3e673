/*
 * Draws two daily response series in a frame with a value axis, a month axis, a legend and a hover
 * text for each day. GRAF_RATE fills one Scale first, and the axis, the curves and the hover
 * points all take their positions from it, so they stay aligned. The white fill comes before all
 * other drawing, and the curves go over the grid lines.
 */
#include "charts/rate_plot.h"

#include <array>
#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "charts/month_axis.h"
#include "charts/plot_geometry.h"

namespace lignara {

namespace {

constexpr const char* kChart = "the growth-rate chart";
// Hundredths from the baseline to the top of the scale: responses run from 0 to 1.
constexpr int kScaleHundredths = 100;

constexpr LineStyle kSoilStyle = LineStyle::solid;
constexpr LineStyle kTemperatureStyle = LineStyle::dashed;
// The day only leap years have.
constexpr int kLeapDay = 366;


struct Scale {
  PlotFrame frame;
  std::int32_t N = 0;
  double DY = 0.0;
  double day_pixels = 0.0;
  std::int32_t first_month = 1;

  // Needs `frame` and `N` set; plot_x throws an ArithmeticError when N is 1.
  int x(int day) const { return plot_x(frame, day, 1, N, kChart); }
  int y(double v) const { return chart_y(v, frame.bottom, DY); }
};

void draw_day_axis(Canvas& canvas, const Scale& s, int H) {
  const PlotFrame& f = s.frame;
  const int axis_y = f.bottom + 6;
  canvas.set_pen(Rgb::black, 1);
  canvas.set_line_style(LineStyle::solid);
  canvas.line(f.left - 6, axis_y, f.right + 1, axis_y);
  canvas.set_font_size(kChartFontSize);
  // Month names need about 30 pixels; on a narrow chart every other month is named.
  const double month_pixels = s.day_pixels * 30.4;
  // A frame 200 pixels wide with N = 366 gives 200 / 365 * 30.4, about 16.7 pixels a month, so
  // every second name is written; the tick lines are drawn for all months regardless.
  const int every = month_pixels >= 30 ? 1 : (month_pixels >= 15 ? 2 : 3);
  const std::array<MonthTick, 12> months = month_ticks(s.first_month);
  for (std::size_t m = 0; m < months.size(); ++m) {
    if (months[m].day > s.N) break;
    const int x = s.x(months[m].day);
    canvas.line(x, axis_y, x, axis_y + 5);
    if (m % static_cast<std::size_t>(every) == 0) {
      // Names are centred between two month starts, the last month ending at 366: January (1 + 32)
      // / 2 = 16, December (335 + 366) / 2 = 350. The cap at N keeps the name of a month cut short
      // by N on the axis.
      const int next = m + 1 < months.size() ? months[m + 1].day : 366;
      const int middle = s.x(std::min(s.N, (months[m].day + next) / 2));
      const std::string name(months[m].name);
      canvas.text(middle - chart_text_width(name) / 2, axis_y + 7, name);
    }
  }
  const std::string day_one = day_one_text(s.first_month);
  const std::string title =
      day_one.empty() ? std::string("Day of year") : "Day of growth year (" + day_one + ")";
  canvas.text(f.left + f.width() / 2 - chart_text_width(title) / 2, H - 18, title);
}

void draw_series(Canvas& canvas, const Scale& s, const ARRAY366& series, Rgb colour, int width,
                 LineStyle style) {
  canvas.set_pen(colour, width);
  canvas.set_line_style(style);
  // The line ends at day 365; a leap day is the mean of fewer years and is not joined.
  const int joined_days = std::min(s.N, kLeapDay - 1);
  for (int i = 1; i <= joined_days - 1; ++i) {
    canvas.line(s.x(i), s.y(series[i]), s.x(i + 1), s.y(series[i + 1]));
  }
  canvas.set_line_style(LineStyle::solid);
  // Drawn before the spacing test below, because no line reaches this day and without its marker
  // it would not show on a narrow chart.
  if (s.N >= kLeapDay) draw_marker(canvas, s.x(kLeapDay), s.y(series[kLeapDay]));
  // With N = 366 the other days get markers only from a frame width of 365 * 6 = 2190 pixels.
  if (s.day_pixels < kMarkerSpacing) return;
  for (int i = 1; i <= joined_days; ++i) draw_marker(canvas, s.x(i), s.y(series[i]));
}

}  // namespace

void GRAF_RATE(Canvas& canvas, std::int32_t N, const ARRAY366& KURS1, const ARRAY366& KURS2,
               std::int32_t first_month) {
  if (!chart_has_points(N, kMaxDays, kChart)) return;
  const int W = canvas.width();
  const int H = canvas.height();
  Scale s;
  s.frame = plot_frame(W, H);
  s.N = N;
  s.first_month = first_month;
  s.x(1);  // a single day is refused before anything is drawn
  s.DY = static_cast<double>(s.frame.height()) / kScaleHundredths;
  // N - 1 gaps lie between N days; N = 1 has already thrown in s.x(1), so the divisor is not zero
  // here.
  s.day_pixels = static_cast<double>(s.frame.width()) / (N - 1);

  canvas.fill_rect(Rgb::white, 0, 0, W, H);
  draw_value_axis(canvas, s.frame, kScaleHundredths, "Response", '.');
  draw_day_axis(canvas, s, H);
  draw_series(canvas, s, KURS1, Rgb::navy, 1, kSoilStyle);
  draw_series(canvas, s, KURS2, Rgb::maroon, 2, kTemperatureStyle);
  // Markers in the legend where the days have them (draw_series).
  const LegendSymbol symbol =
      s.day_pixels >= kMarkerSpacing ? LegendSymbol::line_and_marker : LegendSymbol::line;
  const LegendEntry legend[] = {
      {"Response to soil moisture", Rgb::navy, 1, kSoilStyle, symbol},
      {"Response to temperature", Rgb::maroon, 2, kTemperatureStyle, symbol},
  };
  draw_legend(canvas, s.frame, legend, 2);
  for (int i = 1; i <= N; ++i) {
    // One hover point a day, placed on the soil moisture curve, carries both values.
    canvas.describe_point(
        s.x(i), s.y(KURS1[i]),
        fmt::format("Day {}{}: soil moisture {}, temperature {}", i,
                    i == kLeapDay ? " (leap years only)" : "", fixed_value(KURS1[i], 3, '.'),
                    fixed_value(KURS2[i], 3, '.')));
  }
}

}  // namespace lignara
