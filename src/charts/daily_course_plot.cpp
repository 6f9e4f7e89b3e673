#include "charts/daily_course_plot.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "charts/chart_geometry.h"
#include "charts/month_axis.h"
#include "charts/plot_geometry.h"
#include "io/calendar.h"
#include "io/growth_year.h"

namespace lignara {

namespace {

constexpr Rgb kOrange{230, 120, 0};
constexpr Rgb kSoilGreen{0, 128, 0};
constexpr Rgb kSnow{90, 160, 220};
constexpr Rgb kDepth{140, 90, 40};
constexpr Rgb kRain{120, 160, 230};
constexpr Rgb kGrid{225, 225, 225};
// Shades of the limiting response, light enough for the curves to stay readable.
constexpr Rgb kTempLimited{255, 225, 225};
constexpr Rgb kMoistureLimited{220, 232, 255};
constexpr Rgb kBothLimited{238, 225, 250};

constexpr int kLeft = 64;
constexpr int kRight = 64;  // room for the right-hand axes
constexpr int kTop = 40;
constexpr int kGap = 34;  // between strips: the next strip's legend
constexpr int kBottom = 46;

// The winter's precipitation, released on one day, in a colour of its own.
constexpr Rgb kReleased{40, 70, 160};

// A value axis of one strip: from `low` to `high`, mapped onto the strip's pixels.
struct Axis {
  double low = 0.0;
  double high = 1.0;
  int top = 0;
  int bottom = 1;

  int y(double v) const {
    const double f = (v - low) / (high - low);
    return bottom - static_cast<int>(std::lround(std::clamp(f, -0.05, 1.05) * (bottom - top)));
  }
};

// A round top for a scale: the smallest of 1, 2, 5 times a power of ten at or above v.
double round_up(double v) {
  if (!(v > 0.0)) return 1.0;
  double decade = std::pow(10.0, std::floor(std::log10(v)));
  for (const double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * decade >= v) return m * decade;
  }
  return 10.0 * decade;
}

std::string number(double v, char sep) {
  return point_value(v, sep);
}

void axis_labels(Canvas& canvas, const Axis& a, int x, bool right, char sep, Rgb grid_from,
                 int grid_to, int steps = 2) {
  canvas.set_font_size(kChartFontSize);
  for (int k = 0; k <= steps; ++k) {
    const double v = a.low + (a.high - a.low) * k / steps;
    const int y = a.y(v);
    if (!right && k > 0 && k < steps) {
      canvas.set_pen(grid_from, 1);
      canvas.line(x + 1, y, grid_to, y);
    }
    const std::string t = number(v, sep);
    canvas.text(right ? x + 6 : x - 6 - chart_text_width(t), y - 7, t);
  }
}

void series_line(Canvas& canvas, const DailyCourseLayout& l, const Rara50Days& d, const ARRAY366& s,
                 const Axis& a, std::int32_t last) {
  for (int i = 1; i < last; ++i) {
    canvas.line(l.x(d.NU + i), a.y(s[i]), l.x(d.NU + i + 1), a.y(s[i + 1]));
  }
}

// A label that nothing drawn before it strikes through: on a white ground of its own.
void clear_text(Canvas& canvas, int x, int y, const std::string& text) {
  canvas.fill_rect(Rgb::white, x - 2, y, x + chart_text_width(text) + 2, y + 15);
  canvas.set_pen(Rgb::black, 1);
  canvas.text(x, y, text);
}

}  // namespace

std::int32_t release_day(const Rara50Days& d) {
  return d.BEGDEP >= 2 && d.BEGDEP - 1 <= d.M ? d.BEGDEP - 1 : 0;
}

double daily_precipitation_max(const Rara50Days& d) {
  const std::int32_t M = std::clamp(d.M, 0, kMaxDays);
  const std::int32_t released = release_day(d);
  double high = 0.0;
  for (int i = 1; i <= M; ++i) {
    if (i != released) high = std::max(high, d.PRE[i]);
  }
  return high;
}

