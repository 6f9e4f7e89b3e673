// The charts of a run as the chart window draws them (GRAF, GRAF2, GRAF_RATE): the value
// scale, exact drawing calls of small charts, gaps for missing years, the values switch,
// and charts of many years whose year labels never overlap while every point is still
// drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/error.h"
#include "charts/chart_calls.h"
#include "charts/chart_geometry.h"
#include "charts/index_plot.h"
#include "charts/plot_geometry.h"
#include "charts/month_axis.h"
#include "charts/rate_plot.h"

namespace lignara {
namespace {

using test::Call;
using test::ChartRecorder;
using test::Surface;
using test::markers;
using test::series;
using test::has_text;
using test::texts;
using test::years;
using Kind = Call::Kind;

constexpr Surface I1 = Surface::image1;
constexpr Surface I2 = Surface::image2;

// The lines and markers among `calls`: what a series drew.
std::vector<Call> shapes(const std::vector<Call>& calls) {
  std::vector<Call> out;
  std::copy_if(calls.begin(), calls.end(), std::back_inserter(out), [](const Call& c) {
    return c.kind == Kind::line || c.kind == Kind::rect_outline;
  });
  return out;
}

TEST(ChartGeometry, ScaleTopAndHundredthSteps) {
  EXPECT_EQ(chart_top(0.97, "test"), 100);  // top edge 1.0
  EXPECT_EQ(chart_top(2.0, "test"), 300);   // top edge 3.0
  EXPECT_EQ(chart_top(1.999, "test"), 200);
  EXPECT_EQ(chart_top(-0.5, "test"), 100);
  EXPECT_THROW(chart_top(-1.5, "test"), ArithmeticError);  // a scale of height 0
  EXPECT_THROW(chart_top(1e12, "test"), ArithmeticError);

  const double DY = 721.0 / 200;
  EXPECT_EQ(chart_y(1.019, 721, DY), chart_y(1.011, 721, DY));  // both count as 1.01
  EXPECT_EQ(chart_y(1.019, 721, DY), 356);
  EXPECT_EQ(chart_y(0.0, 721, DY), 721);          // the bottom edge
  EXPECT_EQ(chart_y(2.0, 721, DY), 0);            // the top edge
  EXPECT_EQ(chart_y(-0.015, 721, DY), 724);       // cut to -0.01, below the bottom
  EXPECT_EQ(chart_y(1e300, 721, DY), -16777216);  // far off, yet a whole pixel
}

TEST(PlotGeometry, FrameLeavesRoomForAxesAndLegend) {
  const PlotFrame f = plot_frame(1145, 721);
  EXPECT_EQ(f.left, 64);
  EXPECT_EQ(f.top, 40);
  EXPECT_EQ(f.right, 1125);
  EXPECT_EQ(f.bottom, 675);
  // A surface smaller than the margins still has a frame.
  const PlotFrame tiny = plot_frame(30, 20);
  EXPECT_GE(tiny.width(), 1);
  EXPECT_GE(tiny.height(), 1);
}

TEST(PlotGeometry, PointsSpreadOverTheFrameByTheirPlace) {
  const PlotFrame f = plot_frame(1145, 721);  // 1061 pixels wide
  struct Case {
    long at, first, last;
    int x;
  };
  const Case cases[] = {
      {2001, 2001, 2003, 64},   {2002, 2001, 2003, 594},  // 530.5 goes to the even 530
      {2003, 2001, 2003, 1125}, {1983, 1961, 2005, 594},  // 22 of 44 years
      {1, 1, 366, 64},          {366, 1, 366, 1125},
  };
  for (const Case& c : cases) EXPECT_EQ(plot_x(f, c.at, c.first, c.last, "test"), c.x) << c.at;
  EXPECT_THROW(plot_x(f, 2001, 2001, 2001, "test"), ArithmeticError);
}

// The scale stays near its values whatever the plot's height: a plot 107 pixels high (a
// figure one column wide under a legend of five rows) once got a scale of -10 to 10 for
// values of -0.5 to 3.
TEST(PlotGeometry, FittedScaleHugsItsValuesOnPlotsOfAnyHeight) {
  struct Case {
    double low, high;
    int pixels;
    FittedScale expected;
  };
  const Case cases[] = {
      {0.95, 1.234567, 635, {90, 125, 5}},   // the three years' chart, 40 pixels a tick
      {-0.5, 3.0, 107, {-100, 400, 100}},    // five ticks 21 pixels apart
      {-0.5, 3.0, 500, {-100, 350, 50}},
      {0.2, 2.0, 30, {0, 400, 200}},         // lower than two labels: two steps
  };
  for (const Case& c : cases) {
    const FittedScale s = fitted_scale(c.low, c.high, c.pixels);
    EXPECT_EQ(s.bottom, c.expected.bottom) << c.pixels;
    EXPECT_EQ(s.top, c.expected.top) << c.pixels;
    EXPECT_EQ(s.step, c.expected.step) << c.pixels;
  }
}

TEST(PlotGeometry, TicksOnRoundStepsAndLabelsWithTheirDecimals) {
  struct Step {
    double pixels_per_unit;
    int min_pixels;
    long step;
  };
  const Step steps[] = {{40.0, 36, 1}, {7.2, 36, 5}, {1.06, 36, 50}, {0.5, 36, 100},
                        {3.175, 28, 10}, {0.035, 36, 2000}};
  for (const Step& s : steps) {
    EXPECT_EQ(tick_step(s.pixels_per_unit, s.min_pixels), s.step) << s.pixels_per_unit;
  }
  EXPECT_EQ(scale_label(50, 10, '.'), "0.5");
  EXPECT_EQ(scale_label(50, 10, ','), "0,5");
  EXPECT_EQ(scale_label(0, 10, '.'), "0.0");
  EXPECT_EQ(scale_label(125, 5, '.'), "1.25");
  EXPECT_EQ(scale_label(300, 100, '.'), "3");
  EXPECT_EQ(point_value(1.0, '.'), "1");
  EXPECT_EQ(point_value(0.123456, ','), "0,1235");
  EXPECT_EQ(point_value(-0.00001, '.'), "0");
}

TEST(IndexPlot, SeriesLegendAndAxesOfThreeYears) {
  // 1145 x 721: frame 64..1125 x 40..675. The values 0.95 to 1.2346 with a twentieth of
  // their span as margin, widened to ticks of 0.05: a scale from 0.90 to 1.25, 635 / 35
  // pixels per hundredth.
  ChartRecorder view;
  GRAF(view.image1, 3, years(2001, 3), series({1.0, 1.0, 1.234567}), series({0.95, 1.1, 1.019}),
       '.');
  EXPECT_EQ(view.calls.front(), Call::fill(I1, Rgb::white, 0, 0, 1145, 721));
  const std::vector<Call> model = {
      Call::line(I1, 64, 494, 594, 494),   Call::line(I1, 594, 494, 1125, 68),
      Call::rect(I1, 61, 491, 68, 498),    Call::rect(I1, 591, 491, 598, 498),
      Call::rect(I1, 1122, 65, 1129, 72),
  };
  EXPECT_EQ(shapes(view.after_pen(Rgb::navy)), model);
  const std::vector<Call> chronology = {
      Call::line(I1, 64, 584, 594, 312),   Call::line(I1, 594, 312, 1125, 459),
      Call::rect(I1, 61, 581, 68, 588),    Call::rect(I1, 591, 309, 598, 316),
      Call::rect(I1, 1122, 456, 1129, 463),
  };
  EXPECT_EQ(shapes(view.after_pen(Rgb::maroon)), chronology);
  // The legend names both curves with a piece of each line; no previous curve yet.
  const std::vector<Call> model_key = {Call::line(I1, 88, 14, 116, 14),
                                       Call::rect(I1, 99, 11, 106, 18),
                                       Call::text_at(I1, 122, 7, "Model index")};
  EXPECT_EQ(view.after_pen(Rgb::navy, 1), model_key);
  EXPECT_TRUE(has_text(view.calls, "Chronology"));
  EXPECT_FALSE(has_text(view.calls, "Previous model index"));
  // Axis titles, the fitted scale and every year labelled; the scale no longer starts at 0.
  for (const char* t : {"Index", "Year", "0.90", "1.00", "1.25", "2001", "2002", "2003"}) {
    EXPECT_TRUE(has_text(view.calls, t)) << t;
  }
  EXPECT_FALSE(has_text(view.calls, "0.00"));
  // The model index is as heavy in the first run as in a rerun.
  for (const Call& c : view.of_kind(Kind::set_pen)) {
    if (c.colour == Rgb::navy || c.colour == Rgb::maroon) {
      EXPECT_EQ(c.size, 2) << c;
    }
  }
  // Values are written only on request.
  EXPECT_FALSE(has_text(view.calls, "1.2346"));
}

TEST(IndexPlot, ShowValuesWritesEachValueAboveItsPoint) {
  ChartRecorder view;
  IndexChartOptions options;
  options.show_values = true;
  GRAF(view.image1, 3, years(2001, 3), series({1.0, 1.0, 1.234567}), series({0.95, 1.1, 1.019}),
       ',', options);
  const std::vector<Call> model = texts(view.after_pen(Rgb::navy));
  // 20 pixels above each point (494, 494 and 68 on this scale).
  const std::vector<Call> expected = {Call::text_at(I1, 64, 474, "1"),
                                      Call::text_at(I1, 594, 474, "1"),
                                      // pulled back to end on the right edge
                                      Call::text_at(I1, 1145 - 6 * 7, 48, "1,2346")};
  EXPECT_EQ(model, expected);
  EXPECT_EQ(texts(view.after_pen(Rgb::maroon)).size(), 3u);
}

TEST(IndexPlot, MissingYearsAreGapsAndAReplacedRunIsDottedGreen) {
  INTEGER100 y;
  const int listed[] = {2001, 2002, 2004, 2006, 2007};  // 2003 and 2005 missing
  for (int i = 1; i <= 5; ++i) y[i] = listed[i - 1];
  ChartRecorder view;
  GRAF2(view.image1, 5, y, series({1, 1.1, 1.2, 1.3, 1.4}), series({1, 1, 1, 1, 1}),
        series({0.5, 0.5, 0.5, 0.5, 3.5}), series({0.9, 0.9, 0.9, 0.9, 0.9}), '.');
  const PlotFrame f = plot_frame(1145, 721);
  const auto x = [&f](int year) { return plot_x(f, year, 2001, 2007, "test"); };
  for (Rgb colour : {Rgb::navy, Rgb::maroon, Rgb::green}) {
    const std::vector<Call> drawn = view.after_pen(colour);
    std::vector<std::pair<int, int>> spans;
    for (const Call& c : drawn) {
      if (c.kind == Kind::line) spans.emplace_back(c.x1, c.x2);
    }
    // 2001-2002 and 2006-2007 only; 2004 stands alone with its marker.
    const std::vector<std::pair<int, int>> expected = {{x(2001), x(2002)}, {x(2006), x(2007)}};
    EXPECT_EQ(spans, expected) << int{colour.r} << "," << int{colour.g};
    EXPECT_EQ(markers(drawn).size(), 5u) << int{colour.r} << "," << int{colour.g};
  }
  // The scale takes in the curves drawn, the previous one's 0.9 included, and not the
  // replaced run's 3.5, which is not drawn: 0.85 to 1.45.
  EXPECT_TRUE(has_text(view.calls, "0.85"));
  EXPECT_TRUE(has_text(view.calls, "1.45"));
  EXPECT_FALSE(has_text(view.calls, "3.50"));
  EXPECT_TRUE(has_text(view.calls, "Previous model index"));
  // Every curve as heavy as in a first run.
  for (const Call& c : view.of_kind(Kind::set_pen)) {
    if (c.colour == Rgb::navy || c.colour == Rgb::green) {
      EXPECT_EQ(c.size, 2) << c;
    }
  }
}

// An ensemble's band lies behind everything else, from its low to its high value at each
// year where the model index's own points lie, breaks where a year is missing, and the
// scale takes in its top.
TEST(IndexPlot, BandLiesBetweenLowAndHighBehindTheModelIndex) {
  INTEGER100 y;
  const int listed[] = {2001, 2002, 2003, 2005};  // 2004 missing: 2005 stands alone
  for (int i = 1; i <= 4; ++i) y[i] = listed[i - 1];
  const REAL100 model = series({1.0, 1.2, 0.8, 1.1});
  IndexBand band;
  band.low = series({0.9, 1.0, 0.5, 0.95});
  band.high = series({1.3, 1.4, 0.9, 2.6});
  band.name = "5-95 % of 8 ensemble fits";
  IndexChartOptions options;
  options.band = &band;
  ChartRecorder view;
  GRAF(view.image1, 4, y, model, series({1, 1, 1, 1}), '.', options);

  // The scale of 0.5 to 2.6 with its margins: 0.2 to 2.8 in steps of 0.2.
  const PlotFrame f = plot_frame(1145, 721);
  const double DY = static_cast<double>(f.height()) / 260;
  const auto x = [&f](int year) { return plot_x(f, year, 2001, 2005, "test"); };
  const auto at = [&](double v) {
    return static_cast<int>(std::nearbyint(f.bottom - (100 * v - 20) * DY));
  };
  // Along the high values of 2001-2003, back along the low ones.
  const std::vector<CanvasPoint> run = {
      {x(2001), at(1.3)}, {x(2002), at(1.4)}, {x(2003), at(0.9)},
      {x(2003), at(0.5)}, {x(2002), at(1.0)}, {x(2001), at(0.9)}};
  const std::vector<Call> polygons = view.of_kind(Kind::fill_polygon);
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_EQ(polygons[0], Call::polygon(I1, kIndexBandColour, run));
  // 2005 alone: a bar as wide as its marker.
  EXPECT_NE(std::find(view.calls.begin(), view.calls.end(),
                      Call::fill(I1, kIndexBandColour, x(2005) - 2, at(2.6), x(2005) + 2,
                                 at(0.95) + 1)),
            view.calls.end());
  // Each model point lies inside the band at its year.
  const std::vector<Call> line = view.after_pen(Rgb::navy);
  for (int i = 0; i < 3; ++i) {
    const Call& segment = line[static_cast<std::size_t>(std::min(i, 1))];
    const int px = i < 2 ? segment.x1 : segment.x2;
    const int py = i < 2 ? segment.y1 : segment.y2;
    EXPECT_EQ(px, run[static_cast<std::size_t>(i)].x) << i;
    EXPECT_LT(run[static_cast<std::size_t>(i)].y, py) << i;
    EXPECT_GT(run[static_cast<std::size_t>(5 - i)].y, py) << i;
  }
  // Behind: the band comes right after the white surface, before the grid and the curves.
  EXPECT_EQ(view.calls[0], Call::fill(I1, Rgb::white, 0, 0, 1145, 721));
  EXPECT_EQ(view.calls[1].kind, Kind::fill_polygon);
  // The scale took in the band's 2.6; the legend names the band with a swatch.
  EXPECT_TRUE(has_text(view.calls, "2.8"));
  EXPECT_TRUE(has_text(view.calls, "5-95 % of 8 ensemble fits"));

  // Without a band the chart fills no band at all.
  ChartRecorder plain;
  GRAF(plain.image1, 4, y, model, series({1, 1, 1, 1}), '.');
  EXPECT_TRUE(plain.of_kind(Kind::fill_polygon).empty());
  EXPECT_EQ(plain.of_kind(Kind::fill_rect).size(), 1u);
  EXPECT_FALSE(has_text(plain.calls, "5-95 % of 8 ensemble fits"));
}

// The box a chart drew around `text`: the outline drawn last before it.
std::optional<Call> box_around(const std::vector<Call>& calls, const std::string& text) {
  std::optional<Call> outline;
  for (const Call& c : calls) {
    if (c.kind == Kind::rect_outline) outline = c;
    if (c.kind == Kind::text && c.text == text) return outline;
  }
  return std::nullopt;
}

// Whether the segment from (x1, y1) to (x2, y2) passes through the box, its edges included.
bool crosses(const Call& box, double x1, double y1, double x2, double y2) {
  for (int k = 0; k <= 400; ++k) {
    const double x = x1 + (x2 - x1) * k / 400.0;
    const double y = y1 + (y2 - y1) * k / 400.0;
    if (x >= box.x1 && x <= box.x2 && y >= box.y1 && y <= box.y2) return true;
  }
  return false;
}

// The first thing drawn other than the box, its text and the white ground under it that
// the box overlaps: a curve, a marker, the band, a shaded period's edge, a legend entry, a
// label. Empty when there is none.
std::string overlap(const std::vector<Call>& calls, const Call& box, const std::string& text) {
  std::ostringstream out;
  const auto corners = [&](int x1, int y1, int x2, int y2) {
    return crosses(box, x1, y1, x2, y1) || crosses(box, x2, y1, x2, y2) ||
           crosses(box, x2, y2, x1, y2) || crosses(box, x1, y2, x1, y1) ||
           (x1 <= box.x1 && x2 >= box.x2 && y1 <= box.y1 && y2 >= box.y2);
  };
  for (const Call& c : calls) {
    bool hit = false;
    switch (c.kind) {
      case Kind::line:
        hit = crosses(box, c.x1, c.y1, c.x2, c.y2);
        break;
      case Kind::rect_outline:
        hit = !(c == box) && corners(c.x1, c.y1, c.x2, c.y2);
        break;
      case Kind::text:
        hit = c.text != text &&
              corners(c.x1, c.y1, c.x1 + chart_text_width(c.text), c.y1 + 12);
        break;
      case Kind::fill_polygon:
        for (std::size_t i = 0; i < c.corners.size() && !hit; ++i) {
          const CanvasPoint& a = c.corners[i];
          const CanvasPoint& b = c.corners[(i + 1) % c.corners.size()];
          hit = crosses(box, a.x, a.y, b.x, b.y);
        }
        break;
      case Kind::fill_rect:
        // The ground of the surface and of the box itself lie under it by design; a shaded
        // period is background too, but a band's bar is data.
        hit = c.colour == kIndexBandColour && corners(c.x1, c.y1, c.x2, c.y2);
        break;
      default:
        break;
    }
    if (hit) {
      out << c;
      return out.str();
    }
  }
  return {};
}

// A figure one column wide (85 x 60 mm, laid out at 96 pixels per inch): whatever the
// shape of the series, the statistics' box covers no point, line, band or legend entry and
// stays on the surface. With nowhere clear on the plot it takes a row above it.
TEST(IndexPlot, StatisticsBoxCoversNoDataOnAOneColumnFigure) {
  constexpr int W = 321;
  constexpr int H = 227;
  constexpr int N = 45;
  const std::string statistics = "r 0.917949   Sync 72.7 %   RMSE 0.1234";
  struct Case {
    const char* name;
    double (*model)(int);
    double (*chronology)(int);
    bool fitted;  // with a band, a previous curve and the periods of a fit
  };
  const auto wave = [](int i) { return 1.0 + 0.6 * std::cos(2 * 3.14159265 * (i - 1) / (N - 1)); };
  const Case cases[] = {
      {"peaks at both ends (the demo's shape)", wave, wave, false},
      {"rising", [](int i) { return 0.5 + i / 45.0; }, [](int i) { return 0.6 + i / 50.0; }, false},
      {"one peak at the right", [](int i) { return i == N ? 3.0 : 1.0; },
       [](int i) { return 1.0 + 0.05 * (i % 3); }, false},
      {"zigzag over the whole range", [](int i) { return i % 2 == 0 ? 0.2 : 2.0; },
       [](int i) { return i % 2 == 0 ? 2.0 : 0.2; }, false},
      {"a fit with band, previous curve and periods", wave,
       [](int i) { return 1.0 + 0.3 * std::sin(i / 3.0); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    REAL100 model;
    REAL100 chronology;
    IndexBand band;
    band.name = "5-95 % of 8 ensemble fits";
    for (int i = 1; i <= N; ++i) {
      model[i] = c.model(i);
      chronology[i] = c.chronology(i);
      band.low[i] = model[i] - 0.15;
      band.high[i] = model[i] + 0.15;
    }
    const FitPeriods periods{1, 22, 23, N};
    IndexChartOptions options;
    options.statistics = statistics;
    ChartRecorder view(W, H);
    if (c.fitted) {
      options.band = &band;
      options.periods = &periods;
      GRAF2(view.image1, N, years(1961, N), model, chronology, chronology, chronology, '.',
            options);
    } else {
      GRAF(view.image1, N, years(1961, N), model, chronology, '.', options);
    }
    const std::optional<Call> box = box_around(view.calls, statistics);
    ASSERT_TRUE(box.has_value());
    EXPECT_GE(box->x1, 0);
    EXPECT_GE(box->y1, 0);
    EXPECT_LE(box->x2, W);
    EXPECT_LE(box->y2, H);
    EXPECT_EQ(overlap(view.calls, *box, statistics), "") << *box;
  }
}

// Without a box asked for, the chart draws none and keeps the first version's frame; a
// screen-sized chart puts the box beside the legend, above the plot, where it can never
// cover a curve.
TEST(IndexPlot, StatisticsBoxOnlyWhenAskedAndBesideTheLegendOnScreen) {
  const REAL100 model = series({1.0, 3.0, 1.0, 3.0});
  const REAL100 chronology = series({3.0, 1.0, 3.0, 1.0});
  ChartRecorder plain;
  GRAF(plain.image1, 4, years(2001, 4), model, chronology, '.');
  EXPECT_TRUE(shapes(plain.after_pen(Rgb::black)).size() > 0);
  for (const Call& c : plain.of_kind(Kind::text)) EXPECT_EQ(c.text.find("RMSE"), std::string::npos);

  IndexChartOptions options;
  options.statistics = "r 0.5   Sync 50 %   RMSE 1";
  ChartRecorder boxed;
  GRAF(boxed.image1, 4, years(2001, 4), model, chronology, '.', options);
  const std::optional<Call> box = box_around(boxed.calls, "r 0.5   Sync 50 %   RMSE 1");
  ASSERT_TRUE(box.has_value());
  const PlotFrame f = plot_frame(1145, 721);
  EXPECT_LT(box->y2, f.top);
  EXPECT_EQ(box->x2, f.right);
  // The plot keeps its place: the first curve's first point is where it was without a box.
  EXPECT_EQ(boxed.after_pen(Rgb::navy).front(), plain.after_pen(Rgb::navy).front());
}

// After a fit its calibration and verification years are shaded behind everything, in
// the tints of the scatter view's navy and orange, meeting half-way between their years,
// and named in the legend with their years.
TEST(IndexPlot, AFitsPeriodsAreShadedAndNamed) {
  const INTEGER100 y = years(2001, 10);
  const REAL100 model = series({1, 1.1, 0.9, 1, 1.2, 0.8, 1, 1.1, 0.9, 1});
  const FitPeriods periods{1, 5, 6, 10};
  IndexChartOptions options;
  options.periods = &periods;
  ChartRecorder view;
  GRAF(view.image1, 10, y, model, model, '.', options);
  const PlotFrame f = plot_frame(1145, 721);
  const auto x = [&f](double year) {
    return static_cast<int>(std::nearbyint(f.left + (year - 2001) * f.width() / 9.0));
  };
  ASSERT_GE(view.calls.size(), 3u);
  EXPECT_EQ(view.calls[0], Call::fill(I1, Rgb::white, 0, 0, 1145, 721));
  EXPECT_EQ(view.calls[1], Call::fill(I1, kCalibrationShade, f.left, f.top, x(2005.5), f.bottom + 1));
  EXPECT_EQ(view.calls[2], Call::fill(I1, kVerificationShade, x(2005.5), f.top, f.right + 1, f.bottom + 1));
  EXPECT_TRUE(has_text(view.calls, "calibration years 2001-2005"));
  EXPECT_TRUE(has_text(view.calls, "verification years 2006-2010"));
  // Each name follows a swatch of its shade.
  for (const Rgb shade : {kCalibrationShade, kVerificationShade}) {
    const auto swatch = std::find_if(view.calls.begin() + 3, view.calls.end(), [&](const Call& c) {
      return c.kind == Kind::fill_rect && c.colour == shade;
    });
    ASSERT_NE(swatch, view.calls.end());
    EXPECT_LT(swatch->y2, f.top);
    EXPECT_EQ((swatch + 1)->kind, Kind::text);
  }
  // Without periods nothing is shaded.
  ChartRecorder plain;
  GRAF(plain.image1, 10, y, model, model, '.');
  EXPECT_EQ(plain.of_kind(Kind::fill_rect).size(), 1u);
}

// What check_index_chart refuses, GRAF and GRAF2 refuse in the same words before they
// draw anything; what it lets pass, they draw.
TEST(IndexPlot, RefusesWhatItsCheckRefusesBeforeDrawing) {
  struct Case {
    const char* name;
    std::int32_t N;
    REAL100 model;
    REAL100 scale;  // the previous curve the rerun's scale takes in
    std::string message;
  };
  const Case cases[] = {
      {"one year", 1, series({1.0}), series({1.0}),
       "Division by zero in the index chart: a single point leaves no step between points; "
       "at least two are needed"},
      {"every value at or below -1", 2, series({-1.5, -1.2}), series({-1.5, -1.5}),
       "Division by zero in the index chart: the largest value drawn is -1.2, which leaves "
       "a scale of height 0"},
      {"a value too large for whole pixels", 2, series({1.0, 1e12}), series({1.0, 1.0}),
       "Floating point overflow in the index chart: the largest value drawn, 1000000000000, "
       "is too large for the scale"},
      {"a previous curve too large for whole pixels", 2, series({1.0, 1.1}), series({3e10, 1.0}),
       "Floating point overflow in the index chart: the largest value drawn, 30000000000, is "
       "too large for the scale"},
      {"a chart that can be drawn", 2, series({1.0, 1.1}), series({0.9, 1.0}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const INTEGER100 y = years(2001, c.N);
    const REAL100 chronology = c.model;
    const auto refusal = [](const auto& call) -> std::string {
      try {
        call();
      } catch (const ArithmeticError& e) {
        return e.what();
      }
      return "";
    };
    EXPECT_EQ(refusal([&] { check_index_chart(c.N, y, c.model, chronology, &c.scale); }),
              c.message);
    ChartRecorder rerun;
    EXPECT_EQ(refusal([&] {
                GRAF2(rerun.image1, c.N, y, c.model, chronology, c.scale, c.scale, '.');
              }),
              c.message);
    EXPECT_EQ(rerun.calls.empty(), !c.message.empty());
    // Without a previous curve (GRAF) the check and the chart agree as well.
    const std::string own = refusal([&] { check_index_chart(c.N, y, c.model, chronology); });
    ChartRecorder run;
    EXPECT_EQ(refusal([&] { GRAF(run.image1, c.N, y, c.model, chronology, '.'); }), own);
    EXPECT_EQ(run.calls.empty(), !own.empty());
  }
}

// Runs of any length: the year labels are thinned to round steps and never overlap, at
// the design size and on a small window; every point is still a corner of its curve.
TEST(IndexPlot, LongRunsKeepEveryPointAndReadableYears) {
  struct Case {
    int N;
    int width;
  };
  const Case cases[] = {{150, 1145}, {1000, 1145}, {150, 500}, {1000, 500}};
  for (const Case& c : cases) {
    const INTEGER100 y = years(1001, c.N);
    REAL100 model(c.N), chronology(c.N);
    for (int i = 1; i <= c.N; ++i) {
      model[i] = 1.0 + 0.3 * ((i * 37) % 11) / 11.0;
      chronology[i] = 1.0 - 0.2 * ((i * 13) % 7) / 7.0;
    }
    ChartRecorder view(c.width, 600);
    GRAF(view.image1, c.N, y, model, chronology, '.');
    const PlotFrame f = plot_frame(c.width, 600);

    // Every point: N - 1 segments joining the points in order, within the frame.
    std::vector<Call> segments;
    for (const Call& call : view.after_pen(Rgb::navy)) {
      if (call.kind == Kind::line) segments.push_back(call);
    }
    ASSERT_EQ(static_cast<int>(segments.size()), c.N - 1) << c.N;
    EXPECT_EQ(segments.front().x1, f.left);
    EXPECT_EQ(segments.back().x2, f.right);
    for (std::size_t k = 0; k < segments.size(); ++k) {
      EXPECT_LE(segments[k].x1, segments[k].x2);
      if (k > 0) {
        EXPECT_EQ(segments[k].x1, segments[k - 1].x2);
        EXPECT_EQ(segments[k].y1, segments[k - 1].y2);
      }
    }

    // Year labels: four digits, in order, none overlapping the next, all on the surface.
    std::vector<Call> labels;
    for (const Call& t : texts(view.calls)) {
      if (t.text.size() == 4 && std::all_of(t.text.begin(), t.text.end(), ::isdigit)) {
        labels.push_back(t);
      }
    }
    ASSERT_GE(labels.size(), 3u) << c.N << " at " << c.width;
    for (std::size_t k = 0; k < labels.size(); ++k) {
      EXPECT_GE(labels[k].x1, 0);
      EXPECT_LE(labels[k].x1 + chart_text_width(labels[k].text), c.width);
      if (k > 0) {
        EXPECT_GT(labels[k].x1, labels[k - 1].x1 + chart_text_width(labels[k - 1].text))
            << labels[k - 1].text << " and " << labels[k].text << ", " << c.N << " years";
        // Round steps: the same number of years between neighbouring labels.
        EXPECT_EQ(std::stoi(labels[k].text) - std::stoi(labels[k - 1].text),
                  std::stoi(labels[1].text) - std::stoi(labels[0].text));
      }
    }
  }
}

TEST(RatePlot, MonthsAlongTheDaysAndAResponseScaleFromZeroToOne) {
  ChartRecorder view;
  ARRAY366 soil, temperature;
  soil.fill(0.5);
  temperature.fill(1.0);
  GRAF_RATE(view.image2, 366, soil, temperature);
  EXPECT_EQ(view.calls.front(), Call::fill(I2, Rgb::white, 0, 0, 1145, 721));
  std::vector<std::string> months;
  for (const Call& t : texts(view.calls)) {
    if (t.text.size() == 3 && std::isupper(static_cast<unsigned char>(t.text[0]))) {
      months.push_back(t.text);
    }
  }
  const std::vector<std::string> expected = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  EXPECT_EQ(months, expected);
  for (const char* t : {"Day of year", "Response", "0.0", "1.0", "Response to soil moisture",
                        "Response to temperature"}) {
    EXPECT_TRUE(has_text(view.calls, t)) << t;
  }
  EXPECT_FALSE(has_text(view.calls, "1.2"));
  // 366 days 2.9 pixels apart: each curve is 364 segments from day 1 to day 365 without
  // markers, and day 366, which only leap years have, is a marker of its own, not joined;
  // 1 lies on the top of the scale, 0.5 halfway.
  const PlotFrame f = plot_frame(1145, 721);
  const std::vector<Call> navy = shapes(view.after_pen(Rgb::navy));
  ASSERT_EQ(navy.size(), 365u);
  EXPECT_EQ(navy.front(), Call::line(I2, f.left, 357, plot_x(f, 2, 1, 366, "test"), 357));
  const int day365 = plot_x(f, 365, 1, 366, "test");
  EXPECT_EQ(navy[363], Call::line(I2, plot_x(f, 364, 1, 366, "test"), 357, day365, 357));
  EXPECT_EQ(navy[364], Call::rect(I2, f.right - 3, 357 - 3, f.right + 4, 357 + 4));
  const std::vector<Call> maroon = shapes(view.after_pen(Rgb::maroon));
  ASSERT_EQ(maroon.size(), 365u);
  EXPECT_EQ(maroon[363].y2, f.top);
  EXPECT_EQ(maroon[363].x2, day365);
}

// Growth years from July: the month ticks and the axis title count from 1 July, and the
// days of a southern summer stand under "Dec" and "Jan".
TEST(RatePlot, GrowthYearMonthsCountFromTheFirstMonth) {
  const struct {
    std::int32_t first_month;
    std::vector<std::string> months;
    const char* title;
  } cases[] = {
      {1, {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
       "Day of year"},
      {7, {"Jul", "Aug", "Sep", "Oct", "Nov", "Dec", "Jan", "Feb", "Mar", "Apr", "May", "Jun"},
       "Day of growth year (day 1 = 1 July)"},
      {10, {"Oct", "Nov", "Dec", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep"},
       "Day of growth year (day 1 = 1 October)"},
  };
  for (const auto& c : cases) {
    ChartRecorder view;
    ARRAY366 soil, temperature;
    soil.fill(0.5);
    temperature.fill(1.0);
    GRAF_RATE(view.image2, 366, soil, temperature, c.first_month);
    std::vector<std::string> months;
    for (const Call& t : texts(view.calls)) {
      if (t.text.size() == 3 && std::isupper(static_cast<unsigned char>(t.text[0]))) {
        months.push_back(t.text);
      }
    }
    EXPECT_EQ(months, c.months) << c.first_month;
    EXPECT_TRUE(has_text(view.calls, c.title)) << c.first_month;
  }
  // From July, January starts on day 185 (184 days of July to December).
  const std::array<MonthTick, 12> july = month_ticks(7);
  EXPECT_EQ(july[0].day, 1);
  EXPECT_EQ(july[6].name, "Jan");
  EXPECT_EQ(july[6].day, 185);
  EXPECT_EQ(july[11].day, 336);
  EXPECT_EQ(month_ticks(1)[2].day, 60);
}

TEST(RatePlot, OneDayIsAnArithmeticError) {
  ChartRecorder view;
  ARRAY366 a;
  EXPECT_THROW(GRAF_RATE(view.image2, 1, a, a), ArithmeticError);
  EXPECT_TRUE(view.calls.empty());
}

}  // namespace
}  // namespace lignara