int DailyCourseLayout::x(int day) const {
  return left +
         static_cast<int>(std::lround(static_cast<double>(day - 1) * (right - left) / 365.0));
}

DailyCourseLayout daily_course_layout(int W, int H) {
  DailyCourseLayout l;
  l.left = std::min(kLeft, std::max(0, W - 2));
  l.right = std::max(l.left + 1, W - kRight);
  const int room = std::max(3, H - kTop - kBottom - 2 * kGap);
  const int h0 = room * 45 / 100;
  const int h1 = room * 28 / 100;
  const int h2 = room - h0 - h1;
  l.top[0] = kTop;
  l.bottom[0] = l.top[0] + std::max(1, h0);
  l.top[1] = l.bottom[0] + kGap;
  l.bottom[1] = l.top[1] + std::max(1, h1);
  l.top[2] = l.bottom[1] + kGap;
  l.bottom[2] = l.top[2] + std::max(1, h2);
  return l;
}

void draw_daily_course_plot(Canvas& canvas, const Rara50Days& d, char sep,
                            double precipitation_max) {
  const int W = canvas.width();
  const int H = canvas.height();
  canvas.fill_rect(Rgb::white, 0, 0, W, H);
  const std::int32_t M = std::clamp(d.M, 0, kMaxDays);
  if (M < 2) return;
  const DailyCourseLayout l = daily_course_layout(W, H);
  canvas.set_line_style(LineStyle::solid);

  // Strip 1: responses, growth rate and solar factor.
  double top = 1.0;
  for (int i = 1; i <= M; ++i)
    top = std::max({top, d.GR_DOUBLE[i], d.DL[i], d.GRTEMP[i], d.SM_DOUBLE[i]});
  const Axis r{0.0, std::ceil(top * 10.0) / 10.0, l.top[0], l.bottom[0]};
  // The limiting response of each day of the season, as a band behind the curves.
  const int first = d.BEGDEP > 0 ? d.BEGDEP : 0;
  const int last = d.BEGDEP > 0 ? (d.ENDDEP > 0 ? d.ENDDEP : M) : -1;
  for (int i = std::max(1, first); i <= last && i <= M; ++i) {
    const Rgb shade = d.LIMIT_FACTOR[i] == LimitFactor::temp   ? kTempLimited
                      : d.LIMIT_FACTOR[i] == LimitFactor::prec ? kMoistureLimited
                                                               : kBothLimited;
    const int x1 = (l.x(d.NU + i - 1) + l.x(d.NU + i)) / 2;
    const int x2 = (l.x(d.NU + i) + l.x(d.NU + i + 1)) / 2;
    canvas.fill_rect(shade, x1, r.top, std::max(x1 + 1, x2), r.bottom);
  }
  axis_labels(canvas, r, l.left - 6, false, sep, kGrid, l.right);
  canvas.set_pen(Rgb::black, 1);
  canvas.line(l.left - 6, r.top, l.left - 6, r.bottom);
  canvas.set_pen(kOrange, 1);
  canvas.set_line_style(LineStyle::dotted);
  series_line(canvas, l, d, d.DL, r, M - 1);  // the solar factor is set on days 1..M-1
  canvas.set_pen(kSoilGreen, 1);
  canvas.set_line_style(LineStyle::dashed);
  series_line(canvas, l, d, d.SM_DOUBLE, r, M);
  canvas.set_pen(Rgb::maroon, 1);
  series_line(canvas, l, d, d.GRTEMP, r, M);
  canvas.set_pen(Rgb::navy, 2);
  canvas.set_line_style(LineStyle::solid);
  series_line(canvas, l, d, d.GR_DOUBLE, r, M);
  // The season's first and last day, their labels on a ground of their own over the
  // lines, and two rows apart where the season is too short for both side by side.
  canvas.set_font_size(kChartFontSize);
  if (d.BEGDEP > 0) {
    canvas.set_pen(Rgb::black, 1);
    canvas.set_line_style(LineStyle::dashed);
    const int xb = l.x(d.NU + d.BEGDEP);
    const int xe = l.x(d.NU + last);
    canvas.line(xb, r.top, xb, r.bottom);
    canvas.line(xe, r.top, xe, r.bottom);
    canvas.set_line_style(LineStyle::solid);
    const std::string start = fmt::format("season start, day {}", d.NU + d.BEGDEP);
    const std::string end = fmt::format("end, day {}", d.NU + last);
    clear_text(canvas, xb + 3, r.top + 2, start);
    const int end_x = xe - 3 - chart_text_width(end);
    const bool apart = end_x > xb + 3 + chart_text_width(start) + 6;
    clear_text(canvas, apart ? end_x : std::max(l.left, end_x), r.top + (apart ? 2 : 18), end);
  } else {
    // Every day has a rate, but without a season none of them counts toward the ring.
    clear_text(canvas, l.left + 6, r.top + 2,
               fmt::format("No growth season in {}: no day's rate counts toward the ring",
                           d.YEAR));
  }
  {
    PlotFrame f{l.left, r.top, l.right, r.bottom};
    const LegendEntry legend[] = {
        {"Growth rate", Rgb::navy, 2, LineStyle::solid},
        {"Temperature response", Rgb::maroon, 1, LineStyle::dashed},
        {"Soil-moisture response", kSoilGreen, 1, LineStyle::dashed},
        {"Solar factor", kOrange, 1, LineStyle::dotted},
    };
    int row = 0;
    const int x = draw_legend(canvas, f, legend, 4, &row);
    // The shades' key after the legend, on a row of its own where it would not fit.
    const Rgb shades[] = {kTempLimited, kMoistureLimited, kBothLimited};
    const char* names[] = {"temperature", "moisture", "both"};
    int kx = x;
    int ky = row - 7;
    int key_width = chart_text_width("limited by:") + 4;
    for (const char* n : names) key_width += 15 + chart_text_width(n) + 8;
    if (kx + key_width > l.right + 16) {
      kx = l.left + 24;
      ky += 15;
    }
    canvas.text(kx, ky, "limited by:");
    kx += chart_text_width("limited by:") + 4;
    for (int k = 0; k < 3; ++k) {
      canvas.fill_rect(shades[k], kx, ky + 2, kx + 12, ky + 12);
      canvas.text(kx + 15, ky, names[k]);
      kx += 15 + chart_text_width(names[k]) + 8;
    }
  }

  // Strip 2: soil moisture (relative), snow and thawed depth (mm).
  double depth_max = 0.0, snow_max = 0.0;
  for (int i = 1; i <= M; ++i) {
    depth_max = std::max(depth_max, d.DEP[i]);
    snow_max = std::max(snow_max, d.SNOW[i]);
  }
  // Without soil thaw the model counts the whole root depth as thawed every day: a line of
  // it would suggest a thaw that is not modelled.
  const bool thaw = d.MM > 0 && depth_max > 0.0;
  const Axis moist{0.0, 1.0, l.top[1], l.bottom[1]};
  const Axis water{0.0, round_up(thaw ? depth_max : snow_max), l.top[1], l.bottom[1]};
  const Axis snow = thaw ? Axis{0.0, round_up(snow_max), l.top[1], l.bottom[1]} : water;
  axis_labels(canvas, moist, l.left - 6, false, sep, kGrid, l.right);
  axis_labels(canvas, water, l.right + 6, true, sep, kGrid, l.right);
  if (thaw) {
    // The snow's own scale, inside the right edge, each label naming its unit.
    canvas.set_font_size(kChartFontSize);
    for (int k = 1; k <= 2; ++k) {
      const double v = snow.high * k / 2;
      const std::string t = number(v, sep) + " mm snow";
      canvas.text(l.right - 4 - chart_text_width(t), snow.y(v) + (k == 2 ? 1 : -7), t);
    }
  }
  canvas.set_pen(Rgb::black, 1);
  canvas.line(l.left - 6, moist.top, l.left - 6, moist.bottom);
  canvas.line(l.right + 6, water.top, l.right + 6, water.bottom);
  if (thaw) {
    canvas.set_pen(kDepth, 1);
    canvas.set_line_style(LineStyle::dashed);
    series_line(canvas, l, d, d.DEP, water, M);
  }
  canvas.set_pen(kSnow, 2);
  canvas.set_line_style(LineStyle::solid);
  series_line(canvas, l, d, d.SNOW, snow, M);
  canvas.set_pen(kSoilGreen, 2);
  series_line(canvas, l, d, d.MOISTURE, moist, M);
  {
    PlotFrame f{l.left, moist.top + 8, l.right, moist.bottom};
    const LegendEntry legend[] = {
        {"Soil moisture (left, relative)", kSoilGreen, 2, LineStyle::solid},
        {thaw ? "Snow (inner scale, mm)" : "Snow (right, mm)", kSnow, 2, LineStyle::solid},
        {"Thawed depth (right, mm)", kDepth, 1, LineStyle::dashed},
    };
    draw_legend(canvas, f, legend, thaw ? 3 : 2);
  }

  // Strip 3: temperature (line) and precipitation (bars).
  double t_low = 0.0, t_high = 0.0;
  for (int i = 1; i <= M; ++i) {
    t_low = std::min(t_low, d.TEM[i]);
    t_high = std::max(t_high, d.TEM[i]);
  }
  // The scale is that of the daily readings: the winter's precipitation released on one
  // day is many times any day's and would flatten every other bar.
  const double p_high = daily_precipitation_max(d);
  const std::int32_t released = release_day(d);
  const Axis temp{std::floor(t_low / 10.0) * 10.0, std::max(10.0, std::ceil(t_high / 10.0) * 10.0),
                  l.top[2], l.bottom[2]};
  // One scale for the whole run where the caller knows its wettest day.
  const Axis rain{0.0, round_up(std::max(p_high, precipitation_max)), l.top[2], l.bottom[2]};
  for (int i = 1; i <= M; ++i) {
    if (!(d.PRE[i] > 0.0)) continue;
    const int x = l.x(d.NU + i);
    const int w = std::max(1, (l.x(d.NU + i + 1) - x) - 1);
    // The released store runs off the top of the scale (Axis::y stops it just above).
    canvas.fill_rect(i == released ? kReleased : kRain, x - w / 2, rain.y(d.PRE[i]),
                     x - w / 2 + w, rain.bottom);
  }
  // A label every 10 degrees.
  axis_labels(canvas, temp, l.left - 6, false, sep, kGrid, l.right,
              std::max(1, static_cast<int>(std::lround((temp.high - temp.low) / 10.0))));
  axis_labels(canvas, rain, l.right + 6, true, sep, kGrid, l.right);
  canvas.set_pen(Rgb::black, 1);
  canvas.line(l.left - 6, temp.top, l.left - 6, temp.bottom);
  canvas.line(l.right + 6, rain.top, l.right + 6, rain.bottom);
  if (temp.low < 0.0) {
    canvas.set_pen(Rgb{190, 190, 190}, 1);
    canvas.line(l.left, temp.y(0.0), l.right, temp.y(0.0));
  }
  canvas.set_pen(Rgb::maroon, 1);
  series_line(canvas, l, d, d.TEM, temp, M);
  {
    PlotFrame f{l.left, temp.top + 8, l.right, temp.bottom};
    const LegendEntry legend[] = {
        {"Temperature (left, \u00b0C)", Rgb::maroon, 1, LineStyle::solid},
        {"Precipitation (right, mm)", kRain, 3, LineStyle::solid},
    };
    draw_legend(canvas, f, legend, 2);
  }
  if (released != 0) {
    const std::string text = fmt::format("winter precipitation released on day {}: {} mm",
                                         d.NU + released, number(d.PRE[released], sep));
    const int x = l.x(d.NU + released);
    const int tx = std::clamp(x + 6, l.left, std::max(l.left, l.right - chart_text_width(text)));
    clear_text(canvas, tx, temp.top + 10, text);
    canvas.set_pen(kReleased, 1);
    canvas.line(x, temp.top + 2, std::clamp(x, tx, tx + chart_text_width(text)), temp.top + 10);
  }

  // The day axis, months counted from the first of the model year.
  const int axis_y = l.bottom[2] + 6;
  canvas.set_pen(Rgb::black, 1);
  canvas.line(l.left - 6, axis_y, l.right + 1, axis_y);
  canvas.set_font_size(kChartFontSize);
  const std::array<MonthTick, 12> months = month_ticks(d.START_MONTH);
  for (std::size_t m = 0; m < months.size(); ++m) {
    const int x = l.x(months[m].day);
    canvas.line(x, axis_y, x, axis_y + 5);
    const int next = m + 1 < months.size() ? months[m + 1].day : 366;
    const std::string name(months[m].name);
    canvas.text(l.x((months[m].day + next) / 2) - chart_text_width(name) / 2, axis_y + 7, name);
  }
  const std::string day_one = day_one_text(d.START_MONTH);
  const std::string title =
      day_one.empty() ? fmt::format("Day of the year {}", d.YEAR)
                      : fmt::format("Day of growth year {} ({} {})", d.YEAR, day_one, d.YEAR);
  canvas.text(l.left + (l.right - l.left) / 2 - chart_text_width(title) / 2, H - 18, title);

  for (int i = 1; i <= M; ++i) {
    const std::string limit =
        i >= first && i <= last && first > 0
            ? fmt::format(", limited by {}", limit_factor_text(d.LIMIT_FACTOR[i]))
            : std::string();
    canvas.describe_point(
        l.x(d.NU + i), r.y(d.GR_DOUBLE[i]),
        fmt::format(
            "{} day {}: growth rate {}, temperature response {}, soil-moisture response {}, "
            "solar factor {}{}; soil moisture {}, snow {} mm, thawed depth {} mm; "
            "{} \u00b0C, {} mm",
            d.YEAR, d.NU + i, number(d.GR_DOUBLE[i], sep), number(d.GRTEMP[i], sep),
            number(d.SM_DOUBLE[i], sep), number(d.DL[i], sep), limit, number(d.MOISTURE[i], sep),
            number(d.SNOW[i], sep), number(d.DEP[i], sep), number(d.TEM[i], sep),
            number(d.PRE[i], sep)));
  }
}

std::string daily_course_csv(const Rara50Days& d) {
  // The calendar date beside the day, so that a growth year's day 1 reads as 1 July.
  std::string csv =
      "Year,Day of year,Date,Growth rate,Temperature response,Soil-moisture response,Solar factor,"
      "Limited by,Soil moisture,Snow (mm),Thawed depth (mm),Temperature (C),Precipitation (mm),"
      "In season\r\n";
  const std::int32_t M = std::clamp(d.M, 0, kMaxDays);
  const int last = d.BEGDEP > 0 ? (d.ENDDEP > 0 ? d.ENDDEP : M) : -1;
  const GrowthYear g = growth_year(d.YEAR, d.START_MONTH >= 1 && d.START_MONTH <= 12 ? d.START_MONTH : 1);
  for (int i = 1; i <= M; ++i) {
    csv += fmt::format("{},{},{},{},{},{},{},{},{},{},{},{},{},{}\r\n", d.YEAR, d.NU + i,
                       iso_date(g.date(d.NU + i)), d.GR_DOUBLE[i], d.GRTEMP[i], d.SM_DOUBLE[i], d.DL[i],
                       limit_factor_text(d.LIMIT_FACTOR[i]), d.MOISTURE[i], d.SNOW[i], d.DEP[i],
                       d.TEM[i], d.PRE[i], d.BEGDEP > 0 && i >= d.BEGDEP && i <= last ? 1 : 0);
  }
  return csv;
}

}  // namespace lignara
